/*
 * Binds Core as a class scripts can create, and ClipboardExtension as a library of static
 * functions. Version and iOSIdentifier have no setter; the two sound settings can be read and
 * written.
 */
#include "lua/Bind.h"
#include "native/Core.h"
#include "scripting/Wraps.h"

using Orv::ClipboardExtension;
using Orv::Core;

void Orv_CoreWrap::Register(lua::Registrar& r) {
    r.BeginClass<Core>("Core");
    r.RegFunction("New", lua::New<lua::Ctor<Core>>);
    r.RegVar("Version", lua::Getter<&Core::Version>, nullptr);
    r.RegVar("iOSIdentifier", lua::Getter<&Core::iOSIdentifier>, nullptr);
    r.RegVar("ButtonSoundEffect", lua::Getter<&Core::ButtonSoundEffect>, lua::Setter<&Core::ButtonSoundEffect>);
    r.RegVar("GlobalSoundOpen", lua::Getter<&Core::GlobalSoundOpen>, lua::Setter<&Core::GlobalSoundOpen>);
    r.EndClass();
}

void Orv_ClipboardExtensionWrap::Register(lua::Registrar& r) {
    // A static library has no object behind it, so it gets no New, and it must be closed with
    // EndStaticLib rather than EndClass.
    r.BeginStaticLib("ClipboardExtension");
    r.RegFunction("CopyToClipboard", lua::Function<&ClipboardExtension::CopyToClipboard>);
    r.RegFunction("GetClipboardString", lua::Function<&ClipboardExtension::GetClipboardString>);
    r.EndStaticLib();
}
