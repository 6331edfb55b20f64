#include "tools/content/GuardedHttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tools/content/HeadDeadlineStream.h"

namespace zorvik::content {

namespace {

// Shuts the connection down and closes it when the connection's work is over.
class SocketCloser {
  public:
    explicit SocketCloser(socket_t sock) : sock_(sock) {}
    ~SocketCloser() {
        ::shutdown(sock_, SHUT_RDWR);
        ::close(sock_);
    }
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

  private:
    socket_t sock_;
};

std::chrono::microseconds duration(time_t seconds, time_t microseconds) {
    return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
}

}  // namespace

GuardedHttpServer::GuardedHttpServer() : gate_(limits_.connectionsPerAddress) {
    new_task_queue = [this] { return new httplib::ThreadPool(limits_.workers); };
}

void GuardedHttpServer::setLimits(const Limits& limits) {
    limits_ = limits;
    gate_.setLimit(limits.connectionsPerAddress);
}

void GuardedHttpServer::refuse(socket_t sock) {
    static constexpr char kBusy[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
        "Content-Length: 21\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
        "Too many connections\n";
    // A best effort: the client may be gone already, and nothing waits for it.
    [[maybe_unused]] const ssize_t sent = ::send(sock, kBusy, sizeof(kBusy) - 1, MSG_NOSIGNAL);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    const SocketCloser closer(sock);
    HeadDeadlineStream stream(sock, duration(read_timeout_sec_, read_timeout_usec_),
                              duration(write_timeout_sec_, write_timeout_usec_));
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    const std::optional<ConnectionGate::Ticket> ticket = gate_.admit(address);
    if (!ticket) {
        refuse(sock);
        return false;
    }
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
        if (!stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_))) {
            break;
        }
        stream.beginRequest(limits_.requestHeadDeadline);
        bool closed = false;
        served = process_request(stream, left == 1, closed, nullptr);
        if (!served || closed || stream.headTimedOut()) {
            break;
        }
    }
    return served;
}

}  // namespace zorvik::content
