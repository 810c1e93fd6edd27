#pragma once
// Scene renderers: a renderer draws its object with a shared material, in a sorting layer at a
// sorting order; the sprite renderer draws a sprite, the mesh renderer the mesh its object's
// other components make (a skeleton, say). Nothing is drawn here; the settings are what the
// code that sorts and swaps materials reads and writes. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Component.h"

namespace engine {

class Material;
class Sprite;

// The product's sorting layers by name. "Default" always exists; a renderer given a name that
// the product does not define stays in "Default".
class SortingLayer {
public:
    static void SetLayers(std::vector<std::string> names);
    static const std::vector<std::string>& layers();
    static bool IsDefined(const std::string& name);
    static std::string Resolve(const std::string& name) { return IsDefined(name) ? name : "Default"; }
};

class Renderer : public Behaviour {
public:
    std::string GetTypeName() const override { return "Renderer"; }
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    // Null: the default material.
    std::shared_ptr<Material> sharedMaterial;
};

class SpriteRenderer : public Renderer {
public:
    std::string GetTypeName() const override { return "SpriteRenderer"; }
    std::shared_ptr<Sprite> sprite;
};

class MeshRenderer : public Renderer {
public:
    std::string GetTypeName() const override { return "MeshRenderer"; }
};

}  // namespace engine
