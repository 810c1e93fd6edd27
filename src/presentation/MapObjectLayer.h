#pragma once
// A layer of the tile map that holds free-standing map objects rather than tiles.
namespace Tessmap {

class MapObjectLayer {};

}  // namespace Tessmap
