#pragma once
// What every native service shares at the library's boundary: texts in and out, the error record
// of a native failure, report functions that let nothing escape into the library, and the
// delivery of one result to a script callback on the main thread.
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/Error.h"
#include "engine/Debug.h"

namespace Orv::native {

// A null text crosses as a null pointer.
inline const char* C(const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; }
// A text the library hands to a callback, copied; null stays null.
inline std::optional<std::string> Copy(const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; }

// A native failure: the library's code in Code and NativeCode, its text as the description.
inline ErrorPtr NativeError(int32_t code, const char* text) {
    return std::make_shared<Error>(ErrorDomain::SDK, code, Copy(text), code);
}
// The rule of most reports: only a text makes a failure, whatever the code.
inline ErrorPtr ErrorIfText(int32_t code, const char* text) { return text && *text ? NativeError(code, text) : nullptr; }

// A service's report function as the library calls it: whatever it throws is logged under the
// service's name and goes no further.
template <const char* Service, auto Report, class... A>
void Guarded(A... a) noexcept {
    try {
        Report(a...);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(Service) + " report failed: " + e.what());
    } catch (...) {
        engine::Debug::LogError(std::string(Service) + " report failed");
    }
}

// Calls one script callback; an error inside it is logged with the event's prefix and the
// event counts as handled.
template <class F>
void Deliver(const char* prefix, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string(prefix) + e.what());
    }
}

}  // namespace Orv::native
