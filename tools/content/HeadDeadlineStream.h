#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace zorvik::content {

// One client connection as the HTTP library reads and writes it, with a deadline for the whole
// head of each request: a client that sends its request line and headers a little at a time
// (each read in time, the head never complete) is cut off when the deadline passes, instead of
// holding a worker for as long as it likes. Bodies and answers have the usual per-read and
// per-write time-outs only. Reads are buffered, so the library's byte-wise line reading costs
// no system call per byte.
class HeadDeadlineStream : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    HeadDeadlineStream(socket_t socket, std::chrono::microseconds readTimeout,
                       std::chrono::microseconds writeTimeout);

    // Waits up to idle for the first byte of the next request; false when none comes.
    bool waitForRequest(std::chrono::microseconds idle);
    // The next bytes read are a new request's head, due within headDeadline.
    void beginRequest(std::chrono::milliseconds headDeadline);
    // True when the last request's head missed its deadline.
    bool headTimedOut() const { return headTimedOut_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

  private:
    // How long the next read may wait: the read time-out, or less while a head is due.
    std::chrono::microseconds readWait() const;
    bool waitFor(short events, std::chrono::microseconds wait) const;
    void watchForEndOfHead(const char* bytes, std::size_t count);

    socket_t socket_;
    std::chrono::microseconds readTimeout_;
    std::chrono::microseconds writeTimeout_;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool inHead_ = false;
    bool headTimedOut_ = false;
    bool lineHasText_ = false;
    bool headHasText_ = false;
    Clock::time_point headDue_{};
};

}  // namespace zorvik::content
