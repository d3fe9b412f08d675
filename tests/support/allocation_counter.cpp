/*
 * Replaces the program's global operator new and new[] with a malloc-backed allocator that adds
 * one to a single process-wide atomic count per call, and every delete form with free. An
 * AllocationCounter records that count when built and reports how far it has risen since, so
 * allocations from any thread in between are counted.
 */
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::int64_t> allocation_count{0};

void* allocate(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    // A zero-size request asks malloc for one byte, since malloc(0) may return null, which would
    // otherwise be taken as failure and throw bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace gf::test {

AllocationCounter::AllocationCounter() : start_(allocation_count.load(std::memory_order_relaxed)) {}

std::int64_t AllocationCounter::allocations() const {
    return allocation_count.load(std::memory_order_relaxed) - start_;
}

}  // namespace gf::test
