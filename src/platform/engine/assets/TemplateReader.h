#pragma once
// Reads the object trees of template and scene files.
//
//   template file: {"root": node}
//   scene file:    {"roots": [node, ...]}
//   node:          {"name": text, "id": text, "active": bool, "layer": 0..31, "tag": text,
//                   "components": [{"type": registered name, "fields": {name: value} or null}],
//                   "children": [node, ...]}
// Every key is optional; unknown keys are faults. A component of type "Transform" or
// "RectTransform" sets the object's own transform (RectTransform makes it a UI object); at
// most one per node. "id"s are unique in a file and name objects for references.
//
// Parsing checks the structure only; building needs the component registry and makes the
// objects. Main thread only for building.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../GameObject.h"
#include "FieldCodec.h"

namespace engine {

struct TemplateNode {
    struct Part {
        std::string type;
        nlohmann::json fields;  // an object, or null for none
    };
    std::string name = "GameObject";
    std::string id;
    bool active = true;
    int layer = 0;
    std::string tag = "Untagged";
    bool rect = false;
    nlohmann::json transformFields;  // of the node's Transform or RectTransform entry, or null
    std::vector<Part> components;
    std::vector<TemplateNode> children;
};

constexpr int kMaxTemplateDepth = 64;
constexpr std::size_t kMaxTemplateObjects = 100000;

// False with `error` for a document that is not of the form above.
bool ParseTemplateFile(const nlohmann::json& doc, TemplateNode& root, std::string& error);
bool ParseSceneFile(const nlohmann::json& doc, std::vector<TemplateNode>& roots, std::string& error);

// Builds each tree with every object inactive, creates components from the registry and reads
// their fields, resolving asset references through `assets`. The roots stay inactive; the
// caller wakes them (SetActive(node.active)) or keeps them as templates. On failure every
// object made is destroyed again and `error` says where and why.
bool BuildTemplateTrees(const std::vector<TemplateNode>& roots, const FieldContext::AssetLookup& assets,
                        std::vector<std::shared_ptr<GameObject>>& out, std::string& error);

// A template file read and built: a template root (MarkTemplate), or null with `error`.
std::shared_ptr<GameObject> ReadTemplate(const nlohmann::json& doc, const FieldContext::AssetLookup& assets,
                                         std::string& error);

}  // namespace engine
