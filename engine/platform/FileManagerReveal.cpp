#include "engine/platform/FileManagerReveal.h"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <system_error>

#include "engine/platform/UrlOpener.h"

namespace eng::platform {
namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObject = "/org/freedesktop/FileManager1";

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ConnectionPtr = std::unique_ptr<GDBusConnection, GObjectUnref>;
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

std::string reasonOf(GError* error) {
    if (error == nullptr) {
        return "no reason given";
    }
    // The bus's own error names are for programs; its message says it to people.
    gchar* remote = g_dbus_error_get_remote_error(error);
    std::string text = error->message != nullptr ? error->message : "no reason given";
    if (remote != nullptr) {
        g_dbus_error_strip_remote_error(error);
        text = std::string(error->message) + " (" + remote + ")";
        g_free(remote);
    }
    return text;
}

// Without a session bus to find, GLib would start one of its own (X11 autolaunch): a bus with no
// file manager on it, left running.
bool hasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && *runtime != '\0' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

}  // namespace

std::optional<std::string> FileManagerReveal::showItem(const std::filesystem::path& absoluteFile,
                                                       std::chrono::milliseconds timeout) {
    if (!hasSessionBus()) {
        return std::string("no session bus to reach a file manager on");
    }
    // A connection of its own each time, rather than GLib's shared one: it finds the bus as it
    // is now (restarted, or another session's), and nothing of it lingers between shares.
    GError* rawError = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &rawError);
    ErrorPtr error(rawError);
    if (address == nullptr) {
        return "no session bus: " + reasonOf(error.get());
    }
    rawError = nullptr;
    const ConnectionPtr bus(g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &rawError));
    g_free(address);
    error.reset(rawError);
    if (!bus) {
        return "no session bus: " + reasonOf(error.get());
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    const std::string uri = UrlOpener::folderUrl(absoluteFile);
    g_variant_builder_add(&uris, "s", uri.c_str());
    // The second argument is a start-up notification id; there is none to give.
    rawError = nullptr;
    const VariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kService, kObject, kService, "ShowItems", g_variant_new("(ass)", &uris, ""),
        nullptr, G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(timeout.count()), nullptr, &rawError));
    error.reset(rawError);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply) {
        return reasonOf(error.get());
    }
    return std::nullopt;
}

}  // namespace eng::platform
