// What the engine does with an exception that escapes the game's code: it writes one error line naming who
// threw it and from which callback, ends that call only, and goes on with the frame, as a phone engine does.
#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace engine {

class Component;
class SceneObject;

/// "GameManager on 'GameManager'": a component's class and its object's name, for log lines.
std::string Describe(const Component& component);
/// "'Tool'": an object's name, for log lines.
std::string Describe(const SceneObject& object);

/// Writes the one error line for `error`, which escaped `callback` (e.g. "OnUpdate") of `who`.
void LogUnhandled(std::string_view who, std::string_view callback, const std::exception_ptr& error);

/// Runs `call`, a call into a component; what it throws ends only this call and is logged.
template <class F>
void Contained(const Component& owner, const char* callback, F&& call) {
    try {
        call();
    } catch (...) {
        LogUnhandled(Describe(owner), callback, std::current_exception());
    }
}

}  // namespace engine
