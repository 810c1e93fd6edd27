#pragma once
// The tile map: a map loaded from its file into layers of tiles and objects; tells its listener
// when loading has finished.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "presentation/MapObject.h"
#include "presentation/MapObjectLayer.h"

namespace Tessmap {

// Picks map objects: true for an object of a layer that matches.
ORV_CALLBACK_TYPE(MapObjectFinder, "Tessmap.MapObjectFinder",
                  bool(std::shared_ptr<MapObjectLayer> layer, std::shared_ptr<MapObject> mapObj));

class Map;

}  // namespace Tessmap

ORV_SCRIPT_NAME(Tessmap::Map, "Tessmap.Map");

namespace Tessmap {

class Map : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Map"; }

    // May be null (no callback).
    std::shared_ptr<engine::Action<Map>> OnMapFinishedLoading;
};

}  // namespace Tessmap
