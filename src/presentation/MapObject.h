#pragma once
// One object placed on a map-object layer of the tile map.
namespace Tessmap {

class MapObject {};

}  // namespace Tessmap
