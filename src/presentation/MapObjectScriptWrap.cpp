// The map-object component as scripts see it (global table).
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "presentation/MapObjectScript.h"
#include "scripting/Wraps.h"

using Orv::MapObjectScript;

namespace {
// Scripts get the canvas wrapped in lua::Opaque, so uiCanvas needs this pair of functions in place
// of a member pointer in the registration.
lua::Opaque<engine::Canvas> GetCanvas(const MapObjectScript& m) { return {m.uiCanvas}; }
void SetCanvas(MapObjectScript& m, lua::Opaque<engine::Canvas> c) { m.uiCanvas = c.ptr; }
}  // namespace

// Scripts find these names under the class "MapObjectScript", with engine::Behaviour as its base.
// AutoAdd, Export and ServerExport are not among them: Awake ties those to the three buttons.
void MapObjectScriptWrap::Register(lua::Registrar& r) {
    r.BeginClass<MapObjectScript, engine::Behaviour>("MapObjectScript");
    r.RegFunction("Parse", lua::Method<&MapObjectScript::Parse>);
    r.RegFunction("SetupObject", lua::Method<&MapObjectScript::SetupObject>);
    r.RegFunction("DestroyObject", lua::Method<&MapObjectScript::DestroyObject>);
    r.RegFunction("IsObjectGrid", lua::Method<&MapObjectScript::IsObjectGrid>);
    r.RegVar("autoAddBtn", lua::Getter<&MapObjectScript::autoAddBtn>, lua::Setter<&MapObjectScript::autoAddBtn>);
    r.RegVar("exportBtn", lua::Getter<&MapObjectScript::exportBtn>, lua::Setter<&MapObjectScript::exportBtn>);
    r.RegVar("serverExportBtn", lua::Getter<&MapObjectScript::serverExportBtn>,
             lua::Setter<&MapObjectScript::serverExportBtn>);
    r.RegVar("uiCanvas", lua::Getter<&GetCanvas>, lua::Setter<&SetCanvas>);
    // Has to be set before SetupObject or IsObjectGrid is called, since both throw without it.
    r.RegVar("objectLayer", lua::Getter<&MapObjectScript::objectLayer>, lua::Setter<&MapObjectScript::objectLayer>);
    r.RegVar("addSprite", lua::Getter<&MapObjectScript::addSprite>, lua::Setter<&MapObjectScript::addSprite>);
    r.RegVar("addSortingOrder", lua::Getter<&MapObjectScript::addSortingOrder>,
             lua::Setter<&MapObjectScript::addSortingOrder>);
    // Read by Parse when the script passes no name, and used by Export as the output name.
    r.RegVar("fileName", lua::Getter<&MapObjectScript::fileName>, lua::Setter<&MapObjectScript::fileName>);
    r.RegVar("texturePath", lua::Getter<&MapObjectScript::texturePath>, lua::Setter<&MapObjectScript::texturePath>);
    r.RegVar("textureDir", lua::Getter<&MapObjectScript::textureDir>, lua::Setter<&MapObjectScript::textureDir>);
    // A new list affects cells IsObjectGrid has not remembered yet; answers already remembered
    // stay until Parse loads a file again.
    r.RegVar("noBlock", lua::Getter<&MapObjectScript::noBlock>, lua::Setter<&MapObjectScript::noBlock>);
    r.EndClass();
}
