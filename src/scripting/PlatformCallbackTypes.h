#pragma once
// The standard and engine callback types that framework members take, besides the framework's
// own: X(<C++ type>, "<module path>", "<constructor name>").
#include "engine/Delegate.h"
#include "engine/GameObject.h"

namespace Std {
// The standard action without arguments.
ORV_CALLBACK_TYPE(Action0, "Std.Action", void());
}  // namespace Std

#define ORV_PLATFORM_CALLBACK_TYPES(X) \
    X(Std::Action0, "Std", "Action") \
    X(engine::EventAction<engine::GameObject>, "Engine.Events", "EventAction_Engine_GameObject")
