#pragma once
// Layer names. An object's layer is a number from 0 to 31; the engine names its built-in layers
// (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI") and the product's
// settings name the user layers 8 to 31. Main thread only.
#include <string>

namespace engine {

class GameObject;

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;

    // The number of the layer with that name (exact), or -1 when no layer has it.
    static int NameToLayer(const std::string& name);
    // The name of a layer, "" when it has none or the number is outside 0 to 31.
    static std::string LayerToName(int layer);
    // Names (or, with "", unnames) a user layer; false for a number outside 8 to 31.
    static bool DefineLayer(int layer, const std::string& name);
};

// Puts the object on a layer. A number outside 0 to 31 is refused with an error line and the
// object keeps its layer; false then.
bool SetLayer(GameObject& go, int layer);

}  // namespace engine
