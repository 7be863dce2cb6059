#pragma once

#include <vector>

namespace engine {

class KeypadDelegate;
class Ref;

// Hands the back and menu keys to every registered delegate, in the order they were added (the keys
// are not swallowed: each screen decides from the app's state whether the key is its own).
// A delegate removed during a dispatch is not called afterwards; one added takes part from the next key.
// A delegate that is a Ref is kept alive for the duration of its own call.
class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;
    ~KeypadDispatcher();

    // Adding a delegate that is already registered changes nothing.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    bool isRegistered(const KeypadDelegate* delegate) const;

    void dispatchBackClicked();
    void dispatchMenuClicked();

private:
    struct Entry {
        KeypadDelegate* delegate;
        Ref* ref;
        bool dead;
    };

    void dispatch(void (KeypadDelegate::*key)());

    std::vector<Entry> entries_;
    int dispatching_ = 0;
};

} // namespace engine
