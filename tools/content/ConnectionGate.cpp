#include "tools/content/ConnectionGate.h"

#include <utility>

namespace zorvik::content {

ConnectionGate::Ticket::Ticket(ConnectionGate& gate, std::string address)
    : gate_(&gate), address_(std::move(address)) {}

ConnectionGate::Ticket::Ticket(Ticket&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), address_(std::move(other.address_)) {}

ConnectionGate::Ticket::~Ticket() {
    if (gate_ != nullptr) {
        gate_->release(address_);
    }
}

void ConnectionGate::setLimit(std::size_t perAddress) {
    const std::lock_guard lock(mutex_);
    perAddress_ = perAddress;
}

std::optional<ConnectionGate::Ticket> ConnectionGate::admit(const std::string& address) {
    const std::lock_guard lock(mutex_);
    std::size_t& open = open_[address];
    if (open >= perAddress_) {
        if (open == 0) {
            open_.erase(address);
        }
        return std::nullopt;
    }
    ++open;
    return std::optional<Ticket>(std::in_place, *this, address);
}

void ConnectionGate::release(const std::string& address) {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(address);
    if (found != open_.end() && --found->second == 0) {
        open_.erase(found);
    }
}

}  // namespace zorvik::content
