#pragma once
// The callback types of asset loads: the engine's one-argument event action over each asset
// type the facade delivers (the one over scene objects is among the platform's types).
// ORV_ASSET_CALLBACK_TYPES(X) expands X(type, owner path, simple name)
// once per type, for the delegate bridge and its script constructors (Engine.Events.<name>).
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"

ORV_SCRIPT_NAME(engine::Object, "Engine.Object");
ORV_SCRIPT_NAME(engine::Material, "Engine.Material");
ORV_SCRIPT_NAME(engine::Texture2D, "Engine.Texture2D");
ORV_SCRIPT_NAME(engine::SpriteAtlas, "Engine.SpriteAtlas");
ORV_SCRIPT_NAME(engine::SkeletonDataAsset, "Engine.SkeletonDataAsset");
ORV_SCRIPT_NAME(engine::AudioClip, "Engine.AudioClip");
ORV_SCRIPT_NAME(engine::VideoClip, "Engine.VideoClip");
ORV_SCRIPT_NAME(engine::Sprite, "Engine.Sprite");

// clang-format off
#define ORV_ASSET_CALLBACK_TYPES(X)                                                                        \
    X(engine::EventAction<engine::Sprite>, "Engine.Events", "EventAction_Engine_Sprite")                   \
    X(engine::EventAction<engine::Material>, "Engine.Events", "EventAction_Engine_Material")               \
    X(engine::EventAction<engine::Texture2D>, "Engine.Events", "EventAction_Engine_Texture2D")             \
    X(engine::EventAction<engine::Object>, "Engine.Events", "EventAction_Engine_Object")                   \
    X(engine::EventAction<engine::SpriteAtlas>, "Engine.Events", "EventAction_Engine_SpriteAtlas")         \
    X(engine::EventAction<engine::AudioClip>, "Engine.Events", "EventAction_Engine_AudioClip")             \
    X(engine::EventAction<engine::VideoClip>, "Engine.Events", "EventAction_Engine_VideoClip")             \
    X(engine::EventAction<engine::SkeletonDataAsset>, "Engine.Events", "EventAction_Engine_SkeletonDataAsset")
// clang-format on
