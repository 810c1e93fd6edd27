#pragma once
// The timeline director: plays a playable asset on the game clock. Play starts (from the time
// it holds, 0 after a stop), Pause holds the time, Resume goes on from it, Stop ends and rewinds;
// reaching the asset's duration stops it. Generic bindings tie a key object (a track) to the
// object it animates. Nothing is animated headless. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Component.h"

namespace engine {

class PlayableAsset;

class PlayableDirector : public Behaviour {
public:
    enum class PlayState { Stopped = 0, Playing = 1, Paused = 2 };

    std::string GetTypeName() const override { return "PlayableDirector"; }

    std::shared_ptr<PlayableAsset> playableAsset;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    PlayState state() const { return m_state; }
    double time = 0;
    // The asset's duration; 0 without an asset.
    double duration() const;

    // A later binding of the same key replaces the earlier one; a null value unbinds.
    void SetGenericBinding(const std::shared_ptr<Object>& key, const std::shared_ptr<Object>& value);
    std::shared_ptr<Object> GetGenericBinding(const std::shared_ptr<Object>& key) const;
    int bindingCount() const { return static_cast<int>(m_bindings.size()); }

protected:
    void Update() override;

private:
    PlayState m_state = PlayState::Stopped;
    // Both sides weakly: a bound object is often the director's own object or one holding it.
    std::vector<std::pair<std::weak_ptr<Object>, std::weak_ptr<Object>>> m_bindings;
};

}  // namespace engine
