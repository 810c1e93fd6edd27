// Any bytes as a template or scene file: reading fails cleanly or builds a tree that can be
// copied and destroyed. References resolve against a small fixed set of assets.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "FuzzComponents.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/TemplateReader.h"

using namespace engine;

namespace {

// Feeds arbitrary JSON to the template reader and then to the scene reader, and copies, activates
// and destroys whatever they build. This fixture answers the asset references met on the way, by
// name and by the kinds the field accepts. "tex" names both a sprite and a texture, and the sprite
// wins where both are allowed. Texture is declared before sprite because members are initialised
// in that order and the sprite is cut from it.
struct Assets {
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(8, 8);
    std::shared_ptr<Sprite> sprite = Sprite::Create(texture, Rect{0, 0, 4, 4}, Vector2{0, 0});
    std::shared_ptr<GameObject> other;

    Assets() {
        texture->SetName("tex");
        sprite->SetName("tex");
        other = GameObject::Create("Other");
        MarkTemplate(other);
    }
    std::shared_ptr<Object> Find(const nlohmann::json& ref, AssetTypeMask kinds, std::string& error) const {
        auto name = ref.find("asset");
        if (name == ref.end() || !name->is_string()) {
            error = "no name";
            return nullptr;
        }
        if (*name == "tex" && (kinds & AssetTypeBit(AssetKind::Sprite))) return sprite;
        if (*name == "tex" && (kinds & AssetTypeBit(AssetKind::Texture))) return texture;
        if (*name == "Other" && (kinds & AssetTypeBit(AssetKind::Template))) return other;
        // Error stays untouched here, which sets this null apart from the failures that give a
        // reason.
        if (*name == "unloaded") return nullptr;  // a bundle that is not loaded
        error = "no such asset";
        return nullptr;
    }
};

// Components may hold references back into their own tree, so destroying the root is followed by
// releasing references to break such cycles.
void Discard(const std::shared_ptr<GameObject>& root) {
    Object::DestroyImmediate(root);
    ReleaseReferences(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Assets* assets = [] {
        Debug::SetLogEnabled(false);
        fuzzassets::RegisterFuzzTypes();
        return new Assets();
    }();
    // The final false turns parse exceptions off: malformed input comes back as a discarded value,
    // tested next.
    const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    const FieldContext::AssetLookup lookup = [](const nlohmann::json& ref, AssetTypeMask kinds, std::string& error) {
        return assets->Find(ref, kinds, error);
    };
    std::string error;
    if (auto t = ReadTemplate(doc, lookup, error)) {
        auto copy = Instantiate(t);
        Discard(copy);
        Discard(t);
    }
    std::vector<TemplateNode> roots;
    std::vector<std::shared_ptr<GameObject>> built;
    if (ParseSceneFile(doc, roots, error) && BuildTemplateTrees(roots, lookup, built, error)) {
        // built[i] belongs to roots[i]. Active states are applied only after all trees exist, so a
        // component woken here can already reach objects under other roots.
        for (std::size_t i = 0; i < built.size(); ++i) built[i]->SetActive(roots[i].active);
        for (auto& r : built) Discard(r);
    }
    World::Get().FlushDestroys();  // no frames run here; this also compacts the world's lists
    return 0;
}
