#pragma once

namespace engine {

// How the lines of a text sit within its width.
enum class TextAlignment { Left, Center, Right };

} // namespace engine
