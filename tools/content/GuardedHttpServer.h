#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

#include "tools/content/ConnectionGate.h"

namespace zorvik::content {

// The HTTP library's server with the guards a public server needs against slow or greedy
// clients: each request's head must arrive whole within a deadline, and one client address may
// hold only so many connections at once (the next ones are answered 503 and closed), so a
// handful of clients sending their headers a line at a time cannot hold every worker.
class GuardedHttpServer : public httplib::Server {
  public:
    struct Limits {
        // Open connections one client address may hold; the app itself opens a few at once
        // (catalogue, thumbnails, a download).
        std::size_t connectionsPerAddress = 24;
        // From the first byte of a request to the end of its head.
        std::chrono::milliseconds requestHeadDeadline{10'000};
        // Connections served at once, over all addresses.
        std::size_t workers = 48;
    };

    GuardedHttpServer();

    // Call before listening.
    void setLimits(const Limits& limits);

  private:
    bool process_and_close_socket(socket_t sock) override;
    static void refuse(socket_t sock);

    Limits limits_;
    ConnectionGate gate_;
};

}  // namespace zorvik::content
