/*
 * Holds one function pointer without a lock; a later install replaces the earlier one.
 */
#include "engine/base/ReplyPump.h"

namespace engine {

namespace {
ReplyPump::Source installed = nullptr;
} // namespace

void ReplyPump::install(Source source) {
    installed = source;
}

bool ReplyPump::pump() {
    return installed != nullptr && installed();
}

} // namespace engine
