#pragma once

#include <vector>

namespace engine {

class Ref;

// Holds one reference to each object handed to it and releases them all on clear().
// Pools nest: constructing one makes it current until it is destroyed (a scope in a test or a tool).
// The process-wide default pool is drained by the Director once per frame.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // The innermost live pool; the default pool when none was constructed.
    static AutoreleasePool& current();
    // The outermost pool, the one the frame loop drains.
    static AutoreleasePool& defaultPool();

    void addObject(Ref* object);
    // Releases every object added so far; objects added by those releases are kept for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    struct DefaultTag {};
    explicit AutoreleasePool(DefaultTag);

    std::vector<Ref*> objects_;
};

} // namespace engine
