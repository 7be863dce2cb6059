#pragma once

// Counts the program's heap allocations: every call of malloc, calloc, realloc and the aligned family
// (posix_memalign, aligned_alloc, memalign, valloc, pvalloc), so also those of operator new and of the C
// libraries underneath (SDL, libcrypto). AllocationCounter.cpp replaces those functions (under a
// sanitizer, which owns them, it counts through the sanitizer's allocation hook instead), so only tests
// and benchmarks that measure allocations link it.
//
// With SKYLARKEN_ALLOCATION_TRACE set in the environment, each allocation made inside an
// AllocationTrace's scope prints its size and a backtrace to standard error: where a frame allocates.
namespace testsupport {

long allocationCount();
// This thread's calls only: what a frame allocates, not the workers running beside it.
long threadAllocationCount();

// Backtraces of this thread's allocations while it lives (and the environment asks for them).
class AllocationTrace {
public:
    AllocationTrace();
    ~AllocationTrace();
    AllocationTrace(const AllocationTrace&) = delete;
    AllocationTrace& operator=(const AllocationTrace&) = delete;
};

} // namespace testsupport
