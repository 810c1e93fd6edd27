#include "Core.h"

namespace Orv {

std::optional<std::string> Core::ButtonSoundEffect;
bool Core::GlobalSoundOpen = false;

}  // namespace Orv
