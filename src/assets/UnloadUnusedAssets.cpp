/*
 * Ties a timer to the component's life; the callback is static, so the timer needs no pointer back
 * to the component.
 */
#include "UnloadUnusedAssets.h"

#include "engine/assets/Resources.h"

namespace Orv {

void UnloadUnusedAssets::Awake() {
    timer = std::make_shared<Timer>(&UnloadUnusedAssets::OnTimer, interval, -1, true);
    timer->Start();
}

void UnloadUnusedAssets::OnDestroy() {
    if (timer) timer->Stop();
}

void UnloadUnusedAssets::OnTimer(const std::shared_ptr<Timer>&) {
    engine::Resources::UnloadUnusedAssets();
    engine::GC::Collect();
}

}  // namespace Orv
