#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SKYLARKEN_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKYLARKEN_SANITIZED_HEAP 1
#endif

namespace {
std::atomic<long> allocations{0};
// Initial-exec: the executable's own thread storage, there before any allocation a new thread makes.
__attribute__((tls_model("initial-exec"))) thread_local long threadAllocations = 0;
__attribute__((tls_model("initial-exec"))) thread_local int traceScopes = 0;
__attribute__((tls_model("initial-exec"))) thread_local bool tracing = false;

bool traceWanted() {
    static const bool wanted = std::getenv("SKYLARKEN_ALLOCATION_TRACE") != nullptr;
    return wanted;
}

void count(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    if (traceScopes == 0 || tracing || !traceWanted()) return;
    // backtrace() allocates on its first call (it loads the unwinder): not traced again.
    tracing = true;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "ALLOCATION %zu bytes\n", size);
    if (length > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    void* frames[48];
    const int depth = backtrace(frames, 48);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    tracing = false;
}
} // namespace

#ifdef SKYLARKEN_SANITIZED_HEAP
// The sanitizer replaces every allocation function itself; its hook sees each allocation it makes. Declared
// here: g++ installs no header for the sanitizers' interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
namespace {
void onMalloc(const volatile void* /*block*/, std::size_t size) {
    count(size);
}
void onFree(const volatile void* /*block*/) {}
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
} // namespace
#else
// glibc's own allocator under its other names; these replace the public ones for the whole process, the
// shared libraries included (operator new calls malloc).
extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier): glibc's names for its allocator, which the replacements call
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
// NOLINTEND(bugprone-reserved-identifier)

void* malloc(std::size_t size) {
    count(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    count(n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* block, std::size_t size) {
    count(size);
    return __libc_realloc(block, size);
}
void* reallocarray(void* block, std::size_t n, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(n, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}
void free(void* block) {
    __libc_free(block);
}
void* memalign(std::size_t alignment, std::size_t size) {
    count(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    count(size);
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}
void* valloc(std::size_t size) {
    count(size);
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
    count(size);
    return __libc_pvalloc(size);
}
}
#endif

namespace testsupport {

long allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

long threadAllocationCount() {
    return threadAllocations;
}

AllocationTrace::AllocationTrace() {
    ++traceScopes;
}

AllocationTrace::~AllocationTrace() {
    --traceScopes;
}

} // namespace testsupport
