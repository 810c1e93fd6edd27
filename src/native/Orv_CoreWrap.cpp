#include "lua/Bind.h"
#include "native/Core.h"
#include "scripting/Wraps.h"

using Orv::Core;

void Orv_CoreWrap::Register(lua::Registrar& r) {
    r.BeginClass<Core>("Core");
    r.RegVar("ButtonSoundEffect", lua::Getter<&Core::ButtonSoundEffect>, lua::Setter<&Core::ButtonSoundEffect>);
    r.RegVar("GlobalSoundOpen", lua::Getter<&Core::GlobalSoundOpen>, lua::Setter<&Core::GlobalSoundOpen>);
    r.EndClass();
}
