#pragma once
#include <string>

namespace orvplayer {
// Puts on the scene a behaviour that awaits one asset load (a template, by logical path) in
// a routine and logs what arrived: "player: loaded <name>", or "player: nothing at <path>".
void StartAssetProbe(const std::string& path);
}  // namespace orvplayer
