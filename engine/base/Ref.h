#pragma once

#include <atomic>

namespace engine {

// Intrusive reference count shared by every engine object.
// A new object starts with one reference owned by its creator. create() functions hand that reference to
// the current AutoreleasePool, so the caller gets an object that lives until the end of the frame unless
// someone retains it. release() deletes the object when the count reaches zero.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the current pool, which releases it when it is drained.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_.load(std::memory_order_relaxed); }

protected:
    Ref() = default;

private:
    std::atomic<unsigned> referenceCount_{1};
};

} // namespace engine
