#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// Owning handle for a Ref-counted object: it retains what it holds and releases it when it lets go, so a
// field that keeps an object beyond the current call can neither leak nor dangle.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object_(object) { retainHeld(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainHeld(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U> RefPtr(const RefPtr<U>& other) : object_(other.get()) { retainHeld(); }
    ~RefPtr() { releaseHeld(); }

    RefPtr& operator=(const RefPtr& other) {
        if (this != &other) reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            releaseHeld();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Retains the new object before releasing the old one, so resetting to the same object is safe.
    void reset(T* object = nullptr) {
        if (object == object_) return;
        T* old = object_;
        object_ = object;
        retainHeld();
        if (old) old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.object_ == b; }

private:
    void retainHeld() {
        if (object_) object_->retain();
    }
    void releaseHeld() {
        if (object_) std::exchange(object_, nullptr)->release();
    }

    T* object_ = nullptr;
};

} // namespace engine
