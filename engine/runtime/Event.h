#pragma once

namespace engine {

// Passed along with each touch to the delegates; carries nothing yet, kept for the handlers' signature.
class Event {};

} // namespace engine
