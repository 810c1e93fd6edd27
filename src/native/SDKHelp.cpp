/*
 * Forwards to the engine's debug class, and only ever switches logging on.
 */
#include "SDKHelp.h"

#include "engine/Debug.h"

namespace Orv {

void SDKHelp::LogEnable() { engine::Debug::SetLogEnabled(true); }

}  // namespace Orv
