#pragma once
// The script-driven component: its behaviour is a script table made by a script global.
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "lua/Ref.h"

namespace Orv {

class LuaBehaviour : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LuaBehaviour"; }
    // The create global's function, looked up once per runtime and shared with LuaViewBehaviour.
    static lua::FunctionRef g_createFunction;
    // Forgets the cached create function (without releasing it).
    static void CleanFunction();
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaBehaviour, "Orv.LuaBehaviour");
