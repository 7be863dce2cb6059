#pragma once

// Counts the program's calls of the global operator new. AllocationCounter.cpp replaces the global
// allocation functions, so only tests and benchmarks that measure allocations link it.
namespace testsupport {

long allocationCount();

} // namespace testsupport
