#pragma once

#include <gio/gio.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng::testing {

// A session bus of the test's own (dbus-daemon) with a FileManager1 on it that keeps what it was
// asked to show.
class StandInFileManager {
  public:
    // answering false: the bus alone, with no file manager on it.
    explicit StandInFileManager(bool answering = true) : answering_(answering) {
        std::FILE* daemon =
            ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (daemon == nullptr) {
            return;
        }
        char line[512];
        if (std::fgets(line, sizeof line, daemon) != nullptr) {
            address_ = line;
            address_.erase(address_.find_last_not_of("\r\n") + 1);
        }
        if (std::fgets(line, sizeof line, daemon) != nullptr) {
            daemonPid_ = std::atoi(line);
        }
        ::pclose(daemon);
        if (address_.empty()) {
            return;
        }
        thread_ = std::thread([this] { serve(); });
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10),
                          [this] { return state_ != State::Starting; });
    }
    ~StandInFileManager() {
        if (loop_ != nullptr) {
            g_main_loop_quit(loop_);
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        if (daemonPid_ > 0) {
            ::kill(daemonPid_, SIGTERM);
        }
    }
    StandInFileManager(const StandInFileManager&) = delete;
    StandInFileManager& operator=(const StandInFileManager&) = delete;

    bool ready() const { return state_ == State::Serving; }
    const std::string& address() const { return address_; }
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    enum class State { Starting, Serving, Failed };

    static constexpr const char* kXml =
        "<node><interface name='org.freedesktop.FileManager1'>"
        "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
        "<arg type='s' name='startupId' direction='in'/></method>"
        "</interface></node>";

    static void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self) {
        auto* manager = static_cast<StandInFileManager*>(self);
        if (std::string(method) == "ShowItems") {
            GVariantIter* uris = nullptr;
            const gchar* startup = nullptr;
            g_variant_get(parameters, "(as&s)", &uris, &startup);
            const gchar* uri = nullptr;
            std::lock_guard lock(manager->mutex_);
            while (g_variant_iter_next(uris, "&s", &uri)) {
                manager->shown_.push_back(uri);
            }
            g_variant_iter_free(uris);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    void serve() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
        const GDBusInterfaceVTable table{methodCall, nullptr, nullptr, {}};
        bool serving = bus != nullptr && !answering_;
        serving = serving ||
                  (bus != nullptr && g_dbus_connection_register_object(
                                         bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                         &table, this, nullptr, nullptr) != 0);
        if (serving && answering_) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            serving = reply != nullptr;
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
        }
        {
            std::lock_guard lock(mutex_);
            state_ = serving ? State::Serving : State::Failed;
        }
        changed_.notify_all();
        if (serving) {
            g_main_loop_run(loop_);
        }
        if (error != nullptr) {
            g_error_free(error);
        }
        g_dbus_node_info_unref(node);
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context);
        g_main_loop_unref(loop_);
        g_main_context_unref(context);
    }

    bool answering_;
    std::string address_;
    int daemonPid_ = 0;
    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Starting;
    std::vector<std::string> shown_;
};

}  // namespace eng::testing
