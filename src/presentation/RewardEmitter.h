#pragma once
// The reward fly-out: a burst of icon images from where a reward was earned that then fly into
// the counter collecting them, simulated at the fixed physics steps in the emitter's local UI
// space with plain explicit Euler steps. One particle is emitted per step; each bursts out for
// its life, then accelerates toward the collect target and arrives within one step's reach of
// it (or is placed on it when its planned collect time is over, arriving at the next step).
// Scripts hear the start (f3, the number that will fly), every arrival (f2) and each arrival of
// the first particle in flight (f1), each with the number in flight at the start of the step.
// An emitter made by Show ends once all have arrived: its object is destroyed and the name
// counter starts again at 0. A hand-placed emitter (edit mode) keeps its total in flight. Main
// thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace engine {
class Camera;
class GameObject;
class Sprite;
namespace ui {
class Image;
}
}  // namespace engine

class RewardParticle {
public:
    engine::Vector3 position{};
    engine::Vector3 endPosition{};
    engine::Vector3 explodedVectority{};
    engine::Vector3 explodedAcceleration{};
    float explodedAge = 0;
    float explodedLife = 0;
    bool isExplodedFinish = false;
    engine::Vector3 backVelocity{};
    engine::Vector3 backedAcceleration{};
    engine::Vector3 backedDistance{};
    float backedAge = 0;
    float backedLife = 0;
    bool isBackBegin = false;
    bool isFinish = false;
    std::shared_ptr<engine::ui::Image> rewardImage;

    void Reset() { *this = RewardParticle(); }
};

class RewardEmitter : public engine::Behaviour {
public:
    // A script function of one integer; it may throw (a script error), which ends the step.
    using Callback = std::function<void(int32_t)>;
    using CameraPtr = std::shared_ptr<engine::Camera>;
    using GameObjectPtr = std::shared_ptr<engine::GameObject>;

    std::string GetTypeName() const override { return "RewardEmitter"; }

    static int32_t _s_rewardEmitterId;
    int32_t _rewardId = 0;
    std::vector<std::shared_ptr<RewardParticle>> _particleList;
    std::deque<std::shared_ptr<RewardParticle>> _recycleList;

    CameraPtr uiCamera;
    CameraPtr worldCamera;
    GameObjectPtr rewardImg;
    int32_t particleCount = 0;
    int32_t m_particleTotalCount = 8;
    int32_t m_particleMinCount = 8;
    int32_t m_particleMaxCount = 8;
    float m_minStartAngle = 135;
    float m_maxStartAngle = 360;
    float m_minStartVelocity = 800;
    float m_maxStartVelocity = 1500;
    engine::Vector3 m_minStartAcceleration{0, 1000, 0};
    engine::Vector3 m_maxStartAcceleration{0, 1000, 0};
    float m_minLife = 150;
    float m_maxLife = 250;
    float m_minArriveVectority = 800;
    float m_maxArriveVectority = 1500;
    float m_minArriveAcceleration = 800;
    float m_maxArriveAcceleration = 1500;
    bool m_editMode = true;
    engine::Vector2 endPosition{};
    std::shared_ptr<engine::Sprite> m_itemSprite;
    Callback luaCallback1, luaCallback2, luaCallback3;
    std::shared_ptr<engine::ui::Image> m_img;
    engine::RandomGenerator m_rand;

    // Spawns the emitter from the template (through the pool), names it, puts it under the UI
    // root's low-priority layer keeping its local values and turns edit mode off; null without a
    // template, the UI root or its layer, or a RewardEmitter on the copy (std::invalid_argument).
    static std::shared_ptr<RewardEmitter> Spawn(const GameObjectPtr& tmpl);
    // A fly-out from a point of the world (through the world camera) or of the UI (through the
    // UI camera; the world camera is not used) into the end point's place on the screen. No
    // template, UI root, "2dUICanvas" or argument camera: std::invalid_argument, no emitter.
    static void Show(const GameObjectPtr& tmpl, const CameraPtr& world, const CameraPtr& ui, const engine::Vector3& start,
                     const engine::Vector3& end, const std::shared_ptr<engine::Sprite>& icon, Callback f1, Callback f2,
                     Callback f3);
    static void ShowFromUI(const GameObjectPtr& tmpl, const CameraPtr& world, const CameraPtr& ui,
                           const engine::Vector3& start, const engine::Vector3& end,
                           const std::shared_ptr<engine::Sprite>& icon, Callback f1, Callback f2, Callback f3);
    // Spawn, then the callback with the emitter (when given).
    static void Create(const GameObjectPtr& tmpl, const std::function<void(const std::shared_ptr<RewardEmitter>&)>& callback);

    // One physics step of dt seconds (FixedUpdate runs it with the fixed step).
    void Step(float dt);
    // t x a + (1 - t) x b, t from m_rand in [0, 1).
    float SampleNumber(float a, float b);
    // The collect start of a particle whose burst is over.
    void SampleBackedParam(RewardParticle& p);
    // Time to cover d from speed v under acceleration a: at constant speed when a is 0, at
    // once when both are 0.
    static float CollectTime(float a, float d, float v);

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    void Emit();
    void Arrive(size_t index, int32_t inFlight);
    void End();
    static void Launch(const GameObjectPtr& tmpl, const CameraPtr& startCamera, const CameraPtr& uiCam,
                       const engine::Vector3& start, const engine::Vector3& end, const std::shared_ptr<engine::Sprite>& icon,
                       Callback f1, Callback f2, Callback f3);
    // endPosition in the local space of m_img's rectangle through uiCamera; false without
    // either.
    bool CollectTarget(engine::Vector2& out) const;
};

namespace Orv {
// The emitter's component type with its tuning fields, and its static operations for scripts'
// reflection access (once).
void RegisterRewardEmitter();
}  // namespace Orv
