/*
 * Counts references atomically and ties autorelease to the current pool.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    [[maybe_unused]] unsigned before = referenceCount_.fetch_add(1, std::memory_order_relaxed);
    assert(before > 0 && "retain on a destroyed object");
}

void Ref::release() {
    unsigned before = referenceCount_.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "release on a destroyed object");
    // fetch_sub returns the count before the decrement, so 1 means this call gave up the last
    // reference and nothing may touch the object afterwards.
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

} // namespace engine
