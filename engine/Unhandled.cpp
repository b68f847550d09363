/*
 * Turns an escaped exception into a single log line. The Describe overloads build the name part
 * from a class and a quoted object name, while LogUnhandled recovers the message, joins the pieces
 * and folds the result before it reaches the log.
 */
#include "engine/Unhandled.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {
namespace {

std::string ClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must release it with
    // std::free, not delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// The log is one line per entry: a message that spans lines is folded onto one.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

std::string Describe(const Component& component) {
    return ClassName(typeid(component)) + " on " + Describe(component.object());
}

std::string Describe(const SceneObject& object) {
    return "'" + object.name() + "'";
}

void LogUnhandled(std::string_view who, std::string_view callback, const std::exception_ptr& error) {
    std::string what;
    try {
        // An exception_ptr cannot be inspected directly, so it is thrown again to reach its
        // message; `error` must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception that is not a std::exception";
    }
    GetLog().Error(
        OneLine("Unhandled exception in " + std::string(callback) + " of " + std::string(who) + ": " + what));
}

}  // namespace engine
