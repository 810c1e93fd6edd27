#pragma once
// Widgets a pointer works: the selectable base (interactable flag, pressed and hover state) and
// the button, toggle, slider, scroll bar and input field built on it. Each widget raises its
// event (UIEvent.h) when the user changes it and when code sets its value through the plain
// setter; the ...WithoutNotify setters change the value silently. Values read from templates
// are made valid (clamped, rounded, cut) when the widget wakes, without an event. A widget that
// is not interactable, or not active and enabled, ignores the pointer. Main thread only.
#include <memory>
#include <string>

#include "../Component.h"
#include "../Transform.h"
#include "EventHandlers.h"
#include "Graphic.h"
#include "Text.h"
#include "UIEvent.h"

namespace engine::ui {

// Registers the UI component types with the component registry (ComponentRegistry.cpp).
void RegisterUiTypes();

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    std::string GetTypeName() const override { return "Selectable"; }

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    // Interactable, active and enabled: the widget takes pointer input.
    bool IsInteractable() const { return m_interactable && isActiveAndEnabled(); }

    // The graphic that shows the widget's state (may be null).
    std::shared_ptr<Graphic> targetGraphic;
    // How the state shows on the target graphic (nothing is drawn here; kept for the content).
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    Transition transition = Transition::ColorTint;

    bool isPointerDown() const { return m_pointerDown; }
    bool isPointerInside() const { return m_pointerInside; }

    void OnPointerDown(const PointerEventPtr& eventData) override;
    void OnPointerUp(const PointerEventPtr& eventData) override;
    void OnPointerEnter(const PointerEventPtr& eventData) override;
    void OnPointerExit(const PointerEventPtr& eventData) override;

protected:
    void OnDisable() override;

private:
    bool m_interactable = true;
    bool m_pointerDown = false;
    bool m_pointerInside = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    std::string GetTypeName() const override { return "Button"; }

    // Raised by a left click while the button is interactable.
    const std::shared_ptr<UIEventVoid> onClick = std::make_shared<UIEventVoid>();

    void OnPointerClick(const PointerEventPtr& eventData) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    std::string GetTypeName() const override { return "Toggle"; }

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    // Shown while the toggle is on (enabled) and hidden while it is off (disabled); may be null.
    std::shared_ptr<Graphic> graphic;
    const std::shared_ptr<UIEventBool> onValueChanged = std::make_shared<UIEventBool>();

    void OnPointerClick(const PointerEventPtr& eventData) override;

protected:
    void Awake() override { UpdateGraphic(); }

private:
    friend void RegisterUiTypes();
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool m_isOn = false;
};

// The axis and the end a slider or scroll bar grows from.
enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A widget holding one number shown along an axis: the slider and the scroll bar. A press or a
// drag sets the value the pointer's place on the axis stands for.
class AxisValue : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    std::string GetTypeName() const override { return "AxisValue"; }

    float value() const { return m_value; }
    // Made valid (the kind's own rule); raises onValueChanged when the stored value changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    SliderDirection direction() const { return m_direction; }
    void SetDirection(SliderDirection d);

    const std::shared_ptr<UIEventFloat> onValueChanged = std::make_shared<UIEventFloat>();

    void OnPointerDown(const PointerEventPtr& eventData) override;
    void OnInitializePotentialDrag(const PointerEventPtr& eventData) override {}
    void OnDrag(const PointerEventPtr& eventData) override;

protected:
    AxisValue() = default;
    void Awake() override;
    void Set(float v, bool notify);
    virtual float Clamp(float v) const = 0;
    virtual void UpdateVisuals() = 0;
    // The value a pointer at `fraction` of the axis (0..1 from its start end) asks for.
    virtual float ValueAt(float fraction) const = 0;

    // Read from templates as authored; made valid when the widget wakes.
    float m_value = 0;
    SliderDirection m_direction = SliderDirection::LeftToRight;

private:
    friend void RegisterUiTypes();
    void SetFromPointer(const PointerEventPtr& e);
};

class Slider : public AxisValue {
public:
    std::string GetTypeName() const override { return "Slider"; }

    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    bool wholeNumbers() const { return m_wholeNumbers; }
    // Changing a bound or the rounding re-clamps the value (raising the event when it changes).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    // Values are clamped between the bounds (NaN gives the lower bound) and, with
    // wholeNumbers, rounded to a whole number (halves to even) inside them.
    // The value as a fraction of the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    // The fill grows with the value; the handle sits at it. Either may be null.
    std::shared_ptr<RectTransform> fillRect;
    std::shared_ptr<RectTransform> handleRect;

protected:
    float Clamp(float v) const override;
    void UpdateVisuals() override;
    float ValueAt(float fraction) const override;

private:
    friend void RegisterUiTypes();
    float m_minValue = 0;
    float m_maxValue = 1;
    bool m_wholeNumbers = false;
};

class Scrollbar : public AxisValue {
public:
    std::string GetTypeName() const override { return "Scrollbar"; }

    // Values are 0..1 (NaN gives 0), moved to the nearest step when numberOfSteps is 2 or more.
    // The handle's share of the bar, 0..1.
    float size() const { return m_size; }
    void SetSize(float s);
    int numberOfSteps() const { return m_numberOfSteps; }
    void SetNumberOfSteps(int n);

    std::shared_ptr<RectTransform> handleRect;

protected:
    void Awake() override;
    float Clamp(float v) const override;
    void UpdateVisuals() override;
    // The handle's centre follows the pointer.
    float ValueAt(float fraction) const override;

private:
    friend void RegisterUiTypes();
    float m_size = 0.2f;
    int m_numberOfSteps = 0;
};

class InputField : public Selectable, public IPointerClickHandler {
public:
    std::string GetTypeName() const override { return "InputField"; }

    const std::string& text() const { return m_text; }
    // Cut to characterLimit characters (whole UTF-8 characters); raises onValueChanged when the
    // text changes.
    void SetText(const std::string& t) { Set(t, true); }
    void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
    // Characters allowed, 0 for no limit (negative values are stored as 0). A new limit cuts
    // the text, raising onValueChanged.
    int characterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int limit);

    // The text that shows the field's content and the graphic shown while it is empty.
    std::shared_ptr<TextGraphic> textComponent;
    std::shared_ptr<Graphic> placeholder;

    // Raised at every change of the text, and when editing ends with the final text.
    const std::shared_ptr<UIEventString> onValueChanged = std::make_shared<UIEventString>();
    const std::shared_ptr<UIEventString> onEndEdit = std::make_shared<UIEventString>();

    bool isFocused() const { return m_focused; }
    // Starts editing (an interactable field only).
    void ActivateInputField();
    // Ends editing, raising onEndEdit when the field was being edited.
    void DeactivateInputField();
    // Typed characters, added at the end while the field is being edited, up to the limit.
    void AppendText(const std::string& typed);

    void OnPointerClick(const PointerEventPtr& eventData) override;

    // The number of UTF-8 characters in s.
    static std::size_t CharacterCount(const std::string& s);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    friend void RegisterUiTypes();
    std::string Cut(const std::string& t) const;
    void Set(const std::string& t, bool notify);
    void UpdateLabel();

    std::string m_text;
    int m_characterLimit = 0;
    bool m_focused = false;
};

}  // namespace engine::ui
