#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace eng::testing {

// A cpp-httplib server on 127.0.0.1 with an ephemeral port, run on its own thread for one test.
// Configure routes on server() before start().
class LocalHttpServer {
  public:
    // Requests are counted as they arrive, before any answer goes out: a client that has its
    // answer can rely on the count (a logger runs only after the answer is written).
    LocalHttpServer() {
        server_.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) {
                ++requests_;
                if (observer_) {
                    observer_(request);
                }
                return httplib::Server::HandlerResponse::Unhandled;
            });
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    // Sees every request as it arrives, on the server's threads. Set it before start().
    void onRequest(std::function<void(const httplib::Request&)> observer) {
        observer_ = std::move(observer);
    }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requestCount() const { return requests_.load(); }

    // A port on 127.0.0.1 that nothing listens on (bound and released at once).
    static int closedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);  // never listened: connecting is refused at once
        return port;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::function<void(const httplib::Request&)> observer_;
};

}  // namespace eng::testing
