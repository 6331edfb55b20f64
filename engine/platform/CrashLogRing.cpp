#include "engine/platform/CrashLogRing.h"

#include <unistd.h>

#include <algorithm>

namespace eng::platform {
namespace {

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void CrashLogRing::add(std::string_view prefix, std::string_view text) {
    Slot& slot = slots_[next_.fetch_add(1, std::memory_order_relaxed) % kLines];
    slot.length.store(0, std::memory_order_relaxed);
    const std::size_t room = kLineBytes - 1;
    const std::size_t head = std::min(prefix.size(), room);
    std::copy_n(prefix.data(), head, slot.text.data());
    const std::size_t body = std::min(text.size(), room - head);
    std::copy_n(text.data(), body, slot.text.data() + head);
    slot.length.store(head + body, std::memory_order_release);
}

void CrashLogRing::writeTo(int fd) const {
    const std::size_t written = next_.load(std::memory_order_acquire);
    const std::size_t count = std::min(written, kLines);
    for (std::size_t i = written - count; i < written; ++i) {
        const Slot& slot = slots_[i % kLines];
        writeAll(fd, slot.text.data(), slot.length.load(std::memory_order_acquire));
        writeAll(fd, "\n", 1);
    }
}

}  // namespace eng::platform
