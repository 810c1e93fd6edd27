// The camera effects scripts start by enabling them (global table): the base's shader and
// material, CombineTest's next run and the ripple's fields. Shaders and the made material
// have no script members here: they cross as opaque values.
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "presentation/FullScreenEffects.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

namespace {

lua::Opaque<engine::Shader> GetShader(PostEffectBase& e) { return {e.shader}; }
void SetShader(PostEffectBase& e, lua::Opaque<engine::Shader> s) { e.shader = s.ptr; }
lua::Opaque<engine::Material> GetMaterial(PostEffectBase& e) { return {e._Material()}; }

}  // namespace

void PostEffectBaseWrap::Register(lua::Registrar& r) {
    r.BeginClass<PostEffectBase, engine::Behaviour>("PostEffectBase");
    r.RegVar("shader", lua::Getter<&GetShader>, lua::Setter<&SetShader>);
    r.RegVar("_Material", lua::Getter<&GetMaterial>, nullptr);
    r.EndClass();
}

void CombineTestWrap::Register(lua::Registrar& r) {
    r.BeginClass<CombineTest, PostEffectBase>("CombineTest");
    r.RegFunction("SetCustom", lua::Method<&CombineTest::SetCustom>);
    r.EndClass();
}

void WaterWaveEffectWrap::Register(lua::Registrar& r) {
    r.BeginClass<WaterWaveEffect, PostEffectBase>("WaterWaveEffect");
    r.RegVar("targetPos", lua::Getter<&WaterWaveEffect::targetPos>, lua::Setter<&WaterWaveEffect::targetPos>);
    r.RegVar("distanceFactor", lua::Getter<&WaterWaveEffect::distanceFactor>, lua::Setter<&WaterWaveEffect::distanceFactor>);
    r.RegVar("timeFactor", lua::Getter<&WaterWaveEffect::timeFactor>, lua::Setter<&WaterWaveEffect::timeFactor>);
    r.RegVar("totalFactor", lua::Getter<&WaterWaveEffect::totalFactor>, lua::Setter<&WaterWaveEffect::totalFactor>);
    r.RegVar("waveSpeed", lua::Getter<&WaterWaveEffect::waveSpeed>, lua::Setter<&WaterWaveEffect::waveSpeed>);
    r.EndClass();
}
