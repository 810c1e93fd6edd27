#pragma once
// A package for the script-driven components: the entry script defines the four create globals,
// each recording its call in `log` and setting a handler that records every event as
// "<class> <code>[:<extra>...]" (the start event also binds the widgets into the table, which
// the create global keeps in `tables[class]`); and bundles with the templates below, made with
// the engine's bundle writer.
//   UI/Views/Panel   a view "Panel": scene object "title", button "ok", text "label", and a
//                    scene object and a button both named "dup"
//   UI/Views/Plain   a plain LuaBehaviour "Plain"
//   UI/Views/Empty   a LuaBehaviour whose class name is null
//   UI/Views/Cell    a LuaGridCell "Cell" with a text "label"
//   UI/Views/Row     a LuaEnhancedScrollerCellView "Row" (no identifier) with a button and a
//                    scene object both named "dup"
//   UI/Views/Bare    an object without any script component
#include <string>

#include "AppHarness.h"
#include "BundleFixture.h"

namespace viewstest {

using testsupport::AppHarness;
using testsupport::ComponentDoc;
using testsupport::Json;
using testsupport::NodeDoc;
using testsupport::ObjectRef;
using testsupport::TemplateDoc;

inline const char* kMain = R"(
log = {}
tables = {}
local function rec(s) log[#log + 1] = s end
function Log() return table.concat(log, ",") end
function ClearLog() log = {} end
local function handlerFor(name)
  return function(code, comp, a, b)
    local s = name .. " " .. code
    if a ~= nil then s = s .. ":" .. tostring(a) end
    if b ~= nil then s = s .. ":" .. tostring(b) end
    rec(s)
    if code == 1 and comp and BindAtStart then comp:AllVarBind() end
  end
end
local function make(tag)
  return function(comp)
    local name = comp.luaClassName
    rec(tag .. " " .. name)
    comp:SetHandler(handlerFor(name))
    local t = {name = name}
    tables[name] = t
    return t
  end
end
CreateBehaviourFromHost = make("B")
CreateViewBehaviourFromHost = make("V")
CreateGridCellFromHost = make("G")
CreateEnhancedScrollerCellViewFromHost = make("E")
function Main() end
)";

inline Json Bind(const std::string& name, const std::string& field, const std::string& id, const std::string& type = "") {
    return {{"name", name}, {field, ObjectRef(id, type)}};
}

inline Json RectNode(const std::string& name, const std::string& id, Json components = Json::array()) {
    Json node = NodeDoc(name, std::move(components));
    node["id"] = id;
    node["components"].insert(node["components"].begin(), ComponentDoc("RectTransform"));
    return node;
}

inline std::string BundleName(const std::string& path) {
    std::string lower = "rawassets/" + path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

inline std::string Bundle(const std::string& path, const std::string& name, const Json& root) {
    engine::BundleWriter writer(BundleName(path));
    writer.AddJson(engine::AssetKind::Template, name, TemplateDoc(root));
    const auto bytes = testsupport::BundleBytes(writer);
    return std::string(bytes.begin(), bytes.end());
}

inline AppHarness::Files PackageFiles(const std::string& main = kMain) {
    AppHarness::Files files{{"Lua64/App/Main.lua", main}};
    auto add = [&](const std::string& path, const std::string& name, const Json& root) {
        files["assetbundle/" + BundleName(path)] = Bundle(path, name, root);
    };

    Json panel = RectNode("Panel", "root",
                          {ComponentDoc("LuaViewBehaviour",
                                        {{"luaClassName", "Panel"},
                                         {"m_gameObjectList", {Bind("title", "gameObject", "title"), Bind("dup", "gameObject", "title")}},
                                         {"m_buttonList", {Bind("ok", "button", "ok"), Bind("dup", "button", "ok")}},
                                         {"m_textList", {Bind("label", "text", "label")}}})});
    panel["children"] = {RectNode("Title", "title"),
                         RectNode("Ok", "ok", {ComponentDoc("Image"), ComponentDoc("Button")}),
                         RectNode("Label", "label", {ComponentDoc("Text", {{"text", "hi"}})})};
    add("UI/Views/Panel", "Panel", panel);
    add("UI/Views/Plain", "Plain", RectNode("Plain", "root", {ComponentDoc("LuaBehaviour", {{"luaClassName", "Plain"}})}));
    add("UI/Views/Empty", "Empty", RectNode("Empty", "root", {ComponentDoc("LuaBehaviour", {{"luaClassName", nullptr}})}));
    Json cell = RectNode("Cell", "root",
                         {ComponentDoc("LuaGridCell", {{"luaClassName", "Cell"}, {"m_textList", {Bind("label", "text", "label")}}})});
    cell["children"] = {RectNode("Label", "label", {ComponentDoc("Text", {{"text", "cell"}})})};
    add("UI/Views/Cell", "Cell", cell);
    Json row = RectNode("Row", "root",
                        {ComponentDoc("LuaEnhancedScrollerCellView",
                                      {{"luaClassName", "Row"},
                                       {"m_buttonList", {Bind("dup", "button", "ok")}},
                                       {"m_gameObjectList", {Bind("dup", "gameObject", "ok")}}})});
    row["children"] = {RectNode("Ok", "ok", {ComponentDoc("Image"), ComponentDoc("Button")})};
    add("UI/Views/Row", "Row", row);
    add("UI/Views/Bare", "Bare", RectNode("Bare", "root"));
    return files;
}

}  // namespace viewstest
