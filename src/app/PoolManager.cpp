#include "PoolManager.h"

#include "app/Manager.h"
#include "engine/assets/ObjectTemplate.h"

namespace Orv {

std::shared_ptr<PoolManager> PoolManager::m_s_instance;

std::shared_ptr<PoolManager> PoolManager::Instance() { return ManagerInstance(m_s_instance, "PoolManager"); }

void PoolManager::Awake() { m_s_instance = std::static_pointer_cast<PoolManager>(shared_from_this()); }

// Until pooling arrives every spawn is a fresh copy and no release is taken back.
std::shared_ptr<engine::GameObject> PoolManager::SpawnObject(const std::shared_ptr<engine::GameObject>& tmpl) {
    if (!engine::IsAlive(tmpl)) return nullptr;
    return engine::Instantiate(tmpl);
}

bool PoolManager::Release(const std::shared_ptr<engine::GameObject>&, float) { return false; }

bool PoolManager::ReleaseImmediate(const std::shared_ptr<engine::GameObject>&) { return false; }

}  // namespace Orv
