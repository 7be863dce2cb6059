#pragma once

// Counts the program's calls of the global operator new. AllocationCounter.cpp replaces the global
// allocation functions, so only tests and benchmarks that measure allocations link it.
namespace testsupport {

long allocationCount();
// This thread's calls only: what a frame allocates, not the workers running beside it.
long threadAllocationCount();

} // namespace testsupport
