#pragma once
// Tells scripts when the device's network reachability changes (polled every 1.5 s of unscaled
// time) and when the application returns from a pause. A manager component on "Reachability"
// under "GameApplication".
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace Orv {

class Timer;

class Reachability : public engine::Behaviour {
public:
    // States as integers: 0 not reachable, 1 carrier data network, 2 local area network.
    ORV_CALLBACK_TYPE(DidStatusChange, "Orv.Reachability.DidStatusChange", void(int32_t lastState, int32_t curState));
    ORV_CALLBACK_TYPE(DidApplicationNotPause, "Orv.Reachability.DidApplicationNotPause", void());

    static constexpr float kPollSeconds = 1.5f;

    std::string GetTypeName() const override { return "Reachability"; }

    // The watcher, made (and started polling) on first use; main thread only.
    static std::shared_ptr<Reachability> Instance();

    // The reading at the moment of the call, not the last polled one.
    int32_t CurNetStatus() const;
    // The poll: reports a reading that differs from the last one seen.
    void CheckStatus(const std::shared_ptr<Timer>& timer);

    // Either may be null: the notice is then skipped (the polled state is still recorded).
    std::shared_ptr<DidStatusChange> DidStatusChangeCallback;
    std::shared_ptr<DidApplicationNotPause> DidApplicationNotPauseCallback;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    static std::shared_ptr<Reachability> s_instance;

    int32_t m_curNetStatus = 0;
    std::shared_ptr<Timer> m_timer;
};

}  // namespace Orv
