#pragma once
// The engine's event actions over plain values.
#include <cstdint>
#include <memory>
#include <string>

#include "Delegate.h"

namespace engine {

class GameObject;

// An event action over a text and two integers.
ORV_CALLBACK_TYPE(EventActionStringIntInt, "Engine.Events.EventAction<string,int,int>",
                  void(std::string arg0, int32_t arg1, int32_t arg2));

// An event action over a scene object and an integer.
ORV_CALLBACK_TYPE(EventActionGameObjectInt, "Engine.Events.EventAction<Engine.GameObject,int>",
                  void(std::shared_ptr<GameObject> arg0, int32_t arg1));

}  // namespace engine
