#include "tools/content/HeadDeadlineStream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zorvik::content {

namespace {

void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host.data(), host.size(),
                      service.data(), service.size(), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host.data();
        port = std::atoi(service.data());
    }
}

}  // namespace

HeadDeadlineStream::HeadDeadlineStream(socket_t socket, std::chrono::microseconds readTimeout,
                                       std::chrono::microseconds writeTimeout)
    : socket_(socket), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

bool HeadDeadlineStream::waitForRequest(std::chrono::microseconds idle) {
    return begin_ < end_ || waitFor(POLLIN, idle);
}

void HeadDeadlineStream::beginRequest(std::chrono::milliseconds headDeadline) {
    inHead_ = true;
    headTimedOut_ = false;
    lineHasText_ = false;
    headHasText_ = false;
    headDue_ = Clock::now() + headDeadline;
}

std::chrono::microseconds HeadDeadlineStream::readWait() const {
    if (!inHead_) {
        return readTimeout_;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(headDue_ - Clock::now());
    return std::clamp(left, std::chrono::microseconds(0), readTimeout_);
}

bool HeadDeadlineStream::waitFor(short events, std::chrono::microseconds wait) const {
    pollfd watched{.fd = socket_, .events = events, .revents = 0};
    const auto until = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - Clock::now() + std::chrono::microseconds(999));
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool HeadDeadlineStream::is_readable() const {
    return begin_ < end_ || waitFor(POLLIN, readWait());
}

bool HeadDeadlineStream::is_writable() const {
    return waitFor(POLLOUT, writeTimeout_);
}

ssize_t HeadDeadlineStream::read(char* ptr, size_t size) {
    if (begin_ == end_) {
        if (!is_readable()) {
            headTimedOut_ = inHead_;
            return -1;
        }
        ssize_t got = 0;
        do {
            got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            return got;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
    }
    const std::size_t count = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, count);
    watchForEndOfHead(buffer_.data() + begin_, count);
    begin_ += count;
    return static_cast<ssize_t>(count);
}

// The head ends at the first empty line after a line with text ("\r\n\r\n" or "\n\n").
void HeadDeadlineStream::watchForEndOfHead(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; inHead_ && i < count; ++i) {
        if (bytes[i] == '\n') {
            if (!lineHasText_ && headHasText_) {
                inHead_ = false;
            }
            lineHasText_ = false;
        } else if (bytes[i] != '\r') {
            lineHasText_ = true;
            headHasText_ = true;
        }
    }
}

ssize_t HeadDeadlineStream::write(const char* ptr, size_t size) {
    if (!is_writable()) {
        return -1;
    }
    ssize_t sent = 0;
    do {
        sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void HeadDeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, length, ip, port);
    }
}

void HeadDeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, length, ip, port);
    }
}

}  // namespace zorvik::content
