// The particle helpers (global table) and the flip-book (module "Orv") as scripts see them.
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "lua/Bind.h"
#include "presentation/EffectHelpers.h"
#include "scripting/Wraps.h"

// A script's write to zOrder goes through SetZOrder, which only stores the number; the renderers
// get it in Start, so it must be set before that runs.
void ParticleRenderSortingOrderWrap::Register(lua::Registrar& r) {
    r.BeginClass<ParticleRenderSortingOrder, engine::Behaviour>("ParticleRenderSortingOrder");
    r.RegVar("zOrder", lua::Getter<&ParticleRenderSortingOrder::zOrder>, lua::Setter<&ParticleRenderSortingOrder::SetZOrder>);
    r.EndClass();
}

// No members are added: scripts get the type itself and what Behaviour offers.
void ParticleAutoDestructionWrap::Register(lua::Registrar& r) {
    r.BeginClass<ParticleAutoDestruction, engine::Behaviour>("ParticleAutoDestruction");
    r.EndClass();
}

// The sprite list is not exposed, so scripts fill it with AddSprite, then call SetUp, then Play. A
// fourth sprite added after SetUp counted three is not played until SetUp is called again.
void Orv_FrameImgeWrap::Register(lua::Registrar& r) {
    using Orv::FrameImge;
    r.BeginClass<FrameImge, engine::Behaviour>("FrameImge");
    r.RegFunction("SetUp", lua::Method<&FrameImge::SetUp>);
    r.RegFunction("Play", lua::Method<&FrameImge::Play>);
    r.RegFunction("Pause", lua::Method<&FrameImge::Pause>);
    r.RegFunction("Stop", lua::Method<&FrameImge::Stop>);
    r.RegFunction("AddSprite", lua::Method<&FrameImge::AddSprite>);
    r.RegVar("fps", lua::Getter<&FrameImge::fps>, lua::Setter<&FrameImge::fps>);
    r.RegVar("playOnAwake", lua::Getter<&FrameImge::playOnAwake>, lua::Setter<&FrameImge::playOnAwake>);
    r.RegVar("img", lua::Getter<&FrameImge::img>, lua::Setter<&FrameImge::img>);
    r.RegVar("playOnce", lua::Getter<&FrameImge::playOnce>, lua::Setter<&FrameImge::playOnce>);
    r.EndClass();
}
