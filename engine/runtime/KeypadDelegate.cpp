/*
 * Leaves its dispatcher through the back pointer, null while unregistered; both key handlers do
 * nothing by default.
 */
#include "engine/runtime/KeypadDelegate.h"

#include "engine/runtime/KeypadDispatcher.h"

namespace engine {

KeypadDelegate::~KeypadDelegate() {
    if (dispatcher_ != nullptr) dispatcher_->removeDelegate(this);
}

void KeypadDelegate::keyBackClicked() {}

void KeypadDelegate::keyMenuClicked() {}

} // namespace engine
