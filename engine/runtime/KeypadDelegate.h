#pragma once

namespace engine {

class KeypadDispatcher;

// Receives the device keys from the KeypadDispatcher. A delegate removes itself from the dispatcher
// when it is destroyed.
class KeypadDelegate {
public:
    KeypadDelegate() = default;
    KeypadDelegate(const KeypadDelegate&) = delete;
    KeypadDelegate& operator=(const KeypadDelegate&) = delete;
    virtual ~KeypadDelegate();

    virtual void keyBackClicked();
    virtual void keyMenuClicked();

private:
    friend class KeypadDispatcher;
    KeypadDispatcher* dispatcher_ = nullptr;
};

} // namespace engine
