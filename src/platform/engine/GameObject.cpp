/*
 * An object has its own active flag and a cached one that also takes in its ancestors; SetActive
 * recomputes the cache down the tree and then tells the world if the effective state changed.
 * Messages go from an object to the receivers its components registered by name, and a broadcast
 * carries on into the children. The component and behaviour methods here work through their object
 * or the world, changing their own state before the world hears of it.
 */
#include "GameObject.h"

#include <mutex>
#include <unordered_set>

#include "Debug.h"
#include "World.h"

namespace engine {

std::shared_ptr<GameObject> GameObject::Create(const std::string& name, bool rect) {
    // The constructor is private, which rules out make_shared here.
    auto go = std::shared_ptr<GameObject>(new GameObject(name));
    std::shared_ptr<Transform> t = rect ? std::make_shared<RectTransform>() : std::make_shared<Transform>();
    t->SetName(name);
    t->m_gameObject = go;
    // The transform does not go through AttachComponent, so the world gets no ComponentAdded for
    // it; it is marked as awoken by hand.
    t->m_awoken = true;
    go->m_transform = t;
    go->m_components.push_back(t);
    // Registered last, because walks over the world's objects, such as SceneRootObjects, use the
    // transform without a null check.
    World::Get().Register(go);
    return go;
}

std::shared_ptr<GameObject> GameObject::Find(const std::string& name) {
    for (auto& go : World::Get().objects())
        if (!go->IsDestroyed() && go->GetName() == name && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<std::shared_ptr<GameObject>> GameObject::ActiveObjects() {
    std::vector<std::shared_ptr<GameObject>> out;
    for (auto& go : World::Get().objects())
        if (go->activeInHierarchy()) out.push_back(go);
    return out;
}

std::vector<std::shared_ptr<GameObject>> GameObject::SceneRootObjects() {
    std::vector<std::shared_ptr<GameObject>> out;
    for (auto& go : World::Get().objects())
        if (!go->IsDestroyed() && !go->m_dontDestroyOnLoad && !go->m_transform->parent()) out.push_back(go);
    return out;
}

// A null component or a destroyed object is ignored without a message; AddComponent still returns
// its component then, unattached.
void GameObject::AttachComponent(const std::shared_ptr<Component>& component) {
    if (!component || IsDestroyed()) return;
    component->SetName(GetName());
    component->m_gameObject = std::static_pointer_cast<GameObject>(shared_from_this());
    m_components.push_back(component);
    // The owner link and the list entry must be in place first: Awake may run inside this call and
    // look up its object or sibling components.
    World::Get().ComponentAdded(*this, component);
}

bool GameObject::activeInHierarchy() const { return m_activeInHierarchy && !IsDestroyed(); }

// Relies on the parent's cached value being up to date, as only this object and those below it are
// recomputed.
void GameObject::RefreshHierarchyActivity() {
    bool parentActive = true;
    if (auto p = m_transform->parent()) {
        auto go = p->gameObject();
        // A parent transform without an object counts as inactive; an object with no parent
        // depends on its own flag alone.
        parentActive = go && go->m_activeInHierarchy;
    }
    // Iterative, so deep trees cannot exhaust the stack.
    std::vector<std::pair<GameObject*, bool>> pending{{this, parentActive}};
    while (!pending.empty()) {
        auto [go, above] = pending.back();
        pending.pop_back();
        // The value just stored is what the children receive as their parent's state, so a parent
        // must be handled before its children.
        go->m_activeInHierarchy = above && go->m_activeSelf;
        for (auto& t : go->m_transform->children())
            if (auto child = t->gameObject()) pending.emplace_back(child.get(), go->m_activeInHierarchy);
    }
}

void GameObject::SetActive(bool active) {
    if (IsDestroyed() || m_activeSelf == active) return;
    const bool was = activeInHierarchy();
    m_activeSelf = active;
    RefreshHierarchyActivity();
    const bool now = activeInHierarchy();
    // Only a change of the effective state is reported. Switching on a child of an inactive parent
    // changes its own flag, but was and now are both false and the world hears nothing.
    if (was != now) World::Get().ActivationChanged(*this, now);
}

bool GameObject::DeliverMessage(const std::string& name, const std::any& arg) {
    bool delivered = false;
    // A copy, since a handler may add components to this object. The destroyed test inside the
    // loop catches those that an earlier handler destroyed.
    auto comps = m_components;
    for (auto& c : comps) {
        if (c->IsDestroyed()) continue;
        auto it = c->m_receivers.find(name);
        if (it == c->m_receivers.end()) continue;
        // Components that are not behaviours have no enabled flag to test, so they receive
        // messages even while the object is inactive.
        if (auto* b = c->m_asBehaviour; b && !b->isActiveAndEnabled()) continue;
        delivered = true;
        auto handler = it->second;  // the receiver may replace itself
        handler(arg);
    }
    return delivered;
}

namespace {
// Every message name any component registered a receiver for, for the whole process. Names
// are never removed, so a name only ever takes the full walk once it was used.
struct ReceiverNames {
    std::mutex lock;
    std::unordered_set<std::string> names;
};
ReceiverNames& Names() {
    static ReceiverNames* names = new ReceiverNames();  // outlives every static destructor
    return *names;
}
}  // namespace

// A second registration under the same name replaces this component's earlier handler. The lock
// guards only the process-wide set of names, not the component's own map.
void Component::RegisterMessage(const std::string& name, MessageHandler handler) {
    {
        auto& n = Names();
        std::lock_guard<std::mutex> guard(n.lock);
        n.names.insert(name);
    }
    m_receivers[name] = std::move(handler);
}

// True means only that the name was used at some time; the component that registered it may be
// gone.
bool Component::AnyReceiverEverRegistered(const std::string& name) {
    auto& n = Names();
    std::lock_guard<std::mutex> guard(n.lock);
    return n.names.count(name) != 0;
}

void GameObject::SendMessage(const std::string& name, const std::any& arg, bool requireReceiver) {
    if (IsDestroyed()) return;
    if (!DeliverMessage(name, arg) && requireReceiver)
        Debug::LogError("SendMessage " + name + " has no receiver!");
}

void GameObject::BroadcastMessage(const std::string& name, const std::any& arg, bool requireReceiver) {
    if (IsDestroyed()) return;
    // Saves walking the whole subtree for a name that nothing has ever registered.
    if (!Component::AnyReceiverEverRegistered(name)) {
        if (requireReceiver) Debug::LogError("BroadcastMessage " + name + " has no receiver!");
        return;
    }
    bool any = DeliverMessage(name, arg);
    // A copy, so handlers may change the children while the loop runs.
    auto children = m_transform->children();
    for (auto& t : children) {
        if (auto go = t->gameObject(); go && go->activeInHierarchy()) {
            // Children are called without the receiver requirement, so one broadcast logs at most
            // one missing-receiver error, from the object it started at.
            go->BroadcastMessage(name, arg, false);
            any = true;
        }
    }
    if (!any && requireReceiver) Debug::LogError("BroadcastMessage " + name + " has no receiver!");
}

void DontDestroyOnLoad(const std::shared_ptr<Object>& obj) {
    std::shared_ptr<GameObject> go = std::dynamic_pointer_cast<GameObject>(obj);
    if (!go) {
        // A component stands for the object it sits on.
        if (auto c = std::dynamic_pointer_cast<Component>(obj)) go = c->gameObject();
    }
    if (!IsAlive(go)) return;
    auto root = go->transform()->root()->gameObject();
    if (root.get() != go.get()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects");
        return;
    }
    go->m_dontDestroyOnLoad = true;
}

std::shared_ptr<Transform> Component::transform() const {
    auto go = gameObject();
    return go ? go->transform() : nullptr;
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled || IsDestroyed()) return;
    // Set before the world is told, so that isActiveAndEnabled already gives the new answer during
    // any callbacks.
    m_enabled = enabled;
    World::Get().BehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    auto go = gameObject();
    return m_enabled && go && go->activeInHierarchy() && !IsDestroyed();
}

std::shared_ptr<RoutineHandle> Behaviour::StartCoroutine(std::shared_ptr<IEnumerator> routine) {
    if (!isActiveAndEnabled()) {
        Debug::LogError("Coroutine couldn't be started because the object '" + GetName() + "' is inactive!");
        // The caller gets a handle with no routine started for it, rather than null.
        auto h = std::make_shared<RoutineHandle>();
        return h;
    }
    return World::Get().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(const std::shared_ptr<RoutineHandle>& handle) { World::Get().StopRoutine(handle); }
void Behaviour::StopAllCoroutines() { World::Get().StopRoutinesOf(*this); }

}  // namespace engine
