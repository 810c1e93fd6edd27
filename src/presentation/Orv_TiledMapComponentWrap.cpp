// The map component as scripts see it (module Orv).
#include "lua/Bind.h"
#include "presentation/Map.h"
#include "scripting/Wraps.h"

using Orv::TiledMapComponent;

void Orv_TiledMapComponentWrap::Register(lua::Registrar& r) {
    r.BeginClass<TiledMapComponent, engine::Behaviour>("TiledMapComponent");
    r.RegFunction("LoadMap", lua::Method<&TiledMapComponent::LoadMap>);
    r.RegVar("materialDefaultFile", lua::Getter<&TiledMapComponent::materialDefaultFile>,
             lua::Setter<&TiledMapComponent::materialDefaultFile>);
    // The script name starts with a capital while the member is tiledMap, so scripts must write
    // TiledMap. It can be assigned as well as read, independently of LoadMap.
    r.RegVar("TiledMap", lua::Getter<&TiledMapComponent::tiledMap>, lua::Setter<&TiledMapComponent::tiledMap>);
    r.EndClass();
}
