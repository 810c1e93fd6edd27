/*
 * Reads template and scene files in two stages: JSON is checked and turned into TemplateNode
 * trees, then the trees are turned into game objects. Parsing creates no objects and knows no
 * component types; those are resolved while building. The Builder first makes every object and
 * component, inactive, and only then sets fields, so a field can refer to an object that comes
 * later in the file. In both stages the first failure stops the work, and its message travels up
 * through Fail and a false result. A failed build destroys what it had made.
 */
#include "TemplateReader.h"

#include <unordered_map>
#include <unordered_set>

#include "AssetInternal.h"
#include "ComponentRegistry.h"
#include "ObjectTemplate.h"

namespace engine {

namespace {

using nlohmann::json;

// One state serves a whole file. In a scene the ids must therefore be unique across all roots, and
// the object limit counts all roots together.
struct ParseState {
    std::unordered_set<std::string> ids;
    std::size_t objects = 0;
    std::string error;

    // Returns false so that a caller can record the message and leave in one statement. An empty
    // `where` means that no enclosing object is known yet, and the prefix is left out.
    bool Fail(const std::string& where, const std::string& why) {
        error = (where.empty() ? "" : "object '" + where + "': ") + why;
        return false;
    }
};

// Transform entries are taken out of the list, because a game object comes with its transform and
// only needs the fields for it. Other components keep their file order and may repeat; a second
// transform of either kind is an error.
bool ParseComponents(const json& list, TemplateNode& node, const std::string& where, ParseState& st) {
    if (!list.is_array()) return st.Fail(where, "\"components\" must be a list");
    bool haveTransform = false;
    for (const auto& entry : list) {
        if (!entry.is_object()) return st.Fail(where, "a component must be an object");
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "type" && it.key() != "fields")
                return st.Fail(where, "unknown key '" + it.key() + "' in a component");
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string() || type->get_ref<const std::string&>().empty())
            return st.Fail(where, "a component needs a \"type\"");
        // A missing "fields" and an explicit null both stay null here, which ReadFields later
        // takes as nothing to set.
        json fields = nullptr;
        if (auto f = entry.find("fields"); f != entry.end() && !f->is_null()) {
            if (!f->is_object()) return st.Fail(where, "the \"fields\" of '" + type->get<std::string>() + "' must be an object");
            fields = *f;
        }
        const std::string& name = type->get_ref<const std::string&>();
        if (name == "Transform" || name == "RectTransform") {
            if (haveTransform) return st.Fail(where, "more than one transform");
            haveTransform = true;
            // The transform's type decides which kind of object is created later. Without a
            // transform entry the node keeps its default.
            node.rect = name == "RectTransform";
            node.transformFields = std::move(fields);
        } else {
            node.components.push_back({name, std::move(fields)});
        }
    }
    return true;
}

// Declared ahead because ParseChildren and ParseNode call each other.
bool ParseNode(const json& j, TemplateNode& node, const std::string& parentPath, int depth, ParseState& st);

bool ParseChildren(const json& list, TemplateNode& node, const std::string& where, int depth, ParseState& st) {
    if (!list.is_array()) return st.Fail(where, "\"children\" must be a list");
    // The list gets its full size before the recursion, so the references to its elements stay
    // valid while they are filled.
    node.children.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!ParseNode(list[i], node.children[i], where, depth + 1, st)) return false;
    return true;
}

// An absent key leaves the node's default in place; a key with the wrong type is an error and is
// not converted.
bool ParseScalars(const json& j, TemplateNode& node, const std::string& where, ParseState& st) {
    if (auto v = j.find("id"); v != j.end()) {
        if (!v->is_string() || v->get_ref<const std::string&>().empty()) return st.Fail(where, "\"id\" must be a text");
        node.id = v->get<std::string>();
        // The insertion reports whether the id was new, so a duplicate is found at its second use.
        // This lets the Builder map each id to exactly one object.
        if (!st.ids.insert(node.id).second) return st.Fail(where, "the id '" + node.id + "' is used twice");
    }
    if (auto v = j.find("active"); v != j.end()) {
        if (!v->is_boolean()) return st.Fail(where, "\"active\" must be true or false");
        node.active = v->get<bool>();
    }
    if (auto v = j.find("layer"); v != j.end()) {
        int64_t layer = -1;
        // The range is tested on the 64-bit value before it is narrowed; 4294967296 would become 0
        // in a 32-bit int and pass as a valid layer.
        if (!fieldjson::ToInt64(*v, layer) || layer < 0 || layer > 31)
            return st.Fail(where, "\"layer\" must be an integer from 0 to 31");
        node.layer = static_cast<int>(layer);
    }
    if (auto v = j.find("tag"); v != j.end()) {
        if (!v->is_string()) return st.Fail(where, "\"tag\" must be a text");
        node.tag = v->get<std::string>();
    }
    return true;
}

// The limits are tested before anything else, so the depth limit also bounds the recursion. A root
// has depth 1, and both limits are inclusive. Until the name has been read, errors can only point
// to the parent's path.
bool ParseNode(const json& j, TemplateNode& node, const std::string& parentPath, int depth, ParseState& st) {
    if (depth > kMaxTemplateDepth) return st.Fail(parentPath, "objects nest deeper than " + std::to_string(kMaxTemplateDepth));
    if (++st.objects > kMaxTemplateObjects)
        return st.Fail(parentPath, "more than " + std::to_string(kMaxTemplateObjects) + " objects");
    if (!j.is_object()) return st.Fail(parentPath, "an object must be a JSON object");
    if (auto v = j.find("name"); v != j.end()) {
        if (!v->is_string()) return st.Fail(parentPath, "\"name\" must be a text");
        node.name = v->get<std::string>();
    }
    // A child "Slider" of "Menu" is reported as "Menu/Slider". Siblings may share a name, so the
    // path helps in messages but does not identify an object.
    const std::string where = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    // Unknown keys are refused, so a misspelling such as "activ" gives an error and does not
    // silently leave the default.
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* kKeys[] = {"name", "id", "active", "layer", "tag", "components", "children"};
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) return st.Fail(where, "unknown key '" + it.key() + "'");
    }
    if (!ParseScalars(j, node, where, st)) return false;
    if (auto v = j.find("components"); v != j.end() && !ParseComponents(*v, node, where, st)) return false;
    if (auto v = j.find("children"); v != j.end() && !ParseChildren(*v, node, where, depth, st)) return false;
    return true;
}

// Also guards the lookups that follow: operator[] on a const json object needs the key to exist.
// The key test tells the two file kinds apart, as a scene file read as a template fails with
// "unknown key 'roots'".
bool OnlyKey(const json& doc, const char* key, std::string& error) {
    if (!doc.is_object()) {
        error = "the file is not a JSON object";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != key) {
            error = "unknown key '" + it.key() + "'";
            return false;
        }
    if (!doc.contains(key)) {
        error = std::string("the file has no \"") + key + "\"";
        return false;
    }
    return true;
}

// ---- building ---------------------------------------------------------------------------

struct MadePart {
    std::shared_ptr<Component> component;
    const ComponentType* type;
    const json* fields;
};

// One made object with what the second pass needs: its node, its path for messages and its
// components in file order.
struct Made {
    const TemplateNode* node;
    std::shared_ptr<GameObject> go;
    std::string path;
    std::vector<MadePart> parts;
};

// `made` lists every object with parents before their children, while `roots` holds only those
// without a parent. Make must have run for all roots before SetFields, because `byId` is complete
// only then.
struct Builder {
    std::vector<Made> made;
    std::vector<std::shared_ptr<GameObject>> roots;
    std::unordered_map<std::string, std::shared_ptr<GameObject>> byId;
    std::string error;

    bool Fail(const std::string& where, const std::string& why) {
        error = "object '" + where + "': " + why;
        return false;
    }

    bool Make(const TemplateNode& node, const std::shared_ptr<GameObject>& parent, const std::string& parentPath) {
        auto go = GameObject::Create(node.name, node.rect);
        // Switched off before any component is attached, so that nothing wakes while its fields
        // are still unset.
        go->SetActive(false);
        go->layer = node.layer;
        go->tag = node.tag;
        if (parent) go->transform()->SetParent(parent->transform(), false);
        else roots.push_back(go);
        const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
        // Objects without an id are left out and cannot be the target of a reference.
        if (!node.id.empty()) byId[node.id] = go;
        made.push_back({&node, go, path, {}});
        // An index is kept because `made` grows during the recursion and may move its elements,
        // which would break a reference.
        const std::size_t self = made.size() - 1;
        for (const auto& part : node.components) {
            // Type names are first checked here, so a file with an unknown component parses well
            // and fails only when it is built.
            const ComponentType* type = ComponentRegistry::Find(part.type);
            if (!type) return Fail(path, "unknown component type '" + part.type + "'");
            auto c = type->Create();
            if (!c) return Fail(path, "the component type '" + part.type + "' cannot be added");
            go->AttachComponent(c);
            assetdetail::WatchReferences(c);
            made[self].parts.push_back({std::move(c), type, &part.fields});
        }
        for (const auto& child : node.children)
            if (!Make(child, go, path)) return false;
        return true;
    }

    // The default nlohmann object is sorted by key, so fields are set in alphabetical order and
    // not as written in the file. A field reader therefore cannot count on a field that stands
    // earlier in the file.
    bool ReadFields(const ComponentType& type, Component& c, const json& fields, FieldContext& ctx,
                    const std::string& where) {
        if (fields.is_null()) return true;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const ComponentType::Field* f = type.FindField(it.key());
            if (!f) return Fail(where, "unknown field '" + it.key() + "' of the component '" + type.name() + "'");
            FieldContext::Scope scope(ctx, it.key());
            if (!f->read(c, it.value(), ctx)) return Fail(where, "component '" + type.name() + "': " + ctx.error());
        }
        return true;
    }

    // An id that no object carries is looked up as null, and the field's reader decides what that
    // means. For each object the transform's fields are set before those of its components.
    bool SetFields(const FieldContext::AssetLookup& assets) {
        FieldContext ctx(assets, [this](const std::string& id) {
            auto it = byId.find(id);
            return it == byId.end() ? nullptr : it->second;
        });
        for (auto& m : made) {
            // The registry is asked for the transform's type only to get its field readers; the
            // transform itself already exists.
            const ComponentType* t = ComponentRegistry::Find(m.node->rect ? "RectTransform" : "Transform");
            if (!t) return Fail(m.path, "the transform types are not registered");
            if (!ReadFields(*t, *m.go->transform(), m.node->transformFields, ctx, m.path)) return false;
            for (auto& part : m.parts)
                if (!ReadFields(*part.type, *part.component, *part.fields, ctx, m.path)) return false;
        }
        // Children take their own activity now; their roots keep everything asleep.
        for (auto& m : made)
            if (m.go->transform()->parent()) m.go->SetActive(m.node->active);
        // The roots are still inactive here, and their wanted activity is left to the caller:
        // SceneAsset::Build applies it, while ReadTemplate passes it to MarkTemplate.
        return true;
    }

    // Roots are recorded as soon as they are created, so a failure in the middle of a tree still
    // finds its root here. The list's own pointer keeps each root valid for ReleaseReferences
    // after its destruction.
    void DestroyAll() {
        for (auto& r : roots) {
            Object::DestroyImmediate(r);
            ReleaseReferences(r);
        }
        roots.clear();
    }
};

}  // namespace

bool ParseTemplateFile(const json& doc, TemplateNode& root, std::string& error) {
    if (!OnlyKey(doc, "root", error)) return false;
    ParseState st;
    if (!ParseNode(doc["root"], root, "", 1, st)) {
        error = st.error;
        return false;
    }
    return true;
}

// Earlier contents of `roots` are replaced. After a failure it may hold partly filled nodes, so it
// is only meaningful when the result is true. An empty list is a valid scene without objects.
bool ParseSceneFile(const json& doc, std::vector<TemplateNode>& roots, std::string& error) {
    if (!OnlyKey(doc, "roots", error)) return false;
    const json& list = doc["roots"];
    if (!list.is_array()) {
        error = "\"roots\" must be a list";
        return false;
    }
    ParseState st;
    roots.assign(list.size(), TemplateNode{});
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!ParseNode(list[i], roots[i], "", 1, st)) {
            error = st.error;
            return false;
        }
    return true;
}

}  // namespace engine

namespace engine {

// The results stand in the same order as `roots`, one for each, and `out` is changed only on
// success.
bool BuildTemplateTrees(const std::vector<TemplateNode>& roots, const FieldContext::AssetLookup& assets,
                        std::vector<std::shared_ptr<GameObject>>& out, std::string& error) {
    Builder b;
    bool ok = true;
    // Once `ok` is false the remaining roots are skipped, so the error reported is that of the
    // first failure.
    for (const auto& root : roots) ok = ok && b.Make(root, nullptr, "");
    ok = ok && b.SetFields(assets);
    if (!ok) {
        b.DestroyAll();
        error = b.error;
        return false;
    }
    out = std::move(b.roots);
    return true;
}

// A template is built as a scene with a single root, so success always leaves exactly one object
// in `built`. The nodes live in this function until the build is over, as the Builder's pointers
// into them require.
std::shared_ptr<GameObject> ReadTemplate(const nlohmann::json& doc, const FieldContext::AssetLookup& assets,
                                         std::string& error) {
    std::vector<TemplateNode> roots(1);
    if (!ParseTemplateFile(doc, roots[0], error)) return nullptr;
    std::vector<std::shared_ptr<GameObject>> built;
    if (!BuildTemplateTrees(roots, assets, built, error)) return nullptr;
    // The root itself stays inactive; the activity written in the file is handed over with the
    // mark and not applied to it here.
    MarkTemplate(built[0], roots[0].active);
    return built[0];
}

}  // namespace engine
