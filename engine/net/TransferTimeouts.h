#pragma once

#include <chrono>

namespace eng::net {

// Limits that end an http(s) transfer which stopped making progress, so that no request waits
// for ever on a server that accepts and never answers, or stalls mid-body. Both end the
// request as ConnectionError with an error() text saying it timed out. file:// loads have
// no such limits: they never wait on anyone.
struct TransferTimeouts {
    // Time allowed to resolve the name and set up the connection (TCP and TLS).
    std::chrono::milliseconds connect{10'000};
    // The transfer is abandoned when fewer than lowSpeedBytesPerSecond arrive, on average,
    // during lowSpeedTime (waiting for the first byte of the answer included). libcurl
    // measures in whole seconds, so lowSpeedTime is at least 1 s. A byte rate of 0 turns
    // the check off.
    long lowSpeedBytesPerSecond = 1;
    std::chrono::seconds lowSpeedTime{20};
};

}  // namespace eng::net
