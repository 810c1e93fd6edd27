#pragma once
// Registers the script-driven components (LuaBehaviour, LuaViewBehaviour, LuaGridCell,
// LuaEnhancedScrollerCellView) and their binding records with the engine's component registry,
// so templates and scenes from content carry them. Idempotent; main thread only.
namespace Orv {
void RegisterScriptComponentTypes();
}
