#pragma once
// The script host: a manager component that owns the script runtime. The runtime itself comes
// with the script bridge; until then the host only keeps its lifecycle.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace Orv {

class LuaEngine : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LuaEngine"; }

    static std::shared_ptr<LuaEngine> Instance();
    // Starts the runtime and runs the entry script.
    void Init();
    // Before a restart: destroys the host's object and forgets the instance.
    static void PurgeInstance();
    // Calls a script global when the runtime is open; otherwise nothing happens.
    void CallFunction(const std::string& funcName, const std::vector<std::any>& args);
    bool IsStarted() const { return m_started; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static std::shared_ptr<LuaEngine> s_instance;
    bool m_started = false;
};

}  // namespace Orv
