// The 3D carousel as scripts see it (global table). Its curves have no script class: they cross
// as opaque values.
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/Slide3DComponent.h"

// Has to be declared before anything instantiates OpaqueName for the curve type, as the language
// demands of an explicit specialization.
template <>
struct lua::OpaqueName<engine::AnimationCurve> {
    static std::string Get() { return "Engine.AnimationCurve"; }
};

namespace {

using Curve = lua::Opaque<engine::AnimationCurve>;

// These four adapters stand between the script side's Curve and the component's shared pointers. A
// Curve with an empty ptr clears the member, after which ReturnToCentre works with a speed of 1 or
// a damping of 0.
Curve GetDamping(const Slide3DComponent& c) { return {c.m_CameraDamping}; }
void SetDamping(Slide3DComponent& c, Curve v) { c.m_CameraDamping = v.ptr; }
Curve GetSwitchSpeed(const Slide3DComponent& c) { return {c.m_SwitchSpeed}; }
void SetSwitchSpeed(Slide3DComponent& c, Curve v) { c.m_SwitchSpeed = v.ptr; }

}  // namespace

void Slide3DComponentWrap::Register(lua::Registrar& r) {
    r.BeginClass<Slide3DComponent, engine::Behaviour>("Slide3DComponent");
    r.RegFunction("SetHeroLocalPosY", lua::Method<&Slide3DComponent::SetHeroLocalPosY>);
    r.RegFunction("OnHeroSelected", lua::Method<&Slide3DComponent::OnHeroSelected>);
    r.RegFunction("SetCameraPosition", lua::Method<&Slide3DComponent::SetCameraPosition>);
    r.RegVar("m_heroCamera", lua::Getter<&Slide3DComponent::m_heroCamera>, lua::Setter<&Slide3DComponent::m_heroCamera>);
    r.RegVar("m_flow", lua::Getter<&Slide3DComponent::m_flow>, lua::Setter<&Slide3DComponent::m_flow>);
    r.RegVar("m_CameraDamping", lua::Getter<&GetDamping>, lua::Setter<&SetDamping>);
    r.RegVar("m_SwitchSpeed", lua::Getter<&GetSwitchSpeed>, lua::Setter<&SetSwitchSpeed>);
    r.RegVar("heroPanel", lua::Getter<&Slide3DComponent::heroPanel>, lua::Setter<&Slide3DComponent::heroPanel>);
    // No getter is passed for the four callbacks, in keeping with the component, which offers
    // setters but no way to read them back. The script names drop the Set prefix, so an assignment
    // to OnClick goes through SetOnClick.
    r.RegVar("OnSlideBegin", nullptr, lua::Setter<&Slide3DComponent::SetOnSlideBegin>);
    r.RegVar("OnSlideEnd", nullptr, lua::Setter<&Slide3DComponent::SetOnSlideEnd>);
    r.RegVar("IsCanJump", nullptr, lua::Setter<&Slide3DComponent::SetIsCanJump>);
    r.RegVar("OnClick", nullptr, lua::Setter<&Slide3DComponent::SetOnClick>);
    r.EndClass();
}
