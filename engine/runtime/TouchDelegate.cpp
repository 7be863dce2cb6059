/*
 * Gives the default reactions of a touch receiver, claiming nothing and ignoring follow-ups, and
 * unregisters a dying delegate so its dispatcher does not call it afterwards.
 */
#include "engine/runtime/TouchDelegate.h"

#include "engine/runtime/TouchDispatcher.h"

namespace engine {

TouchDelegate::~TouchDelegate() {
    if (dispatcher_ != nullptr) dispatcher_->removeDelegate(this);
}

bool TouchDelegate::ccTouchBegan(Touch*, Event*) {
    return false;
}

void TouchDelegate::ccTouchMoved(Touch*, Event*) {}

void TouchDelegate::ccTouchEnded(Touch*, Event*) {}

void TouchDelegate::ccTouchCancelled(Touch*, Event*) {}

} // namespace engine
