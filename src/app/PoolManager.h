#pragma once
// The application's object pool: copies of templates handed out and taken back instead of
// being made and destroyed each time. One pool per template; idle copies wait deactivated
// under the manager's own object and are destroyed after `expiredTime` seconds idle, or at once
// when keeping them would make `maxCount` idle copies. A copy's components hear "OnSpawned"
// and "OnDespawned". A manager component on "PoolManager" under "GameApplication". Main thread
// only.
//
// Every copy is in use (spawned and not given back), idle (given back), or warmed and never
// handed out (a child of the manager's object in neither record). The periodic check also
// takes back, silently, copies in use that are still children of the manager's object, so
// callers give spawned copies their own parent.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ObjectPool.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"

namespace Orv {

class Timer;

class PoolManager : public engine::Behaviour {
public:
    using Pool = ObjectPool<std::shared_ptr<engine::GameObject>>;
    // The callbacks of the load-then-warm and load-then-spawn forms.
    using Callback = engine::EventAction<engine::GameObject>;

    std::string GetTypeName() const override { return "PoolManager"; }

    // The manager, made on first use under "GameApplication".
    static std::shared_ptr<PoolManager> Instance();

    // Print the status at a check when something changed.
    bool logStatus = false;
    // Seconds an idle copy waits before it is destroyed.
    double expiredTime = 100;
    // The idle count at which a copy being given back is destroyed instead of kept.
    int32_t maxCount = 200;
    // Seconds between checks; read once, when the manager starts.
    float checkInterval = 5;

    // Makes the template's pool with `size` copies unless it has one (which is left as it is).
    void WarmPool(const std::shared_ptr<engine::GameObject>& tmpl, int32_t size);
    // The same for a template loaded by logical path; the template, or null when missing.
    std::shared_ptr<engine::GameObject> WarmPool(const std::string& path, int32_t size);
    // Loads the template, then warms its pool and calls the callback (when given) with it;
    // neither happens when the load finds nothing. The load's id.
    int32_t WarmPoolAsync(const std::string& path, int32_t size, const std::shared_ptr<Callback>& callback);

    // A copy of the template in use, or null.
    std::shared_ptr<engine::GameObject> SpawnObject(const std::shared_ptr<engine::GameObject>& tmpl);
    std::shared_ptr<engine::GameObject> SpawnObject(const std::string& path);
    // Loads the template, then spawns and calls the callback (when given) with the copy (null
    // when the spawn found none); nothing when the load finds nothing. The load's id.
    int32_t SpawnObjectAsync(const std::string& path, const std::shared_ptr<Callback>& callback);

    // False when the copy is not in use from this pool; with seconds > 0 the release happens
    // later, and only if the copy is then still in use from the same spawn.
    bool Release(const std::shared_ptr<engine::GameObject>& copy, float seconds = 0.0f);
    bool ReleaseImmediate(const std::shared_ptr<engine::GameObject>& copy);

    // Destroys every pooled copy (in use ones too) and forgets all pools.
    void ClearPool();
    // One log line per template pool.
    void PrintStatus();
    // The periodic check: destroys expired idle copies and takes back the manager's children
    // that have no idle record.
    void DestroyExpired(const std::shared_ptr<Timer>& timer);
    // Resets the skeletal animations on a copy and its descendants.
    void ReleaseSpine(const std::shared_ptr<engine::GameObject>& copy);

    // Observers.
    std::shared_ptr<Pool> PoolOf(const std::shared_ptr<engine::GameObject>& tmpl) const;
    bool IsInUse(const std::shared_ptr<engine::GameObject>& copy) const;
    bool IsIdle(const std::shared_ptr<engine::GameObject>& copy) const;
    std::size_t InUseCount() const { return m_instanceLookup.size(); }
    std::size_t IdleCount() const { return m_dateTimeLookup.size(); }
    std::size_t PendingReleaseCount() const { return timers.size(); }
    bool IsDirty() const { return dirty; }
    // The check period the running check uses (0 before the manager started).
    float CheckPeriod() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct TemplatePool {
        std::shared_ptr<engine::GameObject> tmpl;
        std::shared_ptr<Pool> pool;
    };
    struct InUse {
        std::shared_ptr<engine::GameObject> copy;
        std::shared_ptr<Pool> pool;
        uint64_t spawn;          // which spawn of the copy this is
        bool releasing = false;  // its despawn messages are being sent
    };
    struct Idle {
        std::shared_ptr<engine::GameObject> copy;
        double since;  // on the engine's real-time clock
    };

    // The clock idle ages are measured on: the engine's real time since start-up, which only
    // moves with the frames (never with the wall clock or the time zone).
    static double Now();

    TemplatePool* FindTemplatePool(const engine::GameObject* tmpl);
    void ForgetTemplatePool(const engine::GameObject* tmpl);
    void DestroyCopy(const std::shared_ptr<engine::GameObject>& copy);
    void ReleaseLater(const std::weak_ptr<engine::GameObject>& copy, uint64_t spawn, const std::shared_ptr<Timer>& timer);
    void RecordIdle(const std::shared_ptr<engine::GameObject>& copy);
    // Forgets copies in use that were destroyed elsewhere (their pool slots go at its next scan),
    // so the records never grow with them.
    void DropDestroyedCopies();

    static std::shared_ptr<PoolManager> m_s_instance;

    // Template pools in the order they were made; the index finds one by template.
    std::vector<TemplatePool> m_templatePools;
    std::unordered_map<const engine::GameObject*, std::size_t> m_templateIndex;
    // Copies in use and idle copies, by instance id (idle ones in creation order).
    std::unordered_map<int64_t, InUse> m_instanceLookup;
    std::map<int64_t, Idle> m_dateTimeLookup;
    uint64_t m_spawnCount = 0;
    bool dirty = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<Timer> checkTimer;
};

}  // namespace Orv
