/*
 * Drives the life of objects and behaviours: waking, enabling, frame phases, routines and
 * destruction. Phases call the enabled behaviours, resume waiting routines and carry out queued
 * destroys, in that order where a phase does more than one. User callbacks may change the very
 * lists being walked, so loops run over copies or indices, and removal from the object and enabled
 * lists leaves a null slot to be closed later. Behaviours get per-frame calls only after RunStarts
 * has started them. An exception from a lifecycle callback is logged and does not stop the others.
 */
#include "World.h"

#include <algorithm>
#include <exception>

#include "Debug.h"
#include "MainThreadContext.h"
#include "Time.h"

namespace engine {

namespace {

// Drops the null slots of a list whose entries remember their place, keeping the order.
template <class T, class Slot>
void CloseGaps(std::vector<std::shared_ptr<T>>& list, Slot T::*slot) {
    // Slots of a, null, c become a at 0 and c at 1, with the size cut to 2.
    std::size_t kept = 0;
    for (auto& entry : list) {
        if (!entry) continue;
        (*entry).*slot = kept;
        list[kept++] = std::move(entry);
    }
    list.resize(kept);
}

}  // namespace

World& World::Get() {
    static World w;
    return w;
}

void World::Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException("unknown exception", "");
    }
}

void World::Register(const std::shared_ptr<GameObject>& go) {
    go->m_worldSlot = m_objects.size();
    m_objects.push_back(go);
}

void World::Unregister(GameObject* go) {
    const std::size_t slot = go->m_worldSlot;
    if (slot >= m_objects.size() || m_objects[slot].get() != go) return;
    m_objects[slot].reset();
    // Objects made and destroyed with no read in between must not grow the list without bound.
    if (++m_objectGaps > 32 && m_objectGaps * 2 > m_objects.size()) objects();
}

// Null slots are closed on read, so the caller gets none, but destroying an object while walking
// the returned list makes new ones; copy it first, as DestroyAll does.
const std::vector<std::shared_ptr<GameObject>>& World::objects() const {
    if (m_objectGaps > 0) {
        CloseGaps(m_objects, &GameObject::m_worldSlot);
        m_objectGaps = 0;
    }
    return m_objects;
}

// ---- lifecycle ------------------------------------------------------------------------

void World::Enable(Behaviour& b) {
    // This flag pairs each OnEnable with one OnDisable, and setting it before the callback makes a
    // nested call return at once.
    if (b.m_enableNotified) return;
    b.m_enableNotified = true;
    b.m_enabledSlot = m_enabled.size();
    m_enabled.push_back(std::static_pointer_cast<Behaviour>(b.shared_from_this()));
    Guarded([&] { b.OnEnable(); });
}

void World::Disable(Behaviour& b) {
    if (!b.m_enableNotified) return;
    b.m_enableNotified = false;
    if (b.m_enabledSlot < m_enabled.size() && m_enabled[b.m_enabledSlot].get() == &b) {
        // Left null rather than erased, so the slots of the others and the indices of a running
        // phase stay right.
        m_enabled[b.m_enabledSlot].reset();
        ++m_gaps;
    }
    Guarded([&] { b.OnDisable(); });
}

void World::BeginSceneBuild() { ++m_sceneBuilds; }

void World::EndSceneBuild() {
    // Builds nest; only the outermost end releases the held wakes, in the order the components
    // were added.
    if (--m_sceneBuilds > 0) return;
    // Wakes may add components (those wake at once) or destroy objects of the scene.
    auto pending = std::move(m_pendingWakes);
    m_pendingWakes.clear();
    for (auto& [weakGo, weakComponent] : pending) {
        auto go = weakGo.lock();
        auto c = weakComponent.lock();
        // An earlier wake may have destroyed this one or already woken it through an activation.
        if (!IsAlive(go) || !IsAlive(c) || c->m_awoken) continue;
        ComponentAdded(*go, c);
    }
}

void World::ComponentAdded(GameObject& go, const std::shared_ptr<Component>& c) {
    if (!go.activeInHierarchy()) return;  // wakes at the first activation
    if (m_sceneBuilds > 0) {
        m_pendingWakes.emplace_back(std::static_pointer_cast<GameObject>(go.shared_from_this()), c);
        return;
    }
    // Set before the call, so an activation change inside Awake does not wake the component again.
    c->m_awoken = true;
    Guarded([&] { c->Awake(); });
    if (c->IsDestroyed()) return;
    // Read again after Awake, which may have disabled the behaviour or deactivated its object.
    if (auto* b = c->m_asBehaviour; b && b->m_enabled && go.activeInHierarchy()) Enable(*b);
}

// Handles the object first and then its children. A child switched off by itself is skipped with
// its whole subtree, as its activity does not change.
void World::ActivationChanged(GameObject& go, bool nowActive) {
    auto comps = go.m_components;  // a callback may add or remove components
    for (auto& c : comps) {
        if (c->IsDestroyed()) continue;
        auto* b = c->m_asBehaviour;
        if (nowActive) {
            if (!c->m_awoken) {
                c->m_awoken = true;
                Guarded([&] { c->Awake(); });
            }
            if (b && b->m_enabled && !c->IsDestroyed() && go.activeInHierarchy()) Enable(*b);
        } else if (b) {
            Disable(*b);
            // Deactivation ends the routines for good; activating again does not resume them.
            StopRoutinesOf(*b);
        }
    }
    auto children = go.m_transform->children();
    for (auto& t : children) {
        auto child = t->gameObject();
        if (child && child->m_activeSelf && !child->IsDestroyed()) ActivationChanged(*child, nowActive);
    }
}

// Toggling the behaviour alone leaves its routines running, unlike deactivating the object. Before
// Awake nothing happens here, since the wake path reads m_enabled itself.
void World::BehaviourEnabledChanged(Behaviour& b) {
    auto go = b.gameObject();
    if (!go || !go->activeInHierarchy() || !b.m_awoken) return;
    if (b.m_enabled) Enable(b);
    else Disable(b);
}

// ---- destruction ----------------------------------------------------------------------

void World::RequestDestroy(const std::shared_ptr<Object>& obj, float delay) {
    if (!IsAlive(obj)) return;
    // At time 10 a delay of 2 is due at 12; -1 marks a destroy for the next flush.
    m_pendingDestroy.push_back({obj, delay > 0 ? Time::time() + delay : -1.0f});
}

void World::FlushDestroys() {
    // A destroy asked from an OnDestroy that runs here takes effect in this same flush.
    for (;;) {
        std::vector<std::shared_ptr<Object>> due;
        const float now = Time::time();
        auto keep = m_pendingDestroy.begin();
        for (auto& p : m_pendingDestroy) {
            if (p.due < 0 || p.due <= now) {
                // Collected first and destroyed after the loop, because OnDestroy may add to the
                // list being walked.
                if (auto o = p.obj.lock()) due.push_back(std::move(o));
            } else {
                if (&*keep != &p) *keep = std::move(p);
                ++keep;
            }
        }
        m_pendingDestroy.erase(keep, m_pendingDestroy.end());
        if (due.empty()) break;
        for (auto& o : due) DestroyNow(o);
    }
    if (m_gaps > 32 && m_gaps * 2 > m_enabled.size()) {
        // Slots move here, so this must not run while a phase is walking the enabled list.
        CloseGaps(m_enabled, &Behaviour::m_enabledSlot);
        m_gaps = 0;
    }
}

void World::DestroyNow(const std::shared_ptr<Object>& obj) {
    if (!IsAlive(obj)) return;
    if (auto go = std::dynamic_pointer_cast<GameObject>(obj)) {
        DestroyGameObject(go);
    } else if (auto c = std::dynamic_pointer_cast<Component>(obj)) {
        if (std::dynamic_pointer_cast<Transform>(c)) {
            Debug::LogError("Destroying the transform component is not permitted; destroy the object instead");
            return;
        }
        DestroyComponent(c, true);
    } else {
        obj->MarkDestroyed();
        Guarded([&] { obj->OnObjectDestroy(); });
    }
}

void World::DestroyGameObject(const std::shared_ptr<GameObject>& go) {
    // Deactivating first runs OnDisable across the whole tree before DestroyTree makes its first
    // OnDestroy call.
    if (go->activeInHierarchy()) ActivationChanged(*go, false);
    DestroyTree(go);
    if (auto parent = go->m_transform->parent()) go->m_transform->DetachFromParent();
}

void World::DestroyTree(const std::shared_ptr<GameObject>& go) {
    if (go->IsDestroyed()) return;
    go->MarkDestroyed();
    auto comps = go->m_components;
    for (auto& c : comps) DestroyComponent(c, false);
    auto children = go->m_transform->children();
    for (auto& t : children)
        if (auto child = t->gameObject()) DestroyTree(child);
    Unregister(go.get());
}

void World::DestroyComponent(const std::shared_ptr<Component>& c, bool detach) {
    if (c->IsDestroyed()) return;
    if (auto* b = c->m_asBehaviour) {
        Disable(*b);
        StopRoutinesOf(*b);
    }
    c->MarkDestroyed();
    // A component that never woke gets no OnDestroy.
    if (c->m_awoken) Guarded([&] { c->OnDestroy(); });
    if (detach) {
        if (auto go = c->gameObject()) {
            auto& v = go->m_components;
            v.erase(std::remove(v.begin(), v.end(), c), v.end());
        }
    }
}

void World::DestroyAll(bool keepSurvivors) {
    // A copy, since each destroy empties slots in the real list. Children go or stay with their
    // root, whose flag alone is read.
    auto roots = objects();
    for (auto& go : roots) {
        if (go->IsDestroyed() || go->m_transform->parent()) continue;
        if (keepSurvivors && go->m_dontDestroyOnLoad) continue;
        DestroyNow(go);
    }
}

// ---- routines -------------------------------------------------------------------------

std::shared_ptr<RoutineHandle> World::StartRoutine(Behaviour& owner, std::shared_ptr<IEnumerator> e) {
    auto handle = std::make_shared<RoutineHandle>();
    if (!e) {
        handle->m_finished = true;
        return handle;
    }
    auto r = std::make_shared<RoutineState>();
    r->owner = std::static_pointer_cast<Behaviour>(owner.shared_from_this());
    r->ownerKey = &owner;
    r->e = std::move(e);
    r->handle = handle;
    m_routines.push_back(r);
    // Runs up to the first yield before the caller gets the handle.
    Advance(r);
    return handle;
}

void World::Advance(const std::shared_ptr<RoutineState>& r) {
    if (r->handle->m_finished) return;
    bool more = false;
    try {
        more = r->e->MoveNext();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException("unknown exception in a routine", "");
    }
    // An exception leaves more false and ends the routine; the handle is checked too, because the
    // routine may have been stopped during its own step.
    if (!more || r->handle->m_finished) {
        r->handle->m_finished = true;
        return;
    }
    r->wait = r->e->Current();
    r->child.reset();
    switch (r->wait.kind) {
        case Yield::Kind::Seconds: r->due = Time::time() + r->wait.seconds; break;
        case Yield::Kind::RealtimeSeconds: r->due = Time::realtimeSinceStartup() + r->wait.seconds; break;
        // Remembers the pass count so the wait ends in a later pass: yielding at pass 7 resumes at
        // 8, even if routines are still to be resumed in pass 7.
        case Yield::Kind::FixedUpdate: r->readyAfter = m_fixedPasses; break;
        case Yield::Kind::EndOfFrame: r->readyAfter = m_frameEndPasses; break;
        case Yield::Kind::Routine:
            // The inner routine runs its first step right here. It has its own handle, so
            // StopRoutine on the outer one leaves it running, while StopRoutinesOf ends both.
            if (auto owner = r->owner.lock(); owner && r->wait.routine) r->child = StartRoutine(*owner, r->wait.routine);
            break;
        default: r->readyAfter = m_updatePasses; break;
    }
}

void World::StopRoutine(const std::shared_ptr<RoutineHandle>& h) {
    if (h) h->m_finished = true;
}

void World::StopRoutinesOf(const Behaviour& owner) {
    for (auto& r : m_routines)
        if (r->ownerKey == &owner) r->handle->m_finished = true;
}

bool World::IsReadyInUpdate(RoutineState& r) {
    switch (r.wait.kind) {
        case Yield::Kind::None:
        case Yield::Kind::NextFrame: return m_updatePasses > r.readyAfter;
        case Yield::Kind::Seconds: return Time::time() >= r.due;
        case Yield::Kind::RealtimeSeconds: return Time::realtimeSinceStartup() >= r.due;
        case Yield::Kind::Until: {
            if (!r.wait.predicate) return true;
            try {
                return r.wait.predicate();
            } catch (const std::exception& e) {
                Debug::LogException(e);
                r.handle->m_finished = true;
                return false;
            }
        }
        // A missing operation counts as done, as a missing predicate or inner routine does.
        case Yield::Kind::Operation: return !r.wait.operation || r.wait.operation->isDone();
        case Yield::Kind::Routine: return !r.child || !r.child->IsRunning();
        default: return false;
    }
}

void World::ResumeWhere(Yield::Kind phase) {
    // Advancing may start routines, which would grow the list being walked; the new ones wait for
    // a later call. An outer routine comes before its inner one here, so when the inner ends
    // during an update pass the outer resumes in the next.
    auto snapshot = m_routines;
    for (auto& r : snapshot) {
        if (r->handle->m_finished) continue;
        if (!IsAlive(r->owner.lock())) {
            r->handle->m_finished = true;
            continue;
        }
        const Yield::Kind k = r->wait.kind;
        bool ready = false;
        if (phase == Yield::Kind::FixedUpdate) ready = k == Yield::Kind::FixedUpdate && m_fixedPasses > r->readyAfter;
        else if (phase == Yield::Kind::EndOfFrame) ready = k == Yield::Kind::EndOfFrame && m_frameEndPasses > r->readyAfter;
        else ready = k != Yield::Kind::FixedUpdate && k != Yield::Kind::EndOfFrame && IsReadyInUpdate(*r);
        if (ready) Advance(r);
    }
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [](auto& r) { return r->handle->m_finished; }),
                     m_routines.end());
}

// ---- phases ---------------------------------------------------------------------------

template <class Fn>
void World::ForEachEnabled(Fn fn) {
    const std::size_t n = m_enabled.size();  // behaviours enabled during the phase wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        // The copy keeps the behaviour alive and stays valid if a callback grows the list or nulls
        // the slot.
        std::shared_ptr<Behaviour> b = m_enabled[i];
        if (!b || b->IsDestroyed() || !b->m_enableNotified) continue;
        fn(*b);
    }
}

void World::RunStarts() {
    // Starts may enable further behaviours; those start in the same pass.
    for (std::size_t i = 0; i < m_enabled.size(); ++i) {
        std::shared_ptr<Behaviour> b = m_enabled[i];
        if (!b || b->m_started || b->IsDestroyed() || !b->m_enableNotified) continue;
        b->m_started = true;
        Guarded([&] { b->Start(); });
    }
    FlushDestroys();
}

void World::RunFixedStep() {
    ++m_fixedPasses;
    ForEachEnabled([](Behaviour& b) {
        if (b.m_started) Guarded([&] { b.FixedUpdate(); });
    });
    ResumeWhere(Yield::Kind::FixedUpdate);
    FlushDestroys();
}

void World::RunUpdate() {
    ++m_updatePasses;
    ForEachEnabled([](Behaviour& b) {
        if (b.m_started) Guarded([&] { b.Update(); });
    });
    // NextFrame stands for every wait other than FixedUpdate and EndOfFrame, so time, condition,
    // operation and inner-routine waits are checked here.
    ResumeWhere(Yield::Kind::NextFrame);
    // Drained before the flush, so a destroy asked for during the drain still happens in this
    // update.
    MainThreadContext::Drain();
    FlushDestroys();
}

void World::RunLateUpdate() {
    // No flush follows, so destroys asked for here stay queued until a phase that flushes.
    ForEachEnabled([](Behaviour& b) {
        if (b.m_started) Guarded([&] { b.LateUpdate(); });
    });
}

void World::RunRenderObject() {
    ForEachEnabled([](Behaviour& b) {
        if (b.m_started) Guarded([&] { b.OnRenderObject(); });
    });
}

void World::RunEndOfFrame() {
    ++m_frameEndPasses;
    ResumeWhere(Yield::Kind::EndOfFrame);
    FlushDestroys();
}

void World::SendQuit() {
    // Quit, pause and focus also reach enabled behaviours that have not started yet, unlike the
    // frame phases.
    ForEachEnabled([](Behaviour& b) { Guarded([&] { b.OnApplicationQuit(); }); });
}

void World::SendPause(bool paused) {
    ForEachEnabled([&](Behaviour& b) { Guarded([&] { b.OnApplicationPause(paused); }); });
}

void World::SendFocus(bool focused) {
    ForEachEnabled([&](Behaviour& b) { Guarded([&] { b.OnApplicationFocus(focused); }); });
}

// ---- Object statics -------------------------------------------------------------------

void Object::Destroy(const std::shared_ptr<Object>& obj, float delay) { World::Get().RequestDestroy(obj, delay); }
// Runs at once, without the queue and its flush, so the callbacks happen inside the caller's call.
void Object::DestroyImmediate(const std::shared_ptr<Object>& obj) { World::Get().DestroyNow(obj); }

}  // namespace engine
