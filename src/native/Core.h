#pragma once
// App-wide settings that scripts read and set: the click sound and whether sounds are on, and
// the application's version texts.
#include <optional>
#include <string>

namespace Orv {

class Core {
public:
    // The default click-sound name; none until a script sets it.
    static std::optional<std::string> ButtonSoundEffect;
    // Click sounds play only while this is true.
    static bool GlobalSoundOpen;
    // The version text; "" (nothing sets it).
    static std::string s_version;

    static const std::string& Version() { return s_version; }
    static std::string iOSIdentifier() { return std::string(); }
};

// The system clipboard, through the engine's text editing and copy buffer.
struct ClipboardExtension {
    static void CopyToClipboard(const std::string& str);
    static std::string GetClipboardString();
};

}  // namespace Orv
