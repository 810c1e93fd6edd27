#pragma once
// The manager creation convention. A manager keeps its single instance in a static slot; when
// the slot is empty or holds a destroyed component, the accessor makes a scene object named
// after the class, adds the component (whose wake may fill the slot itself), and hangs the
// object under "GameApplication", made when missing. Starting a manager is a separate call.
#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace Orv {

inline constexpr const char* kRootObjectName = "GameApplication";

// Finds the active "GameApplication" object, making an empty one when there is none.
std::shared_ptr<engine::GameObject> FindOrCreateRootObject();

template <class T>
std::shared_ptr<T> CreateManager(const std::string& className) {
    auto go = engine::GameObject::Create(className);
    auto component = go->AddComponent<T>();
    go->transform()->SetParent(FindOrCreateRootObject()->transform());
    return component;
}

// For managers whose slot is a plain shared_ptr (main thread only).
template <class T>
std::shared_ptr<T> ManagerInstance(std::shared_ptr<T>& slot, const std::string& className) {
    if (!engine::IsAlive(slot)) {
        auto made = CreateManager<T>(className);
        if (!engine::IsAlive(slot)) slot = made;
    }
    return slot;
}

}  // namespace Orv
