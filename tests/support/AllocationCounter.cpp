#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
thread_local long threadAllocations = 0;

void count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
}
} // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    count();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The library's scratch buffers (std::stable_sort) come from the nothrow form, and every form a program
// replaces must agree with the deletes below: a sanitizer's own nothrow new paired with this free is a
// mismatch.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Out of line, or g++ sees new's malloc meet the frees below and warns of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace testsupport {

long allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

long threadAllocationCount() {
    return threadAllocations;
}

} // namespace testsupport
