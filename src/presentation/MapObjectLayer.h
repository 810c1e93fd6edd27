#pragma once
// A layer of the tile map that holds free-standing map objects rather than tiles.
#include <memory>
#include <vector>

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
    std::string ImageSource;
};

}  // namespace Tessmap
