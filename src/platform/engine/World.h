#pragma once
// Private to the engine: every live scene object, the behaviours in enable order, waiting
// routines and pending destroys. The frame driver (Player) runs the phases over it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GameObject.h"
#include "Routine.h"

namespace engine {

class World {
public:
    static World& Get();

    void Register(const std::shared_ptr<GameObject>& go);
    // Live scene objects in creation order. The list is valid until the next object is made or
    // destroyed.
    const std::vector<std::shared_ptr<GameObject>>& objects() const;

    // Lifecycle
    void ComponentAdded(GameObject& go, const std::shared_ptr<Component>& c);
    // While a scene is being built its components wait; at the end they wake in the order they
    // were added, so every object of the scene exists before the first wake runs.
    void BeginSceneBuild();
    void EndSceneBuild();
    void ActivationChanged(GameObject& go, bool nowActive);
    void BehaviourEnabledChanged(Behaviour& b);

    // Destruction
    void RequestDestroy(const std::shared_ptr<Object>& obj, float delay);
    void DestroyNow(const std::shared_ptr<Object>& obj);
    void FlushDestroys();

    // Routines
    std::shared_ptr<RoutineHandle> StartRoutine(Behaviour& owner, std::shared_ptr<IEnumerator> e);
    void StopRoutine(const std::shared_ptr<RoutineHandle>& h);
    void StopRoutinesOf(const Behaviour& owner);

    // Phases
    void RunStarts();
    void RunFixedStep();
    void RunUpdate();
    void RunLateUpdate();
    void RunEndOfFrame();
    // The after-render callbacks of started behaviours, for the camera rendering now.
    void RunRenderObject();
    void SendQuit();
    void SendPause(bool paused);
    void SendFocus(bool focused);
    void DestroyAll(bool keepSurvivors);

    // Calls fn, catching and logging an exception the way the engine does for every callback.
    static void Guarded(const std::function<void()>& fn);

private:
    struct RoutineState {
        std::weak_ptr<Behaviour> owner;
        const Behaviour* ownerKey = nullptr;
        std::shared_ptr<IEnumerator> e;
        std::shared_ptr<RoutineHandle> handle;
        Yield wait;
        uint64_t readyAfter = 0;  // pass counter value the wait started in
        double due = 0;
        std::shared_ptr<RoutineHandle> child;
    };

    void Advance(const std::shared_ptr<RoutineState>& r);
    bool IsReadyInUpdate(RoutineState& r);
    void ResumeWhere(Yield::Kind kind);
    template <class Fn>
    void ForEachEnabled(Fn fn);
    void DestroyGameObject(const std::shared_ptr<GameObject>& go);
    void DestroyTree(const std::shared_ptr<GameObject>& go);
    void DestroyComponent(const std::shared_ptr<Component>& c, bool detach);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);
    void Unregister(GameObject* go);

    // Destroyed objects leave null slots, closed up at the next read of the list, so tearing
    // down a scene costs time linear in its size.
    mutable std::vector<std::shared_ptr<GameObject>> m_objects;
    mutable std::size_t m_objectGaps = 0;
    int m_sceneBuilds = 0;
    std::vector<std::pair<std::weak_ptr<GameObject>, std::weak_ptr<Component>>> m_pendingWakes;
    std::vector<std::shared_ptr<Behaviour>> m_enabled;  // enable order; null slots are gaps
    std::size_t m_gaps = 0;
    std::vector<std::shared_ptr<RoutineState>> m_routines;
    struct PendingDestroy {
        std::weak_ptr<Object> obj;
        float due;
    };
    std::vector<PendingDestroy> m_pendingDestroy;
    uint64_t m_updatePasses = 0;
    uint64_t m_fixedPasses = 0;
    uint64_t m_frameEndPasses = 0;
};

}  // namespace engine
