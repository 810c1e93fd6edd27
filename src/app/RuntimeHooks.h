#pragma once
// The framework's engine start-up hooks; the host calls this once before it boots the engine.
namespace Orv {
void RegisterRuntimeHooks();
}
