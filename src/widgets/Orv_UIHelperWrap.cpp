// The UI factory as scripts see it (module Orv).
#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/UIHelper.h"

using Orv::UIHelper;

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using TransformPtr = UIHelper::TransformPtr;

// The last parameter of UIHelper::CreateImage has a default, and a default is not part of a
// function's address. This wrapper lets C++ fill it in, so scripts may leave that argument out.
auto ImageAtRoot(const std::string& n, const Color& c, const Vector2& s, const Vector2& a, const Vector2& b,
                 const Vector2& p, const Vector3& l) {
    return UIHelper::CreateImage(n, c, s, a, b, p, l);
}
auto ButtonAtRoot(const std::string& n, const Color& c, const Vector2& s, const Vector2& a, const Vector2& b,
                  const Vector2& p, const Vector3& l) {
    return UIHelper::CreateButton(n, c, s, a, b, p, l);
}
// Same purpose as the two above, but a mask takes no colour, so the size follows the name
// directly.
auto MaskAtRoot(const std::string& n, const Vector2& s, const Vector2& a, const Vector2& b, const Vector2& p,
                const Vector3& l) {
    return UIHelper::CreateMask(n, s, a, b, p, l);
}

}  // namespace

void Orv_UIHelperWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIHelper>("UIHelper");
    r.RegFunction("New", lua::New<lua::Ctor<UIHelper>>);
    // The number of arguments tells the two forms apart: seven reach the wrapper, eight the full
    // function. The same holds for CreateButton, and for CreateMask with six and seven.
    r.RegFunction("CreateImage", lua::Overloads<&ImageAtRoot, &UIHelper::CreateImage>);
    r.RegFunction("CreateButton", lua::Overloads<&ButtonAtRoot, &UIHelper::CreateButton>);
    r.RegFunction("CreateMask", lua::Overloads<&MaskAtRoot, &UIHelper::CreateMask>);
    // The last two have no shorter form, so scripts pass the full argument list.
    r.RegFunction("CreateCanvas", lua::Function<&UIHelper::CreateCanvas>);
    r.RegFunction("CreateSpriteRenderer", lua::Function<&UIHelper::CreateSpriteRenderer>);
    r.EndClass();
}
