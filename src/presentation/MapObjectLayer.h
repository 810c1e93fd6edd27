#pragma once
// A layer of the tile map that holds free-standing map objects rather than tiles.
#include <memory>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "presentation/MapLayer.h"
#include "presentation/MapObject.h"

namespace Tessmap {

class MapObjectLayer : public Layer {
public:
    std::vector<std::shared_ptr<MapObject>> Objects;

    // Reads an "objectgroup" element.
    static std::shared_ptr<MapObjectLayer> Read(const pugi::xml_node& node, const Map& map, int depth);
};

// An image layer: one image shown as one sprite.
class ImageLayer : public Layer {
public:
    // The image's path as the map resolves it (the map's folder + the source).
    std::string ImageSource;
    // Loaded from ImageSource without its extension; null when it could not be loaded.
    std::shared_ptr<engine::Texture2D> Texture;
    // The object showing the image under the layer object, at the layer's pixel offset.
    std::shared_ptr<engine::GameObject> ImageObject;
};

}  // namespace Tessmap
