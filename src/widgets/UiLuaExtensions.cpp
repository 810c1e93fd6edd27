/*
 * Runs script calls on buttons, texts and images, and binds them to the script classes through the
 * RegisterMembers methods. The operations first check that the widget is alive and throw if it is
 * not, while a missing label or Grey on a living widget is passed over quietly. AddClickListener
 * and DoRichTextFade leave closures behind that run later, on a click or a tween step; these hold
 * their UI object weakly and have to cope with its being gone.
 */
#include "UiLuaExtensions.h"

#include "app/SoundManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lua/Bind.h"
#include "native/Core.h"
#include "scripting/DelegateBridge.h"
#include "tween/Tween.h"
#include "widgets/DoRichTextFade.h"
#include "widgets/Grey.h"

namespace Orv {

using engine::IsAlive;

namespace {

// Gives null as soon as one step is missing: the button, its transform, the child, the child's
// object or its text component. Callers test only the final result.
std::shared_ptr<engine::ui::Text> Label(const std::shared_ptr<engine::ui::Button>& btn) {
    if (!IsAlive(btn)) return nullptr;
    auto child = btn->transform() ? btn->transform()->Find("Text") : nullptr;
    auto go = child ? child->gameObject() : nullptr;
    return go ? go->GetComponent<engine::ui::Text>() : nullptr;
}

// Turns a dead button into an exception before it is dereferenced, and returns the pointer so that
// the check can sit inside an expression.
std::shared_ptr<engine::ui::Button> Checked(const std::shared_ptr<engine::ui::Button>& btn) {
    if (!IsAlive(btn)) throw std::runtime_error("the button is null or destroyed");
    return btn;
}

// Default arguments are not part of a function pointer, so each argument count that scripts may
// use needs its own function. This one leaves bOpen true and the sound unset.
void Add2(const std::shared_ptr<engine::ui::Button>& b, std::shared_ptr<engine::EventAction0> call) {
    ButtonLuaExtension::AddClickListener(b, call);
}
void Add3(const std::shared_ptr<engine::ui::Button>& b, std::shared_ptr<engine::EventAction0> call, bool bOpen) {
    ButtonLuaExtension::AddClickListener(b, call, bOpen);
}
// An unset soundEffect leaves the choice to Core's default at click time.
void Add4(const std::shared_ptr<engine::ui::Button>& b, std::shared_ptr<engine::EventAction0> call, bool bOpen,
          std::optional<std::string> soundEffect) {
    ButtonLuaExtension::AddClickListener(b, call, bOpen, std::move(soundEffect));
}

}  // namespace

void ButtonLuaExtension::AddClickListener(const std::shared_ptr<engine::ui::Button>& btn,
                                          const std::shared_ptr<engine::EventAction0>& call, bool bOpen,
                                          std::optional<std::string> soundEffect) {
    // Checked before the listeners are touched, so a failing call changes nothing.
    auto button = Checked(btn);
    // Without this a second call would add to the first, and one click would run both actions.
    button->onClick->RemoveAllListeners();
    // The listener is stored in the button's own event; a shared pointer captured there would form
    // a cycle that keeps the button alive.
    std::weak_ptr<engine::ui::Button> weak = button;
    // The captured sound name, filled in at the first click that finds the default set.
    auto sound = std::make_shared<std::optional<std::string>>(std::move(soundEffect));
    // A lambda's captured copies are const, so the sound name sits behind a shared pointer that
    // the listener can write through.
    button->onClick->AddListener(std::function<void()>([weak, call, bOpen, sound] {
        if (bOpen) {
            // Comes before the sound switch is tested, so even a muted click fixes the name. Later
            // changes to the default don't reach this listener.
            if (!*sound) *sound = Core::ButtonSoundEffect;
            // Read at each click, so flipping the switch also affects listeners added earlier.
            if (Core::GlobalSoundOpen) {
                auto at = engine::GameObject::Find("lowPriority");
                auto self = weak.lock();
                // The button serves as the place only when "lowPriority" is not found. With
                // neither, the sound is skipped and the action still runs.
                if (!at && self) at = self->gameObject();
                if (at) SoundManager::Instance()->Play(sound->value_or(""), at->transform(), 1, 1, false);
            }
        }
        // Last on purpose: the action may destroy the button, and nothing after it uses the
        // button.
        if (call) call->Invoke();
    }));
}

void ButtonLuaExtension::SetText(const std::shared_ptr<engine::ui::Button>& btn, const std::string& text) {
    if (auto label = Label(Checked(btn))) label->SetText(text);
}

std::string ButtonLuaExtension::GetText(const std::shared_ptr<engine::ui::Button>& btn) {
    auto label = Label(Checked(btn));
    return label ? label->text() : std::string();
}

void ButtonLuaExtension::RegisterMembers(lua::Registrar& r) {
    // A script passes two, three or four arguments, the button included, and the call goes to the
    // matching function.
    r.RegFunction("AddClickListener", lua::ExtensionOverloads<&Add2, &Add3, &Add4>);
    r.RegFunction("GetText", lua::Method<&ButtonLuaExtension::GetText>);
    r.RegFunction("SetText", lua::Method<&ButtonLuaExtension::SetText>);
}

void TextLuaExtension::SetString(const std::shared_ptr<engine::ui::Text>& uiText, const std::string& txt) {
    if (!IsAlive(uiText)) throw std::runtime_error("the text is null or destroyed");
    uiText->SetText(txt);
}

std::shared_ptr<tween::Tween> TextLuaExtension::DoRichTextFade(const std::shared_ptr<engine::ui::Text>& text,
                                                               float endAlpha, float duration) {
    if (!IsAlive(text) || !text->gameObject()) throw std::runtime_error("the text is null or destroyed");
    auto go = text->gameObject();
    // A second fade reuses the component and so starts from the alpha the first one left. The
    // Orv:: prefix is needed because the bare name means this method here.
    auto fade = go->GetComponent<Orv::DoRichTextFade>();
    if (!fade) fade = go->AddComponent<Orv::DoRichTextFade>();
    std::weak_ptr<Orv::DoRichTextFade> weak = fade;
    // The tween holds only a weak pointer, so a running fade does not keep the component alive;
    // once it is gone the read gives 0.
    return tween::Tween::To([weak] {
        auto f = weak.lock();
        return f ? f->Alpha() : 0.0f;
    },
                            [weak](float v) {
                                // A text destroyed while fading is simply no longer updated.
                                if (auto f = weak.lock(); IsAlive(f)) f->SetAlpha(v);
                            },
                            endAlpha, duration);
}

void TextLuaExtension::RegisterMembers(lua::Registrar& r) {
    r.RegFunction("SetString", lua::Method<&TextLuaExtension::SetString>);
    r.RegFunction("DoRichTextFade", lua::Method<&TextLuaExtension::DoRichTextFade>);
}

void ImageLuaExtension::SetGrey(const std::shared_ptr<engine::ui::Image>& img, bool isGrey) {
    if (!IsAlive(img) || !img->gameObject()) throw std::runtime_error("the image is null or destroyed");
    // Unlike the text fade, this does not add the missing component.
    if (auto grey = img->gameObject()->GetComponent<Grey>()) grey->SetGrey(isGrey);
}

void ImageLuaExtension::RegisterMembers(lua::Registrar& r) {
    r.RegFunction("SetGrey", lua::Method<&ImageLuaExtension::SetGrey>);
}

}  // namespace Orv
