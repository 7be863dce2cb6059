#include "engine/base/AutoreleasePool.h"

#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
std::vector<AutoreleasePool*>& poolStack() {
    static std::vector<AutoreleasePool*> stack;
    return stack;
}
} // namespace

AutoreleasePool::AutoreleasePool() {
    defaultPool(); // the default pool always sits at the bottom of the stack
    poolStack().push_back(this);
}

AutoreleasePool::AutoreleasePool(DefaultTag) {
    poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto& stack = poolStack();
    auto it = std::find(stack.begin(), stack.end(), this);
    if (it != stack.end()) stack.erase(it);
}

AutoreleasePool& AutoreleasePool::defaultPool() {
    // Deliberately never destroyed: objects may still be autoreleased during static destruction.
    static AutoreleasePool* pool = new AutoreleasePool(DefaultTag{});
    return *pool;
}

AutoreleasePool& AutoreleasePool::current() {
    defaultPool();
    return *poolStack().back();
}

void AutoreleasePool::addObject(Ref* object) {
    assert(object != nullptr);
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // Swap first: a release may run a destructor that autoreleases new objects into this pool.
    std::vector<Ref*> releasing;
    releasing.swap(objects_);
    for (Ref* object : releasing)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace engine
