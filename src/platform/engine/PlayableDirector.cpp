/*
 * Keeps a playback clock that moves only while the state is Playing and returns to zero on Stop.
 * Update adds each frame's delta time and calls Stop once the clock reaches the asset's duration.
 * Separately, a list of weak key and value pairs answers binding lookups.
 */
#include "PlayableDirector.h"

#include <algorithm>

#include "Time.h"
#include "assets/ComponentRegistry.h"
#include "assets/DataAssets.h"

namespace engine {

double PlayableDirector::duration() const { return playableAsset ? playableAsset->duration() : 0; }

void PlayableDirector::Play() { m_state = PlayState::Playing; }

void PlayableDirector::Pause() {
    // Pausing a stopped director does nothing; otherwise Resume could start one that was never
    // playing.
    if (m_state == PlayState::Playing) m_state = PlayState::Paused;
}

void PlayableDirector::Resume() {
    if (m_state == PlayState::Paused) m_state = PlayState::Playing;
}

void PlayableDirector::Stop() {
    m_state = PlayState::Stopped;
    time = 0;
}

void PlayableDirector::Update() {
    if (m_state != PlayState::Playing) return;
    time += Time::deltaTime();
    // With duration 2, a step from 1.99 to 2.01 ends at time 0, not 2. Without an asset the
    // duration is 0, so the first playing update stops it.
    if (time >= duration()) Stop();
}

void PlayableDirector::SetGenericBinding(const std::shared_ptr<Object>& key, const std::shared_ptr<Object>& value) {
    if (!key) return;
    // Entries of keys that are gone go with the next change.
    m_bindings.erase(std::remove_if(m_bindings.begin(), m_bindings.end(),
                                    [&](const auto& b) {
                                        auto k = b.first.lock();
                                        return !k || k == key;
                                    }),
                     m_bindings.end());
    // The old entry is already gone, so a key has at most one binding.
    if (value) m_bindings.emplace_back(key, value);
}

std::shared_ptr<Object> PlayableDirector::GetGenericBinding(const std::shared_ptr<Object>& key) const {
    for (const auto& b : m_bindings)
        if (b.first.lock() == key) return b.second.lock();
    return nullptr;
}

namespace {
[[maybe_unused]] const bool kRegistered = [] {
    ComponentRegistry::Register<PlayableDirector>("PlayableDirector")
        .Field("playableAsset", &PlayableDirector::playableAsset);
    return true;
}();
}  // namespace

}  // namespace engine
