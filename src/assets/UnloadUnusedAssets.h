#pragma once
// The periodic sweep beside the asset facade: every `interval` seconds of unscaled time (also
// while the game's time scale is 0) it asks the engine to unload every asset nothing holds any
// more, without waiting for that operation, and forces a full collection. The sweep starts when
// the component wakes and stops when it is destroyed. Main thread only.
#include <memory>
#include <string>

#include "app/Timer.h"
#include "engine/Component.h"

namespace Orv {

class UnloadUnusedAssets : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UnloadUnusedAssets"; }

    float interval = 120.0f;
    std::shared_ptr<Timer> timer;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void OnTimer(const std::shared_ptr<Timer>& timer);
};

}  // namespace Orv
