#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Ref;

// Named messages between screens. Observers are (target, name) pairs with a handler; a post calls the
// handlers of that name in the order they were added. An observer may filter on the posted object (null
// accepts any). Removing observers during a post is safe and takes effect at once: an observer removed
// is not called afterwards, even by the post that is running. Observers added during a post take part
// from the next post. Targets are not retained.
class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    // Forgets every observer; the next getInstance() makes a fresh centre (tests).
    static void destroyInstance();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The same (target, name) twice is kept once.
    void addObserver(Ref* target, Handler handler, std::string_view name, Ref* object = nullptr);
    template <typename T>
    void addObserver(T* target, void (T::*selector)(Ref*), std::string_view name, Ref* object = nullptr) {
        addObserver(
            target, [target, selector](Ref* o) { (target->*selector)(o); }, name, object);
    }
    void removeObserver(const Ref* target, std::string_view name);
    // Returns how many were removed.
    int removeAllObservers(const Ref* target);

    void postNotification(std::string_view name, Ref* object = nullptr);

private:
    struct Observer {
        const Ref* target;
        std::string name;
        Handler handler;
        Ref* object;
        bool dead;
    };

    void compact();

    std::vector<std::unique_ptr<Observer>> observers_;
    int posting_ = 0;
};

} // namespace engine
