#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zorvik::content {

// Counts the open connections of each client address and admits a new one only while that
// address holds fewer than the limit, so one client cannot take every worker of the server.
// Thread-safe.
class ConnectionGate {
  public:
    explicit ConnectionGate(std::size_t perAddress) : perAddress_(perAddress) {}

    // Held for as long as one admitted connection is open.
    class Ticket {
      public:
        Ticket(ConnectionGate& gate, std::string address);
        ~Ticket();
        Ticket(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        Ticket& operator=(Ticket&&) = delete;

      private:
        ConnectionGate* gate_;
        std::string address_;
    };

    void setLimit(std::size_t perAddress);
    // A ticket, or nothing when the address already holds the limit.
    std::optional<Ticket> admit(const std::string& address);

  private:
    void release(const std::string& address);

    std::mutex mutex_;
    std::size_t perAddress_;
    std::map<std::string, std::size_t> open_;
};

}  // namespace zorvik::content
