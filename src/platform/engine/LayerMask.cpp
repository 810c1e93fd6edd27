/*
 * Keeps one process-wide table of names indexed by layer number; the lookups read it and
 * DefineLayer edits it in place. SetLayer checks only the range, so an object may sit on a layer
 * without a name.
 */
#include "LayerMask.h"

#include <array>

#include "Debug.h"
#include "GameObject.h"

namespace engine {

namespace {
std::array<std::string, LayerMask::kLayerCount>& Names() {
    static std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match layer 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    // If two layers share a name, the lower number wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

bool LayerMask::DefineLayer(int layer, const std::string& name) {
    if (layer < kFirstUserLayer || layer >= kLayerCount) return false;
    Names()[static_cast<std::size_t>(layer)] = name;
    return true;
}

bool SetLayer(GameObject& go, int layer) {
    if (layer < 0 || layer >= LayerMask::kLayerCount) {
        Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return false;
    }
    go.layer = layer;
    return true;
}

}  // namespace engine
