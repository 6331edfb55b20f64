#include "engine/render/MappedMemory.h"

#include <sys/mman.h>

#include <new>

namespace eng::render {

MappedMemory::MappedMemory(std::size_t bytes) : size_(bytes == 0 ? 1 : bytes) {
    void* block = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
    data_ = static_cast<std::uint8_t*>(block);
}

MappedMemory::~MappedMemory() {
    munmap(data_, size_);
}

}  // namespace eng::render
