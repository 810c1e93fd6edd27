/*
 * Hands out copies of template objects and takes them back for reuse, keeping two records by
 * instance id: copies in use and idle copies. Spawning finds or warms the template's pool, takes a
 * copy from it and enters the copy in the in-use record; releasing sends it back through the pool
 * and into the idle record. A repeating timer then destroys copies that have been idle too long.
 * Messages and object creation can call back into the manager, so lookups are repeated after them
 * rather than kept.
 */
#include "PoolManager.h"

#include <algorithm>
#include <utility>

#include "app/Manager.h"
#include "app/Timer.h"
#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/assets/ObjectTemplate.h"
#include "presentation/SpineExtension.h"
#include "skeleton/SkeletonComponents.h"

namespace Orv {

using engine::GameObject;

namespace {
constexpr const char* kSpawned = "OnSpawned";
constexpr const char* kDespawned = "OnDespawned";
}  // namespace

std::shared_ptr<PoolManager> PoolManager::m_s_instance;

std::shared_ptr<PoolManager> PoolManager::Instance() { return ManagerInstance(m_s_instance, "PoolManager"); }

double PoolManager::Now() { return engine::Time::realtimeSinceStartup(); }

void PoolManager::Start() {
    // The timer holds the manager weakly: its beat owns it, and the manager owns the timer.
    std::weak_ptr<PoolManager> weak = std::static_pointer_cast<PoolManager>(shared_from_this());
    checkTimer = std::make_shared<Timer>(
        [weak](const std::shared_ptr<Timer>& timer) {
            if (auto self = weak.lock(); engine::IsAlive(self)) self->DestroyExpired(timer);
        },
        checkInterval, -1, true);
    checkTimer->Start();
}

void PoolManager::OnDestroy() {
    // A running timer is owned by its beat, so dropping the pointers here would not end it; each
    // has to be stopped first.
    if (checkTimer) checkTimer->Stop();
    for (auto& timer : timers) timer->Stop();
    timers.clear();
}

float PoolManager::CheckPeriod() const { return checkTimer ? checkTimer->Duration() : 0.0f; }

// ---- template pools -------------------------------------------------------------------

PoolManager::TemplatePool* PoolManager::FindTemplatePool(const GameObject* tmpl) {
    auto it = m_templateIndex.find(tmpl);
    // Points into the vector, so it holds only until a pool is added or forgotten; SpawnObject
    // looks it up again after WarmPool.
    return it == m_templateIndex.end() ? nullptr : &m_templatePools[it->second];
}

void PoolManager::ForgetTemplatePool(const GameObject* tmpl) {
    auto it = m_templateIndex.find(tmpl);
    if (it == m_templateIndex.end()) return;
    m_templatePools.erase(m_templatePools.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts the later entries down, so the index is rebuilt: with pools A, B, C at 0, 1,
    // 2, forgetting B leaves C at 1 where the old index said 2.
    m_templateIndex.clear();
    for (std::size_t i = 0; i < m_templatePools.size(); ++i) m_templateIndex[m_templatePools[i].tmpl.get()] = i;
}

std::shared_ptr<PoolManager::Pool> PoolManager::PoolOf(const std::shared_ptr<GameObject>& tmpl) const {
    auto it = m_templateIndex.find(tmpl.get());
    return it == m_templateIndex.end() ? nullptr : m_templatePools[it->second].pool;
}

bool PoolManager::IsInUse(const std::shared_ptr<GameObject>& copy) const {
    return copy && m_instanceLookup.count(copy->GetInstanceID()) != 0;
}

bool PoolManager::IsIdle(const std::shared_ptr<GameObject>& copy) const {
    return copy && m_dateTimeLookup.count(copy->GetInstanceID()) != 0;
}

void PoolManager::WarmPool(const std::shared_ptr<GameObject>& tmpl, int32_t size) {
    // One pool per template: a second call changes nothing, even with a larger size, and this
    // already holds while the first call is still warming.
    if (!engine::IsAlive(tmpl) || FindTemplatePool(tmpl.get())) return;
    std::weak_ptr<PoolManager> weak = std::static_pointer_cast<PoolManager>(shared_from_this());
    // A copy waits deactivated under the manager's object, where the template stood in the world.
    auto factory = [weak, tmpl]() -> std::shared_ptr<GameObject> {
        auto copy = engine::Instantiate(tmpl);
        if (!copy) return nullptr;
        copy->SetActive(false);
        if (auto self = weak.lock()) copy->transform()->SetParent(self->transform(), true);
        return copy;
    };
    // Entered before it is warmed: the copies' wake may already ask for this pool.
    m_templatePools.push_back({tmpl, nullptr});
    m_templateIndex[tmpl.get()] = m_templatePools.size() - 1;
    auto pool = std::make_shared<Pool>(std::move(factory), size);
    // Looked up again because warming may have added or cleared pools and moved the entry; if it
    // is gone, the new pool is dropped.
    if (auto* entry = FindTemplatePool(tmpl.get())) entry->pool = std::move(pool);
    dirty = true;
}

std::shared_ptr<GameObject> PoolManager::WarmPool(const std::string& path, int32_t size) {
    auto tmpl = AssetsUtils::Load(path);
    if (!engine::IsAlive(tmpl)) return nullptr;
    WarmPool(tmpl, size);
    return tmpl;
}

int32_t PoolManager::WarmPoolAsync(const std::string& path, int32_t size, const std::shared_ptr<Callback>& callback) {
    std::weak_ptr<PoolManager> weak = std::static_pointer_cast<PoolManager>(shared_from_this());
    auto done = AssetBundleLoader::LoadAssetAysncFinished::FromFunction(
        [weak, size, callback](std::shared_ptr<engine::Object> asset) {
            auto tmpl = std::dynamic_pointer_cast<GameObject>(asset);
            auto self = weak.lock();
            // An asset that is not a GameObject casts to null and ends here too, as does a load
            // that finishes after the manager was destroyed; the callback is then not called.
            if (!engine::IsAlive(tmpl) || !engine::IsAlive(self)) return;
            self->WarmPool(tmpl, size);
            if (callback) callback->Invoke(tmpl);
        });
    return AssetsUtils::LoadAsync(path, std::move(done), false);
}

// ---- spawning -------------------------------------------------------------------------

void PoolManager::DropDestroyedCopies() {
    for (auto it = m_instanceLookup.begin(); it != m_instanceLookup.end();) {
        // A copy being released is left to ReleaseImmediate, which still needs the record after
        // its message returns.
        if (engine::IsAlive(it->second.copy) || it->second.releasing) {
            ++it;
            continue;
        }
        auto& pool = *it->second.pool;
        pool.ReleaseItem(it->second.copy);
        auto& slots = pool.GetObjPoolContainerList();
        std::erase_if(slots, [&](const auto& slot) { return slot && slot->Item() == it->second.copy; });
        it = m_instanceLookup.erase(it);
        dirty = true;
    }
}

std::shared_ptr<GameObject> PoolManager::SpawnObject(const std::shared_ptr<GameObject>& tmpl) {
    if (!engine::IsAlive(tmpl)) return nullptr;
    DropDestroyedCopies();
    if (!FindTemplatePool(tmpl.get())) WarmPool(tmpl, 1);
    auto* entry = FindTemplatePool(tmpl.get());
    // A null pool means the template is being warmed further up the call stack, so a spawn asked
    // for by a waking copy gets null.
    if (!entry || !entry->pool) return nullptr;
    auto pool = entry->pool;
    auto copy = pool->GetItem();
    if (!engine::IsAlive(copy)) {
        // A copy destroyed elsewhere while it waited: start the template's pool afresh. The old
        // pool's copies stay where they are, with their records.
        ForgetTemplatePool(tmpl.get());  // idle copies destroyed elsewhere
        WarmPool(tmpl, 1);
        entry = FindTemplatePool(tmpl.get());
        if (!entry || !entry->pool) return nullptr;
        pool = entry->pool;
        copy = pool->GetItem();
        if (!engine::IsAlive(copy)) return nullptr;
    }
    copy->SetActive(true);
    copy->BroadcastMessage(kSpawned);
    const int64_t id = copy->GetInstanceID();
    // Recorded after the message, so a Release called from an OnSpawned receiver finds no record
    // and returns false. The growing spawn number tells this use from earlier ones of the same
    // copy.
    m_instanceLookup[id] = InUse{copy, pool, ++m_spawnCount, false};
    m_dateTimeLookup.erase(id);
    dirty = true;
    return copy;
}

std::shared_ptr<GameObject> PoolManager::SpawnObject(const std::string& path) {
    auto tmpl = AssetsUtils::Load(path);
    if (!engine::IsAlive(tmpl)) return nullptr;
    return SpawnObject(tmpl);
}

int32_t PoolManager::SpawnObjectAsync(const std::string& path, const std::shared_ptr<Callback>& callback) {
    std::weak_ptr<PoolManager> weak = std::static_pointer_cast<PoolManager>(shared_from_this());
    auto done = AssetBundleLoader::LoadAssetAysncFinished::FromFunction([weak, callback](std::shared_ptr<engine::Object> asset) {
        auto tmpl = std::dynamic_pointer_cast<GameObject>(asset);
        auto self = weak.lock();
        if (!engine::IsAlive(tmpl) || !engine::IsAlive(self)) return;
        auto copy = self->SpawnObject(tmpl);
        if (callback) callback->Invoke(copy);
    });
    return AssetsUtils::LoadAsync(path, std::move(done), false);
}

// ---- giving back ----------------------------------------------------------------------

bool PoolManager::Release(const std::shared_ptr<GameObject>& copy, float seconds) {
    if (!engine::IsAlive(copy)) return false;
    auto it = m_instanceLookup.find(copy->GetInstanceID());
    if (it == m_instanceLookup.end()) return false;
    // Written as a negation so that zero, negative values and NaN all release at once.
    if (!(seconds > 0)) return ReleaseImmediate(copy);
    // The delayed release belongs to this spawn: if the copy has been given back and spawned
    // again for someone else by then, the timer leaves it alone.
    std::weak_ptr<PoolManager> weak = std::static_pointer_cast<PoolManager>(shared_from_this());
    std::weak_ptr<GameObject> target = copy;
    // For example, a release delayed by 5 s is set for spawn 7; the copy comes back after 2 s and
    // goes out again as spawn 8, so at 5 s the numbers differ and the copy stays out.
    const uint64_t spawn = it->second.spawn;
    auto timer = std::make_shared<Timer>(
        [weak, target, spawn](const std::shared_ptr<Timer>& t) {
            if (auto self = weak.lock(); engine::IsAlive(self)) self->ReleaseLater(target, spawn, t);
        },
        seconds, 1, true);
    timers.push_back(timer);
    timer->Start();
    return true;
}

void PoolManager::ReleaseLater(const std::weak_ptr<GameObject>& target, uint64_t spawn, const std::shared_ptr<Timer>& timer) {
    if (auto copy = target.lock(); engine::IsAlive(copy)) {
        auto it = m_instanceLookup.find(copy->GetInstanceID());
        if (it != m_instanceLookup.end() && it->second.spawn == spawn) ReleaseImmediate(copy);
    }
    auto it = std::find(timers.begin(), timers.end(), timer);
    if (it != timers.end()) timers.erase(it);
}

// Gives a copy back in a fixed order: message while still active, deactivate, reset animations,
// reparent, return to the pool, then swap the in-use record for an idle one.
bool PoolManager::ReleaseImmediate(const std::shared_ptr<GameObject>& copy) {
    if (!engine::IsAlive(copy)) return false;
    const int64_t id = copy->GetInstanceID();
    auto it = m_instanceLookup.find(id);
    if (it == m_instanceLookup.end()) return false;
    // A despawn receiver giving the copy back again is told yes: it is being taken back.
    if (it->second.releasing) return true;
    // Set before the message, so a nested release stops above instead of sending the message
    // again, and DropDestroyedCopies leaves the record alone.
    it->second.releasing = true;
    const uint64_t spawn = it->second.spawn;

    copy->BroadcastMessage(kDespawned);
    // A receiver may have cleared the pools, or destroyed the copy.
    it = m_instanceLookup.find(id);
    if (it == m_instanceLookup.end() || it->second.spawn != spawn) return true;
    const std::shared_ptr<Pool> pool = it->second.pool;
    if (!engine::IsAlive(copy)) {
        pool->ReleaseItem(copy);
        m_instanceLookup.erase(id);
        DestroyCopy(copy);
        dirty = true;
        return true;
    }

    copy->SetActive(false);
    ReleaseSpine(copy);
    copy->transform()->SetParent(transform(), false);
    pool->ReleaseItem(copy);
    m_instanceLookup.erase(id);
    RecordIdle(copy);
    // This copy is already counted: with maxCount 200 and 199 idle before, the size is now 200 and
    // the copy is destroyed, so releases stop at 199 kept.
    if (static_cast<int64_t>(m_dateTimeLookup.size()) >= static_cast<int64_t>(maxCount)) {
        m_dateTimeLookup.erase(id);
        DestroyCopy(copy);
    }
    dirty = true;
    return true;
}

void PoolManager::RecordIdle(const std::shared_ptr<GameObject>& copy) {
    m_dateTimeLookup[copy->GetInstanceID()] = Idle{copy, Now()};
}

void PoolManager::ReleaseSpine(const std::shared_ptr<GameObject>& copy) {
    if (!engine::IsAlive(copy) || skeleton::SkeletonComponent::LiveCount() == 0) return;
    // The copy has just been deactivated: the search takes inactive objects in, so the reset
    // reaches the whole copy. One walk finds both forms; the graphics are reset first.
    const auto found = copy->GetComponentsInChildren<skeleton::SkeletonComponent>(true);
    if (found.empty()) return;
    for (const auto& component : found) {
        auto* graphic = dynamic_cast<skeleton::SkeletonGraphic*>(component.get());
        if (!graphic || graphic->IsDestroyed()) continue;
        if (const auto& state = graphic->AnimationState()) SpineExtension::ClearAllEvent(state);
        // Graphics set to loop keep their animation; the others are cleared and initialised again,
        // after their events are gone.
        if (!graphic->startingLoop) {
            graphic->Clear();
            graphic->Initialize(false);
        }
    }
    for (const auto& component : found) {
        auto* animation = dynamic_cast<skeleton::SkeletonAnimation*>(component.get());
        if (!animation || animation->IsDestroyed()) continue;
        if (!animation->loop) animation->SetAnimationName("");
        if (const auto& state = animation->AnimationState()) SpineExtension::ClearAllEvent(state);
    }
}

// ---- expiry and clearing --------------------------------------------------------------

void PoolManager::DestroyCopy(const std::shared_ptr<GameObject>& copy) {
    // The callers know the copy but not its pool, so the pools are searched in turn. A copy from a
    // forgotten pool matches no slot and is still destroyed below.
    for (auto& entry : m_templatePools) {
        if (!entry.pool) continue;
        auto& slots = entry.pool->GetObjPoolContainerList();
        auto slot = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s && s->Item() == copy; });
        if (slot != slots.end()) {
            slots.erase(slot);
            break;
        }
    }
    engine::Object::DestroyImmediate(copy);
}

void PoolManager::DestroyExpired(const std::shared_ptr<Timer>&) {
    DropDestroyedCopies();
    // While logging is off, dirty stays set once something changes, so the first check after
    // switching it on prints the status.
    if (logStatus && dirty) {
        PrintStatus();
        dirty = false;
    }
    const double now = Now();
    // Collected first, because erasing from the map inside the loop over it would invalidate the
    // iterator. With expiredTime 100, a copy idle since 12 goes at the first check at or after
    // 112.
    std::vector<std::shared_ptr<GameObject>> expired;
    for (const auto& [id, idle] : m_dateTimeLookup)
        if (now - idle.since >= expiredTime) expired.push_back(idle.copy);
    for (const auto& copy : expired) {
        m_dateTimeLookup.erase(copy->GetInstanceID());
        DestroyCopy(copy);
    }

    const auto own = transform();
    // Idle copies are put under this object, so equal counts are taken to mean that no child lacks
    // a record, and the walk is skipped.
    if (static_cast<int64_t>(m_dateTimeLookup.size()) == own->childCount()) return;
    // Children without an idle record: warmed copies never handed out, and copies in use left
    // under the manager's object (taken back without a message, as they are).
    const auto children = own->children();
    for (const auto& child : children) {
        auto go = child->gameObject();
        if (!go) continue;
        const int64_t id = go->GetInstanceID();
        if (m_dateTimeLookup.count(id)) continue;
        if (auto use = m_instanceLookup.find(id); use != m_instanceLookup.end()) {
            use->second.pool->ReleaseItem(go);
            m_instanceLookup.erase(use);
        }
        // Starts the idle clock now, not at warming: a warmed copy first seen by the check at 5 s
        // expires at 105 s with the default 100.
        RecordIdle(go);
    }
}

void PoolManager::ClearPool() {
    // Taken out first: a copy's OnDestroy may call back into the manager.
    auto pools = std::move(m_templatePools);
    auto inUse = std::move(m_instanceLookup);
    m_templatePools.clear();
    m_templateIndex.clear();
    m_instanceLookup.clear();
    m_dateTimeLookup.clear();
    for (auto& entry : pools) {
        if (!entry.pool) continue;
        entry.pool->Clear();
        // The slots are moved out before the copies are destroyed, so a callback cannot change the
        // list being walked.
        auto slots = std::move(entry.pool->GetObjPoolContainerList());
        entry.pool->GetObjPoolContainerList().clear();
        for (const auto& slot : slots)
            if (slot && engine::IsAlive(slot->Item())) engine::Object::DestroyImmediate(slot->Item());
    }
    // Copies in use can belong to a pool that ForgetTemplatePool dropped, which is no longer in
    // the list above but is still held by their records.
    for (auto& [id, use] : inUse) use.pool->Clear();
}

void PoolManager::PrintStatus() {
    for (const auto& entry : m_templatePools) {
        if (!entry.pool) continue;
        engine::Debug::Log("Object Pool for Prefab: " + entry.tmpl->GetName() + " In Use: " +
                           std::to_string(entry.pool->CountUsedItems()) + " Total " + std::to_string(entry.pool->Count()));
    }
}

}  // namespace Orv
