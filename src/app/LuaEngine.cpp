#include "LuaEngine.h"

#include "Manager.h"
#include "engine/GameObject.h"

namespace Orv {

std::shared_ptr<LuaEngine> LuaEngine::s_instance;

std::shared_ptr<LuaEngine> LuaEngine::Instance() { return ManagerInstance(s_instance, "LuaEngine"); }

void LuaEngine::Awake() { s_instance = std::static_pointer_cast<LuaEngine>(shared_from_this()); }

void LuaEngine::Init() { m_started = true; }

void LuaEngine::PurgeInstance() {
    if (engine::IsAlive(s_instance)) engine::Object::Destroy(s_instance->gameObject());
    s_instance.reset();
}

void LuaEngine::CallFunction(const std::string&, const std::vector<std::any>&) {}

void LuaEngine::OnDestroy() {
    m_started = false;
    if (s_instance.get() == this) s_instance.reset();
}

}  // namespace Orv
