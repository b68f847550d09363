// The player's data-protection consent as the consent bundle keeps it.
#pragma once
#include <cstdint>

namespace SDKBundle {

/// The consent state, stored as a 32-bit integer.
enum class GDPRState : int32_t {
    /// The player has accepted.
    CONSENTED = 0,
    /// The device region asks for consent and the player has not accepted.
    NONCONSENTED = 1,
    /// Before the state holder has looked; replaced while it is made.
    UNKNOWN = 2,
    /// The device region does not ask for consent.
    NOTCONCERNED = 3,
};

}  // namespace SDKBundle
