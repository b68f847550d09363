// The one error every content loader throws.
#pragma once
#include <stdexcept>

namespace scenes {

/// Authored content that is missing, unreadable, not JSON or breaks a rule the game relies on. The message is
/// one line that starts with the file's name and says where in the file the fault lies.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace scenes
