// The UI component types as content sets them (docs/content-formats.md lists the fields).
#include "../assets/ComponentRegistry.h"
#include "../assets/DataAssets.h"
#include "../assets/Sprite.h"
#include "../assets/Texture2D.h"
#include "EventField.h"
#include "Graphic.h"
#include "ScrollRect.h"
#include "Raycast.h"
#include "Selectable.h"
#include "Text.h"

namespace engine::ui {

// Enum names come first, then the graphics, then the widgets. Each Inherit names a type registered
// further up in this function. A Property goes through the class's getter and setter, while a
// Field is bound to the data member itself, so no setter runs when content sets it. The choice
// between the two therefore decides whether the class gets to react to a value.
void RegisterUiTypes() {
    // A plain record and not a component: a target and the name of a method on it.
    RecordType<PersistentCall>::Define("PersistentCall")
        .Field("target", &PersistentCall::target)
        .Field("methodName", &PersistentCall::methodName);
    // The strings are the names content uses and are separate from the C++ enumerators, so an
    // enumerator can be renamed freely while its string has to stay.
    RegisterEnumNames<Image::Type>(
        {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}, {"Tiled", Image::Type::Tiled}, {"Filled", Image::Type::Filled}});
    // Read by the transition field of Selectable, which the widgets inheriting from it share.
    RegisterEnumNames<Selectable::Transition>({{"None", Selectable::Transition::None},
                                               {"ColorTint", Selectable::Transition::ColorTint},
                                               {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                               {"Animation", Selectable::Transition::Animation}});
    // Only the method has names; the matching fillOrigin is registered below as a plain int.
    RegisterEnumNames<Image::FillMethod>({{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical}});
    // The row comes first in each name and the column second, three of each.
    RegisterEnumNames<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                                   {"UpperCenter", TextAnchor::UpperCenter},
                                   {"UpperRight", TextAnchor::UpperRight},
                                   {"MiddleLeft", TextAnchor::MiddleLeft},
                                   {"MiddleCenter", TextAnchor::MiddleCenter},
                                   {"MiddleRight", TextAnchor::MiddleRight},
                                   {"LowerLeft", TextAnchor::LowerLeft},
                                   {"LowerCenter", TextAnchor::LowerCenter},
                                   {"LowerRight", TextAnchor::LowerRight}});
    // One table serves both the slider and the scroll bar, which get their direction field from
    // the axis helper below.
    RegisterEnumNames<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                        {"RightToLeft", SliderDirection::RightToLeft},
                                        {"BottomToTop", SliderDirection::BottomToTop},
                                        {"TopToBottom", SliderDirection::TopToBottom}});

    // Graphics. The two bases are not made from content themselves.
    ComponentRegistry::Register<Graphic>("Graphic", nullptr)
        .Property<Color>(
            "color", [](const Graphic& g) { return g.color(); }, [](Graphic& g, const Color& c) { g.SetColor(c); })
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property<std::shared_ptr<Material>>(
            "material", [](const Graphic& g) { return g.material(); },
            [](Graphic& g, const std::shared_ptr<Material>& m) { g.SetMaterial(m); });
    // Adds to the color, raycastTarget and material taken from Graphic. The lambdas pass values on
    // unchanged, so any limit on a value such as fillAmount is up to its setter.
    ComponentRegistry::Register<Image>("Image")
        .Inherit<Graphic>()
        .Property<std::shared_ptr<Sprite>>(
            "sprite", [](const Image& i) { return i.sprite(); }, [](Image& i, const std::shared_ptr<Sprite>& s) { i.SetSprite(s); })
        .Property<Image::Type>(
            "type", [](const Image& i) { return i.type(); }, [](Image& i, const Image::Type& t) { i.SetType(t); })
        .Property<Image::FillMethod>(
            "fillMethod", [](const Image& i) { return i.fillMethod(); },
            [](Image& i, const Image::FillMethod& m) { i.SetFillMethod(m); })
        .Property<int>(
            "fillOrigin", [](const Image& i) { return i.fillOrigin(); }, [](Image& i, const int& o) { i.SetFillOrigin(o); })
        .Property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); }, [](Image& i, const float& a) { i.SetFillAmount(a); })
        .Property<bool>(
            "preserveAspect", [](const Image& i) { return i.preserveAspect(); },
            [](Image& i, const bool& p) { i.SetPreserveAspect(p); });
    // Takes a texture and a rectangle where Image takes a sprite, and has none of Image's type or
    // fill keys.
    ComponentRegistry::Register<RawImage>("RawImage")
        .Inherit<Graphic>()
        .Property<std::shared_ptr<Texture>>(
            "texture", [](const RawImage& i) { return i.texture(); },
            [](RawImage& i, const std::shared_ptr<Texture>& t) { i.SetTexture(t); })
        .Property<Rect>(
            "uvRect", [](const RawImage& i) { return i.uvRect(); }, [](RawImage& i, const Rect& r) { i.SetUvRect(r); });

    // Registered with nullptr like Graphic, as the shared base of the three text types below. The
    // rich text flag is left out here because its key differs between them.
    ComponentRegistry::Register<TextGraphic>("TextGraphic", nullptr)
        .Inherit<Graphic>()
        .Property<std::string>(
            "text", [](const TextGraphic& t) { return t.text(); }, [](TextGraphic& t, const std::string& s) { t.SetText(s); })
        .Property<int>(
            "fontSize", [](const TextGraphic& t) { return t.fontSize(); }, [](TextGraphic& t, const int& s) { t.SetFontSize(s); })
        .Property<TextAnchor>(
            "alignment", [](const TextGraphic& t) { return t.alignment(); },
            [](TextGraphic& t, const TextAnchor& a) { t.SetAlignment(a); });
    // Binds the one TextGraphic flag under the key each type uses. The lambdas take the base
    // class, which works for all three as they derive from it. The builder's type is a template
    // parameter, so the call needs the template keyword to parse.
    auto richFlag = [](const char* name, auto builder) {
        builder.template Property<bool>(
            name, [](const TextGraphic& t) { return t.richText(); }, [](TextGraphic& t, const bool& on) { t.SetRichText(on); });
    };
    // Text answers to supportRichText and the two types after it to richText; content written for
    // one key does not set the flag on the other kind.
    richFlag("supportRichText", ComponentRegistry::Register<Text>("Text").Inherit<TextGraphic>());
    richFlag("richText", ComponentRegistry::Register<DistanceFieldText>("DistanceFieldText").Inherit<TextGraphic>());
    richFlag("richText", ComponentRegistry::Register<RichMeshText>("RichMeshText").Inherit<TextGraphic>());

    // This type and the next have no settings of their own; registering them makes their names
    // known to content.
    ComponentRegistry::Register<RectClip>("RectClip");
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");

    // Widgets.
    ComponentRegistry::Register<Selectable>("Selectable")
        .Property<bool>(
            "interactable", [](const Selectable& s) { return s.interactable(); },
            [](Selectable& s, const bool& on) { s.SetInteractable(on); })
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("transition", &Selectable::transition);
    // Kept in a variable because EventField is a free function that takes the builder and so
    // cannot be part of the chain.
    auto button = ComponentRegistry::Register<Button>("Button").Inherit<Selectable>();
    EventField(button, "onClick", &Button::onClick);

    // isOn is bound to the member, so setting it from content runs no setter.
    auto toggle = ComponentRegistry::Register<Toggle>("Toggle")
                      .Inherit<Selectable>()
                      .Field("isOn", &Toggle::m_isOn)
                      .Field("graphic", &Toggle::graphic);
    EventField(toggle, "onValueChanged", &Toggle::onValueChanged);

    // The value and direction of the slider and the scroll bar, as authored.
    auto axis = [](auto builder) {
        // These members belong to AxisValue, which is not registered as a type itself, so the
        // helper adds them to each builder in place of an Inherit. It returns the builder so that
        // the caller can chain the widget's own fields after the shared ones.
        builder.Field("value", &AxisValue::m_value).Field("direction", &AxisValue::m_direction);
        EventField(builder, "onValueChanged", &AxisValue::onValueChanged);
        return builder;
    };
    // The value and its limits are all bound as plain members, so the order in which content sets
    // them makes no difference: a value of 50 with a maxValue of 100 arrives as 50 even if the
    // limit comes later.
    axis(ComponentRegistry::Register<Slider>("Slider").Inherit<Selectable>())
        .Field("minValue", &Slider::m_minValue)
        .Field("maxValue", &Slider::m_maxValue)
        .Field("wholeNumbers", &Slider::m_wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
    // Shares value, direction and onValueChanged with the slider through axis, but has no minimum
    // or maximum keys.
    axis(ComponentRegistry::Register<Scrollbar>("Scrollbar").Inherit<Selectable>())
        .Field("size", &Scrollbar::m_size)
        .Field("numberOfSteps", &Scrollbar::m_numberOfSteps)
        .Field("handleRect", &Scrollbar::handleRect);

    // The text goes straight into m_text, without the activation and AppendText that UIInput::Type
    // uses for typed input.
    auto input = ComponentRegistry::Register<InputField>("InputField")
                     .Inherit<Selectable>()
                     .Field("text", &InputField::m_text)
                     .Field("characterLimit", &InputField::m_characterLimit)
                     .Field("textComponent", &InputField::textComponent)
                     .Field("placeholder", &InputField::placeholder);
    EventField(input, "onValueChanged", &InputField::onValueChanged);
    // The event that follows when UIInput::EndEdit takes the focus from a field.
    EventField(input, "onEndEdit", &InputField::onEndEdit);

    // Has no Inherit, so unlike the widgets above it takes no interactable, targetGraphic or
    // transition keys.
    auto scroll = ComponentRegistry::Register<ScrollRect>("ScrollRect")
                      .Field("content", &ScrollRect::content)
                      .Field("viewport", &ScrollRect::viewport)
                      .Field("horizontal", &ScrollRect::horizontal)
                      .Field("vertical", &ScrollRect::vertical)
                      .Field("inertia", &ScrollRect::inertia)
                      .Field("decelerationRate", &ScrollRect::decelerationRate)
                      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
                      .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
                      .Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    EventField(scroll, "onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace engine::ui
