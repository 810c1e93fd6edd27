#pragma once
// Components live on scene objects; behaviours add the per-frame lifecycle.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Object.h"
#include "Routine.h"

namespace engine {

class GameObject;
class Transform;
class Behaviour;

class Component : public Object {
public:
    using MessageHandler = std::function<void(const std::any&)>;

    // The object this component is on (kept after destruction so callers can still read it).
    std::shared_ptr<GameObject> gameObject() const { return m_gameObject.lock(); }
    std::shared_ptr<Transform> transform() const;
    template <class T>
    std::shared_ptr<T> GetComponent() const;

    std::string GetTypeName() const override { return "Component"; }

    // Receivers for messages by name (SendMessage, BroadcastMessage).
    void RegisterMessage(const std::string& name, MessageHandler handler);
    bool HasReceiver(const std::string& name) const { return m_receivers.count(name) != 0; }
    // False when no component ever registered a receiver under `name`: messaging can stop at once.
    static bool AnyReceiverEverRegistered(const std::string& name);

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend class Behaviour;
    std::weak_ptr<GameObject> m_gameObject;
    // Set by Behaviour's constructor: the frame loop's per-component tests need no cast.
    Behaviour* m_asBehaviour = nullptr;
    bool m_awoken = false;
    std::unordered_map<std::string, MessageHandler> m_receivers;
};

class Behaviour : public Component {
public:
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Start has run.
    bool hasStarted() const { return m_started; }
    std::string GetTypeName() const override { return "Behaviour"; }

    // Runs the routine's first step inside the call; later steps as its waits are met.
    std::shared_ptr<RoutineHandle> StartCoroutine(std::shared_ptr<IEnumerator> routine);
    std::shared_ptr<RoutineHandle> StartCoroutine(Coroutine&& routine) {
        return StartCoroutine(std::make_shared<Coroutine>(std::move(routine)));
    }
    void StopCoroutine(const std::shared_ptr<RoutineHandle>& handle);
    void StopAllCoroutines();

protected:
    Behaviour() { m_asBehaviour = this; }
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    // After a camera has rendered the scene (Camera::current() is that camera); once per
    // camera each frame.
    virtual void OnRenderObject() {}

private:
    friend class World;
    friend class GameObject;
    bool m_enabled = true;
    bool m_enableNotified = false;  // OnEnable ran and OnDisable has not
    std::size_t m_enabledSlot = 0;  // place in the world's enable order while notified
    bool m_started = false;
};

}  // namespace engine
