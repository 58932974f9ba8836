#include "platform/db/BulkAllocator.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace platform::db::bulkmemory {
namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
// The C library maps blocks from 32 MB up afresh at every allocation; smaller
// ones it reuses from its heap, with pages already in place.
constexpr std::size_t bulk = std::size_t(32) << 20;

bool isBulk(std::size_t bytes) {
    return bytes >= bulk;
}

std::size_t rounded(std::size_t bytes) {
    return (bytes + hugePage - 1) / hugePage * hugePage;
}

} // namespace

// Huge pages need an aligned range: a larger one is mapped and trimmed to it.
void* allocate(std::size_t bytes) {
    if (!isBulk(bytes))
        return ::operator new(bytes);
    const std::size_t size = rounded(bytes);
    void* mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + size + hugePage - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE); // advice only: without huge pages the block works as well
    return block;
}

void release(void* block, std::size_t bytes) {
    if (!isBulk(bytes))
        return ::operator delete(block);
    munmap(block, rounded(bytes));
}

} // namespace platform::db::bulkmemory
