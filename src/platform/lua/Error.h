#pragma once
// Exceptions of the bridge. Inside a bound native function any std::exception becomes a script
// error carrying what(); outside, a script error reaches C++ as lua::Error.
#include <stdexcept>
#include <string>

namespace lua {

// A script error: the script's message, with the stack traceback when the call took one.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A reference used after its runtime closed, or a handle that holds no reference any more.
class ReleasedError : public Error {
public:
    ReleasedError() : Error("released") {}
};

// A bad argument at a stack position; the error guard turns it into the runtime's standard
// argument error ("bad argument #n to 'f' (message)").
class ArgError : public Error {
public:
    ArgError(int position, const std::string& message) : Error(message), m_position(position) {}
    int Position() const { return m_position; }

private:
    int m_position;
};

}  // namespace lua
