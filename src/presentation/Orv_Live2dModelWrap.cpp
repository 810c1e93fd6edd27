// The layered 2D character components as scripts see them (module Orv).
#include "engine/assets/DataAssets.h"
#include "lua/Bind.h"
#include "presentation/Live2dModel.h"
#include "scripting/Wraps.h"

using Orv::Live2dModel;
using Orv::Live2dPlayer;

// The names given here are what scripts use, so renaming one breaks them even if the C++ member
// stays; texturePathes keeps the member's spelling for that reason. The three variables are bound
// directly to their members, with no range check in between.
void Orv_Live2dModelWrap::Register(lua::Registrar& r) {
    r.BeginClass<Live2dModel, engine::Behaviour>("Live2dModel");
    r.RegFunction("UpdateMotion", lua::Method<&Live2dModel::UpdateMotion>);
    r.RegVar("modelOffset", lua::Getter<&Live2dModel::modelOffset>, lua::Setter<&Live2dModel::modelOffset>);
    r.RegVar("mocFile", lua::Getter<&Live2dModel::mocFile>, lua::Setter<&Live2dModel::mocFile>);
    r.RegVar("texturePathes", lua::Getter<&Live2dModel::texturePathes>, lua::Setter<&Live2dModel::texturePathes>);
    r.EndClass();
}

// A class of its own, with its own BeginClass and EndClass pair: its UpdateMotion is the player's
// method, separate from the model's method of the same name.
void Orv_Live2dPlayerWrap::Register(lua::Registrar& r) {
    r.BeginClass<Live2dPlayer, engine::Behaviour>("Live2dPlayer");
    r.RegFunction("Play", lua::Method<&Live2dPlayer::Play>);
    r.RegFunction("UpdateMotion", lua::Method<&Live2dPlayer::UpdateMotion>);
    r.RegVar("cameraDepth", lua::Getter<&Live2dPlayer::cameraDepth>, lua::Setter<&Live2dPlayer::cameraDepth>);
    r.RegVar("textureSize", lua::Getter<&Live2dPlayer::textureSize>, lua::Setter<&Live2dPlayer::textureSize>);
    r.RegVar("modelPosition", lua::Getter<&Live2dPlayer::modelPosition>, lua::Setter<&Live2dPlayer::modelPosition>);
    r.EndClass();
}
