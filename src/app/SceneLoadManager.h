#pragma once
// Switches the engine's scene for scripts: the named scene loads in the background, replacing
// the current one, while a progress callback receives values rising to 0.5 and an end callback
// says the switch is over. A manager component on "SceneLoadManager" under "GameApplication",
// which survives the switch. Main thread only.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "scripting/PlatformCallbackTypes.h"

class SceneLoadManager : public engine::Behaviour {
public:
    using ProcessCallback = Std::Action_float;
    using EndCallBack = Std::Action0;

    std::string GetTypeName() const override { return "SceneLoadManager"; }

    static std::shared_ptr<SceneLoadManager> Instance();

    // Stops the switch still running (its callbacks are not called any more; a scene load the
    // engine already started goes on) and starts a new one. Either callback may be null.
    void LoadAsyncScene(const std::string& strSceneName, std::shared_ptr<ProcessCallback> processCallback,
                        std::shared_ptr<EndCallBack> endCallBack);
    // The switch routine, not yet run. Each wait ends at the end of the frame:
    //   the requested scene already active: end callback, wait, done (no load, no progress);
    //   else the engine's load by name (a name it cannot load ends the routine, no callback);
    //   while not done: progress(engine progress x 0.5), wait;
    //   progress(0.5), wait; end callback, wait, done.
    engine::Coroutine LoadScene(std::string strSceneName, std::shared_ptr<ProcessCallback> processCallback,
                                std::shared_ptr<EndCallBack> endCallBack);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static std::shared_ptr<SceneLoadManager> s_instance;
    std::shared_ptr<engine::RoutineHandle> m_switch;
};
