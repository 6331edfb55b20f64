#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace eng::net::test {

// A TCP server on 127.0.0.1 that answers every connection with the same bytes, written as they
// stand and followed by closing the connection: for answers no HTTP library would send
// (a Content-Length that is not a number, no status line or headers at all, nothing). With no
// answer it accepts, reads the request and then holds the connection open without a word.
class RawSocketServer {
  public:
    explicit RawSocketServer(std::optional<std::string> answer);
    ~RawSocketServer();
    RawSocketServer(const RawSocketServer&) = delete;
    RawSocketServer& operator=(const RawSocketServer&) = delete;

    std::string url(const std::string& path) const;
    int connections() const { return connections_.load(); }

  private:
    void serve();
    void readRequest(int fd) const;

    std::optional<std::string> answer_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace eng::net::test
