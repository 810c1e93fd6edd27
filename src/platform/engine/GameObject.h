#pragma once
// Scene objects: a name, activity, a layer, a transform and ordered components.
#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Component.h"
#include "Delegate.h"
#include "Transform.h"

namespace engine {

class GameObject;
void DontDestroyOnLoad(const std::shared_ptr<Object>& obj);

class GameObject : public Object {
public:
    // A new active object at the scene root. With rect the object gets a RectTransform.
    static std::shared_ptr<GameObject> Create(const std::string& name = "GameObject", bool rect = false);
    // The first active object with this name, in creation order; null when none.
    static std::shared_ptr<GameObject> Find(const std::string& name);
    // The loaded objects active in the hierarchy, in creation order (templates are inactive).
    static std::vector<std::shared_ptr<GameObject>> ActiveObjects();
    // The root objects of the active scene, active or not, in creation order; objects kept
    // across scene loads (templates among them) belong to no scene and are left out.
    static std::vector<std::shared_ptr<GameObject>> SceneRootObjects();

    std::string GetTypeName() const override { return "GameObject"; }

    std::shared_ptr<Transform> transform() const { return m_transform; }

    // Adds a component; on an active object Awake (then OnEnable) runs inside the call,
    // on an inactive object at its first activation.
    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        AttachComponent(c);
        return c;
    }
    // Adds a component made elsewhere (component factories).
    void AttachComponent(const std::shared_ptr<Component>& component);

    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (auto& c : m_components)
            if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponents() const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& c : m_components)
            if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    // This object's and its descendants' components, depth first, skipping inactive objects
    // unless includeInactive.
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<std::shared_ptr<T>> out;
        CollectInChildren<T>(*this, includeInactive, out);
        return out;
    }
    template <class T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }

    bool activeSelf() const { return m_activeSelf; }
    // Marks an object that never moves (a hint to batching; nothing here reads it but tests).
    bool isStatic = false;
    bool activeInHierarchy() const;
    void SetActive(bool active);

    int layer = 0;
    std::string tag = "Untagged";

    // Calls the receivers registered under `name` on this object's components.
    void SendMessage(const std::string& name, const std::any& arg = {}, bool requireReceiver = false);
    // The same on this object and every descendant.
    void BroadcastMessage(const std::string& name, const std::any& arg = {}, bool requireReceiver = false);

private:
    friend class World;
    friend class Transform;
    friend void DontDestroyOnLoad(const std::shared_ptr<Object>& obj);
    explicit GameObject(const std::string& name) : Object(name) {}

    template <class T>
    static void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<std::shared_ptr<T>>& out);
    bool DeliverMessage(const std::string& name, const std::any& arg);
    // Recomputes the cached hierarchy activity of this object and its descendants from their
    // own flags and the parent's cached value; called whenever a flag or a parent changes.
    void RefreshHierarchyActivity();

    std::shared_ptr<Transform> m_transform;
    std::vector<std::shared_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_dontDestroyOnLoad = false;
    std::size_t m_worldSlot = 0;  // this object's place in the world's list
    int64_t m_sceneHandle = 0;
};

// Marks a root object (and its subtree) to survive scene loads.
void DontDestroyOnLoad(const std::shared_ptr<Object>& obj);

// The first component of type T on the loaded objects that are active in the hierarchy, in
// the order the objects were made; null when there is none.
template <class T>
std::shared_ptr<T> FindObjectOfType() {
    for (const auto& go : GameObject::ActiveObjects())
        if (auto c = go->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::shared_ptr<T> Component::GetComponent() const {
    auto go = gameObject();
    return go ? go->GetComponent<T>() : nullptr;
}

template <class T>
void GameObject::CollectInChildren(const GameObject& go, bool includeInactive, std::vector<std::shared_ptr<T>>& out) {
    if (!includeInactive && !go.activeInHierarchy()) return;
    for (auto& c : go.m_components)
        if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->IsDestroyed()) out.push_back(t);
    for (auto& child : go.m_transform->children())
        if (auto cgo = child->gameObject()) CollectInChildren<T>(*cgo, includeInactive, out);
}

}  // namespace engine

// The script name of callbacks over scene objects (EventAction<GameObject>).
ORV_SCRIPT_NAME(engine::GameObject, "Engine.GameObject");
