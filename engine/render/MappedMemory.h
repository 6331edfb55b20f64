#pragma once

#include <cstddef>
#include <cstdint>

namespace eng::render {

// A block of zeroed memory mapped from the system (anonymous mmap) and unmapped when destroyed.
// Photo-sized buffers (pixels, file bytes) live in these rather than on the heap: the allocator
// keeps freed heap blocks for reuse, so a replaced 24-megapixel photo would stay resident; an
// unmapped block is back with the system the moment it goes. Throws std::bad_alloc when the
// system refuses.
class MappedMemory {
  public:
    // Blocks from this size up are worth a mapping of their own.
    static constexpr std::size_t kWorthwhileBytes = 1u << 20;

    explicit MappedMemory(std::size_t bytes);
    ~MappedMemory();
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace eng::render
