#include "SkeletonComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/assets/DataAssets.h"
#include "skeleton/SkeletonData.h"

namespace skeleton {

void SkeletonComponent::Initialize(bool overwrite) {
    if (IsValid() && !overwrite) return;
    m_state = std::make_shared<skeleton::AnimationState>();
    if (auto data = GetSkeletonData(skeletonDataAsset, true))
        m_state->SetDurationLookup([data](const std::string& name) -> std::optional<float> {
            if (auto animation = data->FindAnimation(name)) return animation->duration;
            return std::nullopt;
        });
    const std::string name = StartingAnimation();
    if (!name.empty()) m_state->SetAnimation(0, name, StartingLoop());
}

void SkeletonComponent::Update() {
    if (m_state) m_state->Update(engine::Time::deltaTime());
}

std::string SkeletonGraphic::GetTypeName() const { return "SkeletonGraphic"; }

std::string SkeletonAnimation::GetTypeName() const { return "SkeletonAnimation"; }

void SkeletonAnimation::SetAnimationName(const std::string& name) {
    if (name == m_animationName) return;
    m_animationName = name;
    // Before the wake only the name is kept: Initialize starts it.
    if (!AnimationState()) return;
    if (name.empty()) AnimationState()->ClearTrack(0);
    else AnimationState()->SetAnimation(0, name, loop);
}

void RegisterComponentTypes() {
    engine::ComponentRegistry::Register<SkeletonGraphic>("SkeletonGraphic")
        .Field("skeletonDataAsset", &SkeletonGraphic::skeletonDataAsset)
        .Field("startingAnimation", &SkeletonGraphic::startingAnimation)
        .Field("startingLoop", &SkeletonGraphic::startingLoop)
        .Field("color", &SkeletonGraphic::color)
        .Field("material", &SkeletonGraphic::material);
    // "loop" first: a copy sets the name (which may start the animation) with its loop flag.
    engine::ComponentRegistry::Register<SkeletonAnimation>("SkeletonAnimation")
        .Field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset)
        .Field("skeletonColor", &SkeletonAnimation::skeletonColor)
        .Field("loop", &SkeletonAnimation::loop)
        .Property<std::string>(
            "animationName", [](const SkeletonAnimation& a) { return a.AnimationName(); },
            [](SkeletonAnimation& a, const std::string& v) { a.SetAnimationName(v); });
}

namespace {
// This file holds the components' type information, so every program that uses them links it
// and gets them registered before main.
[[maybe_unused]] const bool kRegistered = (RegisterComponentTypes(), true);
}  // namespace

}  // namespace skeleton
