#pragma once

namespace engine {

// The frame's one hand-over point for replies another thread completed: the frame loop pumps once a frame,
// after the scheduler, and the source of those replies (the HTTP client) installs itself on first use. The
// frame loop so runs replies without knowing where they come from. Frame thread only.
class ReplyPump {
public:
    // Hands at most one completed reply to its handler; true when it did.
    using Source = bool (*)();

    // Replaces the source; nullptr leaves the pump with nothing to hand over.
    static void install(Source source);
    // One hand-over from the installed source; false when none is installed or it had nothing.
    static bool pump();
};

} // namespace engine
