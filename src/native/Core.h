#pragma once
// App-wide click-sound settings that scripts read and set.
#include <optional>
#include <string>

namespace Orv {

class Core {
public:
    // The default click-sound name; none until a script sets it.
    static std::optional<std::string> ButtonSoundEffect;
    // Click sounds play only while this is true.
    static bool GlobalSoundOpen;
};

}  // namespace Orv
