/*
 * Launches an emitter and runs its particles from burst to arrival. Launch checks its inputs,
 * spawns a copy of the template and fills in target, count and callbacks; from then on FixedUpdate
 * drives everything through Step. Each step emits at most one particle, ages the list, then moves
 * it, and this order decides which numbers the callbacks receive. A particle first follows its
 * burst values, then the return values sampled once when the burst ends. Arrived particles go to a
 * recycle list that Emit draws from first.
 */
#include "RewardEmitter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "assets/AssetsUtils.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "widgets/UIRoot2d.h"

int32_t RewardEmitter::_s_rewardEmitterId = 0;

namespace {

constexpr double kDegToRad = 0.017453292519943295;

float Length(const engine::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void RewardEmitter::Awake() {
    m_img = GetComponent<engine::ui::Image>();
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // The low 32 bits of the clock count are the seed, so emitters woken at the same tick draw the
    // same sequence.
    m_rand.Seed(static_cast<uint32_t>(static_cast<uint64_t>(ticks) & 0xffffffffu));
}

std::shared_ptr<RewardEmitter> RewardEmitter::Spawn(const GameObjectPtr& tmpl) {
    if (!engine::IsAlive(tmpl)) throw std::invalid_argument("RewardEmitter: no emitter template");
    auto root = Orv::UIRoot2d::GetInstance();
    if (!root || !engine::IsAlive(root->lowPriorityLayer))
        throw std::invalid_argument("RewardEmitter: no UI root with a low-priority layer");
    auto go = Orv::AssetsUtils::NewGameObject(tmpl, true);
    auto emitter = go ? go->GetComponent<RewardEmitter>() : nullptr;
    if (!emitter) {
        // The copy already exists at this point, so it is destroyed before the throw and no stray
        // object stays behind.
        if (go) engine::Object::Destroy(go);
        throw std::invalid_argument("RewardEmitter: the template \"" + tmpl->GetName() + "\" has no RewardEmitter");
    }
    go->SetName("RewardEmit_" + std::to_string(_s_rewardEmitterId));
    // With edit mode off, Step counts the particles ever emitted and can reach End.
    emitter->m_editMode = false;
    go->transform()->SetParent(root->lowPriorityLayer->transform(), false);
    ++_s_rewardEmitterId;
    return emitter;
}

void RewardEmitter::Create(const GameObjectPtr& tmpl,
                           const std::function<void(const std::shared_ptr<RewardEmitter>&)>& callback) {
    auto emitter = Spawn(tmpl);
    if (callback) callback(emitter);
}

float RewardEmitter::SampleNumber(float a, float b) {
    const auto t = static_cast<float>(m_rand.NextDouble());
    // The two bounds may come in either order. With a = 800, b = 1500 and t = 0.25 the result is
    // 200 + 1125 = 1325.
    return t * a + (1 - t) * b;
}

float RewardEmitter::CollectTime(float a, float d, float v) {
    // The positive root of d = v t + a t² / 2. With a = 1000, d = 1000 and v = 500 it is (1500 -
    // 500) / 1000 = 1 second. Dividing by a is why zero acceleration takes the other branch.
    if (a > 0) return (std::sqrt(2 * a * d + v * v) - v) / a;
    return v > 0 ? d / v : 0.0f;
}

void RewardEmitter::FixedUpdate() { Step(engine::Time::fixedDeltaTime()); }

void RewardEmitter::Emit() {
    std::shared_ptr<RewardParticle> p;
    // Particles in the recycle list were reset when they arrived, so they start from the same
    // state as a new one.
    if (!_recycleList.empty()) {
        p = _recycleList.front();
        _recycleList.pop_front();
    } else {
        p = std::make_shared<RewardParticle>();
    }
    const double t = m_rand.NextDouble();
    // Blended in degrees and converted to radians: 135 and 360 with t = 0.6 give 81 + 144 = 225
    // degrees. The single speed below scales both components, so a speed of 1000 gives about
    // (-707, -707).
    const double angle = t * (m_minStartAngle * kDegToRad) + (1 - t) * (m_maxStartAngle * kDegToRad);
    const float s = SampleNumber(m_minStartVelocity, m_maxStartVelocity);
    p->explodedVectority = {static_cast<float>(std::cos(angle)) * s, static_cast<float>(std::sin(angle)) * s, 0};
    p->explodedAcceleration = {engine::Random::Range(m_minStartAcceleration.x, m_maxStartAcceleration.x),
                               engine::Random::Range(m_minStartAcceleration.y, m_maxStartAcceleration.y),
                               engine::Random::Range(m_minStartAcceleration.z, m_maxStartAcceleration.z)};
    // The life bounds are in milliseconds while ages add up in seconds, so 200 becomes 0.2.
    p->explodedLife = SampleNumber(m_minLife, m_maxLife) / 1000;
    // Without an image the particle still flies and arrives on its tracked position, so the counts
    // and callbacks stay complete.
    if (auto image = Orv::AssetsUtils::NewGameObject(rewardImg, true)) {
        p->rewardImage = image->GetComponent<engine::ui::Image>();
        if (p->rewardImage) p->rewardImage->SetSprite(m_itemSprite);
        image->transform()->SetParent(transform(), false);
    }
    _particleList.push_back(p);
    ++_rewardId;
    // Counts emissions and does not drop on arrival, unlike the size of the list; the end
    // condition in Step depends on that difference.
    ++particleCount;
}

void RewardEmitter::Arrive(size_t index, int32_t inFlight) {
    // A copy of the shared pointer, because the erase below would otherwise release the particle
    // before it is recycled.
    auto p = _particleList[index];
    if (p->rewardImage && engine::IsAlive(p->rewardImage->gameObject()))
        engine::Object::Destroy(p->rewardImage->gameObject());
    _particleList.erase(_particleList.begin() + static_cast<std::ptrdiff_t>(index));
    if (static_cast<int32_t>(_recycleList.size()) < m_particleMaxCount) {
        // Also drops the reference to the image, so a waiting particle does not hold on to it.
        p->Reset();
        _recycleList.push_back(p);
    }
    // The callbacks may throw, so they run after the lists are already consistent. Emission
    // appends and removal keeps the order, so index 0 is the oldest particle in flight.
    if (index == 0 && luaCallback1) luaCallback1(inFlight);
    if (luaCallback2) luaCallback2(inFlight);
}

void RewardEmitter::Step(float dt) {
    // Emit.
    const int32_t count = m_editMode ? static_cast<int32_t>(_particleList.size()) : particleCount;
    if (count < m_particleTotalCount) Emit();

    // Age. A removal leaves the index where it is, so the particle moving up is not skipped.
    const auto inFlight = static_cast<int32_t>(_particleList.size());
    for (size_t i = 0; i < _particleList.size();) {
        RewardParticle& p = *_particleList[i];
        if (!p.isExplodedFinish) {
            p.explodedAge += dt;
            if (p.explodedAge >= p.explodedLife) {
                p.isExplodedFinish = true;
                // The return values are set before the move below, so the particle already heads
                // for the target in this same step.
                SampleBackedParam(p);
            }
            ++i;
            continue;
        }
        engine::Vector3 at = p.position;
        if (p.rewardImage && engine::IsAlive(p.rewardImage)) at = p.rewardImage->transform()->localPosition();
        const float d = Length({at.x - p.endPosition.x, at.y - p.endPosition.y, at.z - p.endPosition.z});
        // The reach is the length of the acceleration times dt: 1000 at a step of 0.02 gives 20
        // units. With zero acceleration the distance test cannot pass, and the particle arrives
        // through isFinish.
        if (p.isFinish || d < Length(p.backedAcceleration) * dt) {
            Arrive(i, inFlight);
            continue;
        }
        p.backedAge += dt;
        if (p.backedAge >= p.backedLife) {
            p.isFinish = true;
            if (p.rewardImage && engine::IsAlive(p.rewardImage)) p.rewardImage->transform()->SetLocalPosition(p.endPosition);
        }
        ++i;
    }

    // Move.
    for (const auto& particle : _particleList) {
        RewardParticle& p = *particle;
        // A finished particle has been placed on its target, and moving it again would pull it
        // off.
        if (p.isFinish) continue;
        // A reference, so the new velocity is stored in whichever phase is active.
        engine::Vector3& v = p.isExplodedFinish ? p.backVelocity : p.explodedVectority;
        const engine::Vector3& a = p.isExplodedFinish ? p.backedAcceleration : p.explodedAcceleration;
        // The position uses the velocity from before this step: at 800 with acceleration 1000 and
        // dt 0.02 it moves 16 units, then the velocity becomes 820. Swapping the two lines would
        // change the paths.
        p.position = {p.position.x + v.x * dt, p.position.y + v.y * dt, p.position.z + v.z * dt};
        v = {v.x + a.x * dt, v.y + a.y * dt, v.z + a.z * dt};
        if (p.rewardImage && engine::IsAlive(p.rewardImage)) p.rewardImage->transform()->SetLocalPosition(p.position);
    }

    // Emission stops exactly at the total, so equality is enough. A total of 0 ends on the first
    // step without any arrival.
    if (!m_editMode && particleCount == m_particleTotalCount && _particleList.empty()) End();
}

void RewardEmitter::End() {
    _s_rewardEmitterId = 0;
    _rewardId = 0;
    _particleList.clear();
    particleCount = 0;
    m_particleTotalCount = 8;
    // Releases the script functions together with whatever they captured.
    luaCallback1 = luaCallback2 = luaCallback3 = nullptr;
    if (auto go = gameObject()) engine::Object::Destroy(go);
}

void RewardEmitter::SampleBackedParam(RewardParticle& p) {
    engine::Vector2 target;
    if (!CollectTarget(target)) return;  // zero parameters: placed on the origin, gone next step
    p.endPosition = {target.x, target.y, 0};
    engine::Vector3 at = p.position;
    if (p.rewardImage && engine::IsAlive(p.rewardImage)) at = p.rewardImage->transform()->localPosition();
    p.backedDistance = {target.x - at.x, target.y - at.y, 0};
    const float dist = Length(p.backedDistance);
    // A particle already on the target gets a zero direction instead of a division by zero; its
    // collect time is then 0 and it finishes on the next step. Otherwise a distance of (300, 400)
    // has length 500 and direction (0.6, 0.8), so an acceleration of 1000 becomes (600, 800).
    const engine::Vector3 dir = dist > 0 ? engine::Vector3{p.backedDistance.x / dist, p.backedDistance.y / dist, 0}
                                         : engine::Vector3{0, 0, 0};
    const float a = SampleNumber(m_minArriveAcceleration, m_maxArriveAcceleration);
    const float v = SampleNumber(m_minArriveVectority, m_maxArriveVectority);
    p.backedAcceleration = dir * a;
    p.backVelocity = dir * v;
    p.backedLife = CollectTime(Length(p.backedAcceleration), dist, Length(p.backVelocity));
}

bool RewardEmitter::CollectTarget(engine::Vector2& out) const {
    if (!engine::IsAlive(m_img) || !engine::IsAlive(uiCamera)) return false;
    // m_img sits on the emitter's own object, the parent of the particle images, so the result is
    // in the same local space as their positions.
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_img->rectTransform(), endPosition,
                                                                           uiCamera, out);
}

void RewardEmitter::Launch(const GameObjectPtr& tmpl, const CameraPtr& startCamera, const CameraPtr& uiCam,
                           const engine::Vector3& start, const engine::Vector3& end,
                           const std::shared_ptr<engine::Sprite>& icon, Callback f1, Callback f2, Callback f3) {
    // Everything that is needed is checked first, so a refusal leaves no emitter behind.
    if (!engine::IsAlive(tmpl)) throw std::invalid_argument("RewardEmitter: no emitter template");
    auto root = Orv::UIRoot2d::GetInstance();
    if (!root || !engine::IsAlive(root->lowPriorityLayer))
        throw std::invalid_argument("RewardEmitter: no UI root with a low-priority layer");
    auto canvasObject = engine::GameObject::Find("2dUICanvas");
    auto canvasRect = canvasObject ? std::dynamic_pointer_cast<engine::RectTransform>(canvasObject->transform()) : nullptr;
    if (!canvasRect) throw std::invalid_argument("RewardEmitter: no UI object \"2dUICanvas\"");
    if (!engine::IsAlive(startCamera) || !engine::IsAlive(uiCam)) throw std::invalid_argument("RewardEmitter: no camera");

    auto emitter = Spawn(tmpl);
    // Projected with the emitter's own uiCamera, the one CollectTarget later uses to turn the
    // screen point back into a local one.
    emitter->endPosition = engine::RectTransformUtility::WorldToScreenPoint(emitter->uiCamera, end);
    emitter->m_itemSprite = icon;
    emitter->m_particleTotalCount = std::max(0, engine::Random::Range(emitter->m_particleMinCount, emitter->m_particleMaxCount));
    const engine::Vector2 screenStart = engine::RectTransformUtility::WorldToScreenPoint(startCamera, start);
    engine::Vector2 local{0, 0};
    // If the conversion fails, the emitter keeps the local position it was spawned with.
    if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, screenStart, uiCam, local))
        emitter->transform()->SetLocalPosition({local.x, local.y, 0});
    emitter->luaCallback1 = std::move(f1);
    emitter->luaCallback2 = std::move(f2);
    emitter->luaCallback3 = std::move(f3);
    emitter->transform()->SetAsFirstSibling();
    // Comes last, when the emitter is fully set up, and goes through the member because f3 has
    // been moved from.
    if (emitter->luaCallback3) emitter->luaCallback3(emitter->m_particleTotalCount);
}

void RewardEmitter::Show(const GameObjectPtr& tmpl, const CameraPtr& world, const CameraPtr& ui,
                         const engine::Vector3& start, const engine::Vector3& end,
                         const std::shared_ptr<engine::Sprite>& icon, Callback f1, Callback f2, Callback f3) {
    Launch(tmpl, world, ui, start, end, icon, std::move(f1), std::move(f2), std::move(f3));
}

// The world camera is ignored, so it may be null; ui projects the start point as well.
void RewardEmitter::ShowFromUI(const GameObjectPtr& tmpl, const CameraPtr&, const CameraPtr& ui,
                               const engine::Vector3& start, const engine::Vector3& end,
                               const std::shared_ptr<engine::Sprite>& icon, Callback f1, Callback f2, Callback f3) {
    Launch(tmpl, ui, ui, start, end, icon, std::move(f1), std::move(f2), std::move(f3));
}
