#pragma once
namespace lua {
class State;
}

namespace Orv {

// Declares the framework's whole script-facing tree to a new runtime, in one fixed order.
class LuaBinder {
public:
    static void Bind(lua::State& state);
};

}  // namespace Orv
