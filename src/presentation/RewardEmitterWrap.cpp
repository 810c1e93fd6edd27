// The fly-out's static operations as scripts reach them: by name, through the bridge's
// reflection access (no class table holds the emitter).
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Sprite.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "presentation/RewardEmitter.h"
#include "scripting/Reflection.h"

namespace {

using GameObjectPtr = std::shared_ptr<engine::GameObject>;

// A script function as an emitter callback: called protected; its error is raised in the step.
RewardEmitter::Callback ScriptCallback(const lua::FunctionRef& f) {
    // An unset script function becomes a null callback, so the emitter receives no callback at all
    // instead of a wrapper around an empty reference.
    if (!f) return nullptr;
    // The lambda keeps its own copy of the function reference, because the parameter it came from
    // is gone once the Show call has returned. It is mutable so that the call can be made on that
    // copy, which would otherwise be const.
    return [fn = f](int32_t n) mutable { fn.Call<void>(n); };
}

// The emitter operation is a template argument, so Show and ShowFromUI share this body while each
// instantiation is still a separate plain function whose address the binding can take.
template <auto Op>
void ShowBy(const GameObjectPtr& tmpl, const std::shared_ptr<engine::Camera>& world, const std::shared_ptr<engine::Camera>& ui,
            const engine::Vector3& start, const engine::Vector3& end, const std::shared_ptr<engine::Sprite>& icon,
            lua::FunctionRef f1, lua::FunctionRef f2, lua::FunctionRef f3) {
    Op(tmpl, world, ui, start, end, icon, ScriptCallback(f1), ScriptCallback(f2), ScriptCallback(f3));
}

// The same with the cameras as opaque values (as the UI root hands its camera out).
template <auto Op>
void ShowByOpaque(const GameObjectPtr& tmpl, lua::Opaque<engine::Camera> world, lua::Opaque<engine::Camera> ui,
                  const engine::Vector3& start, const engine::Vector3& end, const std::shared_ptr<engine::Sprite>& icon,
                  lua::FunctionRef f1, lua::FunctionRef f2, lua::FunctionRef f3) {
    // Unwraps both cameras and forwards to the shared-pointer form, so the callbacks are converted
    // in one place only.
    ShowBy<Op>(tmpl, world.ptr, ui.ptr, start, end, icon, std::move(f1), std::move(f2), std::move(f3));
}

void Create(const GameObjectPtr& tmpl, lua::FunctionRef callback) {
    RewardEmitter::Create(tmpl, [&](const std::shared_ptr<RewardEmitter>& e) {
        // The emitter goes to the script as an opaque value, since there is no class table to
        // present it with. Without a callback the script gets no handle from this call.
        if (callback) callback.Call<void>(lua::Opaque<RewardEmitter>{e});
    });
}

}  // namespace

namespace Orv {

void RegisterRewardEmitter() {
    // The initialiser of a local static runs once, on the first call, so later calls register
    // nothing again. The returned true only gives the static a value.
    static const bool registered = [] {
        using engine::ComponentRegistry;
        // The strings are the names the registry knows the type and its fields by. They are
        // independent of the C++ members, so renaming a member does not rename its field.
        ComponentRegistry::Register<RewardEmitter>("RewardEmitter")
            .Field("uiCamera", &RewardEmitter::uiCamera)
            .Field("worldCamera", &RewardEmitter::worldCamera)
            .Field("rewardImg", &RewardEmitter::rewardImg)
            .Field("m_particleTotalCount", &RewardEmitter::m_particleTotalCount)
            .Field("m_particleMinCount", &RewardEmitter::m_particleMinCount)
            .Field("m_particleMaxCount", &RewardEmitter::m_particleMaxCount)
            .Field("m_minStartAngle", &RewardEmitter::m_minStartAngle)
            .Field("m_maxStartAngle", &RewardEmitter::m_maxStartAngle)
            .Field("m_minStartVelocity", &RewardEmitter::m_minStartVelocity)
            .Field("m_maxStartVelocity", &RewardEmitter::m_maxStartVelocity)
            .Field("m_minStartAcceleration", &RewardEmitter::m_minStartAcceleration)
            .Field("m_maxStartAcceleration", &RewardEmitter::m_maxStartAcceleration)
            .Field("m_minLife", &RewardEmitter::m_minLife)
            .Field("m_maxLife", &RewardEmitter::m_maxLife)
            .Field("m_minArriveVectority", &RewardEmitter::m_minArriveVectority)
            .Field("m_maxArriveVectority", &RewardEmitter::m_maxArriveVectority)
            .Field("m_minArriveAcceleration", &RewardEmitter::m_minArriveAcceleration)
            .Field("m_maxArriveAcceleration", &RewardEmitter::m_maxArriveAcceleration)
            .Field("m_editMode", &RewardEmitter::m_editMode)
            .Field("m_itemSprite", &RewardEmitter::m_itemSprite);
        Reflection::RegisterStatic("RewardEmitter", "Create", lua::Function<&Create>.fn);
        // Two signatures share one script name: both cameras as shared pointers, or both as opaque
        // values. Neither form declares a mix of the two.
        Reflection::RegisterStatic("RewardEmitter", "Show", lua::Overloads<&ShowBy<&RewardEmitter::Show>, &ShowByOpaque<&RewardEmitter::Show>>.fn);
        Reflection::RegisterStatic("RewardEmitter", "ShowFromUI", lua::Overloads<&ShowBy<&RewardEmitter::ShowFromUI>, &ShowByOpaque<&RewardEmitter::ShowFromUI>>.fn);
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
