/*
 * Builds the fade and colour tweens of both skeleton classes from one pair of templates. The
 * ColorOf overloads pick the colour field, and Checked refuses a dead target before a tween
 * exists. From then on the tween's getter and setter hold only a weak pointer, which they lock and
 * test at each call. The public methods fix the component type, and RegisterMembers binds them to
 * scripts by name.
 */
#include "SkeletonTweenExtensions.h"

#include <stdexcept>

#include "lua/Bind.h"
#include "skeleton/SkeletonComponents.h"
#include "tween/Tween.h"

namespace Orv {

namespace {

// Returning a reference lets the same overload serve both the getter and the setter of a tween.
// Another component type needs only its own overload here to work with the templates.
engine::Color& ColorOf(skeleton::SkeletonAnimation& a) { return a.skeletonColor; }
engine::Color& ColorOf(skeleton::SkeletonGraphic& g) { return g.color; }

template <class T>
std::weak_ptr<T> Checked(const std::shared_ptr<T>& target) {
    // Fails at the call itself, so the script gets an error and not a tween that would do nothing.
    if (!engine::IsAlive(target)) throw std::runtime_error("the skeleton component is null or destroyed");
    return target;
}

// A target destroyed while tweening is no longer read or written.
template <class T>
std::shared_ptr<tween::Tween> Fade(const std::shared_ptr<T>& target, float endAlpha, float duration) {
    // Both lambdas capture this weak pointer, so a running tween does not keep the component
    // alive.
    auto weak = Checked(target);
    return tween::Tween::To(
        [weak] {
            auto t = weak.lock();
            // Locking alone is not enough: a destroyed component can still be held by a shared
            // pointer elsewhere, hence the separate liveness test. The zero only gives the getter
            // something to return.
            return engine::IsAlive(t) ? ColorOf(*t).a : 0.0f;
        },
        [weak](float a) {
            if (auto t = weak.lock(); engine::IsAlive(t)) ColorOf(*t).a = a;
        },
        endAlpha, duration);
}

// Works like Fade but writes the whole colour, alpha included. When both run on one target,
// whichever steps last decides the alpha.
template <class T>
std::shared_ptr<tween::Tween> Tint(const std::shared_ptr<T>& target, const engine::Color& endValue, float duration) {
    auto weak = Checked(target);
    return tween::Tween::ToColor(
        [weak] {
            auto t = weak.lock();
            return engine::IsAlive(t) ? ColorOf(*t) : engine::Color();
        },
        [weak](const engine::Color& c) {
            if (auto t = weak.lock(); engine::IsAlive(t)) ColorOf(*t) = c;
        },
        endValue, duration);
}

}  // namespace

std::shared_ptr<tween::Tween> SkeletonAnimationExtension::DoFade(const std::shared_ptr<skeleton::SkeletonAnimation>& target,
                                                                 float endAlpha, float duration) {
    return Fade(target, endAlpha, duration);
}

std::shared_ptr<tween::Tween> SkeletonAnimationExtension::DoColor(
    const std::shared_ptr<skeleton::SkeletonAnimation>& target, const engine::Color& endValue, float duration) {
    return Tint(target, endValue, duration);
}

void SkeletonAnimationExtension::RegisterMembers(lua::Registrar& r) {
    // The script name is the string, and the registrar must already be on the scene skeleton's
    // class when this runs.
    r.RegFunction("DoFade", lua::Method<&SkeletonAnimationExtension::DoFade>);
    r.RegFunction("DoColor", lua::Method<&SkeletonAnimationExtension::DoColor>);
}

std::shared_ptr<tween::Tween> SkeletonGraphicExtension::DoFade(const std::shared_ptr<skeleton::SkeletonGraphic>& target,
                                                               float endAlpha, float duration) {
    return Fade(target, endAlpha, duration);
}

std::shared_ptr<tween::Tween> SkeletonGraphicExtension::DoColor(const std::shared_ptr<skeleton::SkeletonGraphic>& target,
                                                                const engine::Color& endValue, float duration) {
    return Tint(target, endValue, duration);
}

void SkeletonGraphicExtension::RegisterMembers(lua::Registrar& r) {
    r.RegFunction("DoFade", lua::Method<&SkeletonGraphicExtension::DoFade>);
    r.RegFunction("DoColor", lua::Method<&SkeletonGraphicExtension::DoColor>);
}

}  // namespace Orv
