// The radar chart and the UI follower as scripts see them (global table).
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "widgets/UIDrawRadar.h"
#include "widgets/UIFollow.h"

void UIDrawRadarWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIDrawRadar, engine::Behaviour>("UIDrawRadar");
    r.RegFunction("UpdateDate", lua::Method<&UIDrawRadar::UpdateDate>);
    r.RegFunction("Refresh", lua::Method<&UIDrawRadar::Refresh>);
    // The arrays are not registered as variables here; limits and values come in through
    // UpdateDate, which checks their counts first.
    r.RegFunction("ModifyMesh", lua::Method<&UIDrawRadar::ModifyMesh>);
    // Setting the colour only stores it. ModifyMesh reads it when the mesh is next built, so a
    // script calls Refresh afterwards to have it shown.
    r.RegVar("meshColor", lua::Getter<&UIDrawRadar::meshColor>, lua::Setter<&UIDrawRadar::meshColor>);
    r.EndClass();
}

void UIFollowWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIFollow, engine::Behaviour>("UIFollow");
    r.RegVar("target", lua::Getter<&UIFollow::target>, lua::Setter<&UIFollow::target>);
    r.RegVar("canvas", lua::Getter<&UIFollow::canvas>, lua::Setter<&UIFollow::canvas>);
    r.EndClass();
}
