#pragma once
// The engine's event actions over plain values.
#include <cstdint>
#include <string>

#include "Delegate.h"

namespace engine {

// An event action over a text and two integers.
ORV_CALLBACK_TYPE(EventActionStringIntInt, "Engine.Events.EventAction<string,int,int>",
                  void(std::string arg0, int32_t arg1, int32_t arg2));

}  // namespace engine
