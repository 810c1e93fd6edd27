#pragma once
// Fade and colour tweens of a skeleton's colour, registered as members of the scene skeleton's
// and the UI skeleton graphic's script classes. The scene skeleton tweens its skeleton colour,
// the graphic its own colour. The tweens are the library's defaults; scripts chain their own
// settings on the handle. Main thread only.
#include <memory>

#include "engine/Math.h"

namespace skeleton {
class SkeletonAnimation;
class SkeletonGraphic;
}  // namespace skeleton
namespace tween {
class Tween;
}
namespace lua {
class Registrar;
}

namespace Orv {

class SkeletonAnimationExtension {
public:
    // From the colour's alpha at the start to endAlpha; each step keeps the red, green and blue
    // the target has then.
    static std::shared_ptr<tween::Tween> DoFade(const std::shared_ptr<skeleton::SkeletonAnimation>& target,
                                                float endAlpha, float duration);
    // All four channels from the colour at the start to endValue.
    static std::shared_ptr<tween::Tween> DoColor(const std::shared_ptr<skeleton::SkeletonAnimation>& target,
                                                 const engine::Color& endValue, float duration);
    static void RegisterMembers(lua::Registrar& r);
};

class SkeletonGraphicExtension {
public:
    static std::shared_ptr<tween::Tween> DoFade(const std::shared_ptr<skeleton::SkeletonGraphic>& target,
                                                float endAlpha, float duration);
    static std::shared_ptr<tween::Tween> DoColor(const std::shared_ptr<skeleton::SkeletonGraphic>& target,
                                                 const engine::Color& endValue, float duration);
    static void RegisterMembers(lua::Registrar& r);
};

}  // namespace Orv
