#pragma once

namespace game {

// The one-byte XOR key of scrambled loose files (names ending in "qvz"). The pack tool scrambles with it
// and the game's file reads undo it, so both include this header and nothing else repeats the value.
inline constexpr unsigned char kResPackScrambleKey = 0xA7;

} // namespace game
