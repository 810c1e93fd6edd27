#pragma once
// The runtime's two skeleton components: `SkeletonGraphic` draws a skeleton in the UI,
// `SkeletonAnimation` in the scene. Each owns an animation state, made when the component
// wakes (Initialize) and dropped by Clear; a fresh state plays the component's starting
// animation on track 0.
//
// Both types are registered with the engine's component registry (with the fields content may
// set), so templates and scenes carry them and copies keep their settings.
#include <atomic>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "skeleton/AnimationState.h"

namespace engine {
class Material;
class SkeletonDataAsset;
}  // namespace engine

namespace skeleton {

class SkeletonComponent : public engine::Behaviour {
public:
    // The current state; null before the first Initialize and after Clear.
    const std::shared_ptr<skeleton::AnimationState>& AnimationState() const { return m_state; }
    bool IsValid() const { return m_state != nullptr; }
    // Drops the state (its handlers and tracks go with it).
    void Clear() { m_state.reset(); }
    // Makes a fresh state playing the starting animation; a valid component keeps its state
    // unless overwrite.
    void Initialize(bool overwrite);

    // The skeleton's data (animations, event definitions); read with skeleton::GetSkeletonData.
    std::shared_ptr<engine::SkeletonDataAsset> skeletonDataAsset;

    // Skeleton components in existence (templates included), so a search over a tree that
    // cannot hold one is skipped.
    static int LiveCount() { return s_live.load(std::memory_order_relaxed); }

    SkeletonComponent(const SkeletonComponent&) = delete;
    SkeletonComponent& operator=(const SkeletonComponent&) = delete;
    ~SkeletonComponent() override { s_live.fetch_sub(1, std::memory_order_relaxed); }

protected:
    SkeletonComponent() { s_live.fetch_add(1, std::memory_order_relaxed); }
    void Awake() override { Initialize(false); }
    // Plays the state's tracks on the game clock.
    void Update() override;
    virtual std::string StartingAnimation() const = 0;
    virtual bool StartingLoop() const = 0;

private:
    static inline std::atomic<int> s_live{0};
    std::shared_ptr<skeleton::AnimationState> m_state;
};

// The UI form.
class SkeletonGraphic : public SkeletonComponent {
public:
    std::string GetTypeName() const override;

    std::string startingAnimation;
    bool startingLoop = false;
    // The graphic's tint and material (null: the default UI material).
    engine::Color color = engine::Color::white();
    std::shared_ptr<engine::Material> material;

protected:
    std::string StartingAnimation() const override { return startingAnimation; }
    bool StartingLoop() const override { return startingLoop; }
};

// The scene form. Its animation name is what track 0 plays: setting a name starts it (looping
// with `loop`), setting "" clears the track.
class SkeletonAnimation : public SkeletonComponent {
public:
    std::string GetTypeName() const override;

    bool loop = false;
    // The skeleton's colour, which tints every attachment.
    engine::Color skeletonColor = engine::Color::white();
    const std::string& AnimationName() const { return m_animationName; }
    void SetAnimationName(const std::string& name);

protected:
    std::string StartingAnimation() const override { return m_animationName; }
    bool StartingLoop() const override { return loop; }

private:
    std::string m_animationName;
};

// Registers both component types (again, harmlessly); done by itself when the program starts.
void RegisterComponentTypes();

}  // namespace skeleton
