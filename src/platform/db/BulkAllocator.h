#pragma once

#include <cstddef>

namespace platform::db {

namespace bulkmemory {
// Blocks of 32 MB and more come straight from the kernel, asked to back them
// with huge pages: a long statement's tokens and nodes otherwise cost a page
// fault per 4 KB at every translation (the C library never keeps blocks that
// large), and the faults outweighed the translation itself. Smaller blocks
// come from the heap as usual.
void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes);
} // namespace bulkmemory

// The allocator of the translator's token and node vectors.
template <typename T> struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <typename U> BulkAllocator(const BulkAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(bulkmemory::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { bulkmemory::release(p, n * sizeof(T)); }

    template <typename U> bool operator==(const BulkAllocator<U>&) const { return true; }
};

} // namespace platform::db
