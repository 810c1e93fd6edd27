#pragma once
// Framework operations on the engine's UI button, text and image, registered as members of
// those widgets' script classes (the widget is the first argument): one click behaviour for
// every button (an optional click sound from the app-wide settings, then the action), a label
// shortcut, a vertex-alpha fade of texts and a grey switch for images. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/UIEvent.h"

namespace engine::ui {
class Button;
class Text;
class Image;
}  // namespace engine::ui
namespace tween {
class Tween;
}
namespace lua {
class Registrar;
}

namespace Orv {

class ButtonLuaExtension {
public:
    // Replaces the button's run-time click listeners with one that, when bOpen, plays the click
    // sound (soundEffect, or Core.ButtonSoundEffect as of the first click at which that is set)
    // while Core.GlobalSoundOpen, at the active object "lowPriority" or else at the button; then
    // calls `call` when set.
    static void AddClickListener(const std::shared_ptr<engine::ui::Button>& btn,
                                 const std::shared_ptr<engine::EventAction0>& call, bool bOpen = true,
                                 std::optional<std::string> soundEffect = std::nullopt);
    // The UI text of the child "Text": set (nothing without one) and read ("" without one).
    static void SetText(const std::shared_ptr<engine::ui::Button>& btn, const std::string& text);
    static std::string GetText(const std::shared_ptr<engine::ui::Button>& btn);

    // The script members on the current class (the button's).
    static void RegisterMembers(lua::Registrar& r);
};

class TextLuaExtension {
public:
    static void SetString(const std::shared_ptr<engine::ui::Text>& uiText, const std::string& txt);
    // Fades the text's DoRichTextFade (added when missing, starting at 1) from its alpha now to
    // endAlpha over duration seconds; the running tween.
    static std::shared_ptr<tween::Tween> DoRichTextFade(const std::shared_ptr<engine::ui::Text>& text, float endAlpha,
                                                        float duration);
    static void RegisterMembers(lua::Registrar& r);
};

class ImageLuaExtension {
public:
    // The Grey switch of the image's object; nothing without one.
    static void SetGrey(const std::shared_ptr<engine::ui::Image>& img, bool isGrey);
    static void RegisterMembers(lua::Registrar& r);
};

}  // namespace Orv
