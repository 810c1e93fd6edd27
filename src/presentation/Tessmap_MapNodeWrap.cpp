// A node of a map's TMX document as scripts see it (module Tessmap): its name, text,
// attributes (readable and writable) and element children. A node keeps its document alive.
#include <memory>

#include "lua/Bind.h"
#include "presentation/Map.h"
#include "scripting/Wraps.h"

using Tessmap::MapNode;

namespace {

std::shared_ptr<MapNode> Share(MapNode n) { return n.Empty() ? nullptr : std::make_shared<MapNode>(std::move(n)); }

std::vector<std::shared_ptr<MapNode>> Children(const MapNode& n) {
    std::vector<std::shared_ptr<MapNode>> out;
    for (auto& c : n.Children()) out.push_back(Share(std::move(c)));
    return out;
}
std::shared_ptr<MapNode> Child(const MapNode& n, const std::string& name) { return Share(n.Child(name)); }
std::string Name(const MapNode& n) { return n.Name(); }
std::string Text(const MapNode& n) { return n.Text(); }

}  // namespace

void Tessmap_MapNodeWrap::Register(lua::Registrar& r) {
    r.BeginClass<MapNode>("MapNode");
    r.RegFunction("Attribute", lua::Method<&MapNode::Attribute>);
    r.RegFunction("SetAttribute", lua::Method<&MapNode::SetAttribute>);
    r.RegFunction("Children", lua::Method<&Children>);
    r.RegFunction("Child", lua::Method<&Child>);
    r.RegVar("Name", lua::Getter<&Name>, nullptr);
    r.RegVar("Text", lua::Getter<&Text>, nullptr);
    r.EndClass();
}
