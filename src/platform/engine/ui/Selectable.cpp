/*
 * Implements widgets worked by the pointer: a button, a toggle, a slider, a scroll bar and a text
 * field. Their value setters follow one pattern: limit the new value where limits apply, stop if
 * nothing changed, store it, update the visuals and raise the event last, so listeners see the
 * finished state. AxisValue does this for the slider and the scroll bar, which supply Clamp,
 * ValueAt and UpdateVisuals; a press or drag passes through FractionAt and ValueAt on its way to
 * the setter. The Awake methods limit the initial values without raising events.
 */
#include "Selectable.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

bool IsHorizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
bool IsReversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

float& Axis(Vector2& v, SliderDirection d) { return IsHorizontal(d) ? v.x : v.y; }

// Where a screen point lies along the widget's axis, from its start end: 0..1.
float FractionAt(const Transform& t, const Vector2& p, SliderDirection d) {
    const Rect r = WorldRectOf(t);
    const float length = IsHorizontal(d) ? r.width : r.height;
    if (!(length > 0)) return 0;
    float f = IsHorizontal(d) ? (p.x - r.x) / length : (p.y - r.y) / length;
    f = std::clamp(f, 0.0f, 1.0f);
    // A point 30 along a width of 100 gives 0.3 from left to right and 0.7 from right to left.
    return IsReversed(d) ? 1.0f - f : f;
}

// Places a span [from, to] (fractions from the start end) on the axis of a rectangle's anchors.
void SetAnchorSpan(RectTransform& rt, SliderDirection d, float from, float to) {
    // Mirroring also swaps the ends, so the lower anchor stays the smaller one: 0..0.3 becomes
    // 0.7..1.
    if (IsReversed(d)) {
        const float a = 1.0f - to;
        to = 1.0f - from;
        from = a;
    }
    Axis(rt.anchorMin, d) = from;
    Axis(rt.anchorMax, d) = to;
}

// A null event passes as a left click, so the click handlers can be called without one.
// SetFromPointer needs a position and checks for null itself.
bool IsLeft(const PointerEventPtr& e) { return !e || e->button == PointerEventData::InputButton::Left; }

}  // namespace

// ---- Selectable -----------------------------------------------------------------------

void Selectable::SetInteractable(bool on) {
    if (on == m_interactable) return;
    m_interactable = on;
    // Switching off in mid-press drops the press, so it does not come back when the widget is
    // switched on again.
    if (!on) m_pointerDown = false;
}

void Selectable::OnPointerDown(const PointerEventPtr& e) {
    if (IsInteractable() && IsLeft(e)) m_pointerDown = true;
}
void Selectable::OnPointerUp(const PointerEventPtr& e) {
    // Accepted even when the widget is not interactable, so the flag can't get stuck.
    if (IsLeft(e)) m_pointerDown = false;
}
void Selectable::OnPointerEnter(const PointerEventPtr&) { m_pointerInside = true; }
void Selectable::OnPointerExit(const PointerEventPtr&) { m_pointerInside = false; }

// Clears a press or hover that was cut off, so neither is still set at the next enabling.
void Selectable::OnDisable() {
    m_pointerDown = false;
    m_pointerInside = false;
}

// ---- Button ---------------------------------------------------------------------------

void Button::OnPointerClick(const PointerEventPtr& e) {
    if (!IsLeft(e) || !IsInteractable()) return;
    onClick->Invoke();
}

// ---- Toggle ---------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (on == m_isOn) return;
    m_isOn = on;
    UpdateGraphic();
    if (notify) onValueChanged->Invoke(m_isOn);
}

void Toggle::UpdateGraphic() {
    if (IsAlive(graphic)) graphic->SetEnabled(m_isOn);
}

void Toggle::OnPointerClick(const PointerEventPtr& e) {
    if (!IsLeft(e) || !IsInteractable()) return;
    SetIsOn(!m_isOn);
}

// ---- AxisValue ------------------------------------------------------------------------

void AxisValue::Awake() {
    m_value = Clamp(m_value);
    UpdateVisuals();
}

void AxisValue::Set(float v, bool notify) {
    // The comparison comes after the limiting: a slider already at its maximum of 10 that is asked
    // for 15 does not raise the event again.
    if (!Assign(m_value, Clamp(v))) return;
    UpdateVisuals();
    if (notify) onValueChanged->Invoke(m_value);
}

void AxisValue::SetDirection(SliderDirection d) {
    if (Assign(m_direction, d)) UpdateVisuals();
}

void AxisValue::SetFromPointer(const PointerEventPtr& e) {
    if (!e || !IsLeft(e) || !IsInteractable()) return;
    if (auto t = transform()) SetValue(ValueAt(FractionAt(*t, e->position, m_direction)));
}

void AxisValue::OnPointerDown(const PointerEventPtr& e) {
    // The base class records the press first; then the value jumps to the pointer without waiting
    // for a drag.
    Selectable::OnPointerDown(e);
    SetFromPointer(e);
}

void AxisValue::OnDrag(const PointerEventPtr& e) { SetFromPointer(e); }

// ---- Slider ---------------------------------------------------------------------------

float Slider::Clamp(float v) const {
    // The limits may be given in reverse order, but std::clamp needs the lower one first.
    float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
    if (m_wholeNumbers) {
        // Whole numbers inside the range, when it holds any.
        const float clo = std::ceil(lo), fhi = std::floor(hi);
        // A range of 1.5..4.2 narrows to 2..4. One of 0.2..0.8 holds no whole number (1 > 0) and
        // stays as it is.
        if (clo <= fhi) {
            lo = clo;
            hi = fhi;
        }
    }
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // The second clamp matters when the range holds no whole number: in 0.2..0.8, a value of 0.6
    // rounds to 1 and is brought back to 0.8.
    if (m_wholeNumbers) v = std::clamp(std::nearbyint(v), lo, hi);
    return v;
}

void Slider::SetMinValue(float v) {
    if (!Assign(m_minValue, v)) return;
    Set(m_value, true);
    // Needed even when the value stays the same, because its share of the range changes: 5 in
    // 0..10 sits at 0.5, in 0..20 at 0.25.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!Assign(m_maxValue, v)) return;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    if (!Assign(m_wholeNumbers, on)) return;
    Set(m_value, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (m_maxValue == m_minValue) return 0;
    // Reversed limits work as well, since both differences change sign: 7 between 10 and 0 gives
    // -3 / -10 = 0.3.
    return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(ValueAt(std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f))); }

float Slider::ValueAt(float fraction) const { return m_minValue + (m_maxValue - m_minValue) * fraction; }

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (IsAlive(fillRect)) SetAnchorSpan(*fillRect, m_direction, 0, t);
    // Equal anchors move the handle along the axis without stretching it.
    if (IsAlive(handleRect)) SetAnchorSpan(*handleRect, m_direction, t, t);
}

// ---- Scrollbar ------------------------------------------------------------------------

void Scrollbar::Awake() {
    m_size = std::isnan(m_size) ? 0.0f : std::clamp(m_size, 0.0f, 1.0f);
    m_numberOfSteps = std::max(m_numberOfSteps, 0);
    // Comes last because it limits the value with the step count and draws with the size, both
    // corrected above.
    AxisValue::Awake();
}

float Scrollbar::Clamp(float v) const {
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    if (m_numberOfSteps > 1) {
        // Five steps make four intervals: 0.3 * 4 = 1.2 rounds to 1 and gives 0.25. With a count
        // of 0 or 1 the value moves freely.
        const float steps = static_cast<float>(m_numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::SetSize(float s) {
    if (Assign(m_size, std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f))) UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
    if (Assign(m_numberOfSteps, std::max(n, 0))) Set(m_value, true);
}

void Scrollbar::UpdateVisuals() {
    if (!IsAlive(handleRect)) return;
    // The handle travels only the room it leaves free: at size 0.2, a value of 0.5 spans 0.4..0.6
    // and a value of 1 spans 0.8..1.
    const float start = m_value * (1.0f - m_size);
    SetAnchorSpan(*handleRect, m_direction, start, start + m_size);
}

float Scrollbar::ValueAt(float fraction) const {
    const float room = 1.0f - m_size;
    // Puts the middle of the handle under the pointer. At size 0.2, a fraction of 0.05 gives
    // -0.0625, which Clamp raises to 0. A handle that fills the bar has no room, so the value is
    // 0.
    return room > 0 ? (fraction - m_size * 0.5f) / room : 0.0f;
}

// ---- InputField -----------------------------------------------------------------------

std::size_t InputField::CharacterCount(const std::string& s) {
    std::size_t n = 0;
    // Counts the bytes that start a UTF-8 character and skips continuation bytes (binary
    // 10xxxxxx), so a two-byte letter counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string InputField::Cut(const std::string& t) const {
    if (m_characterLimit <= 0) return t;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
        // Cuts at the first byte of the character past the limit, so no character is split: with a
        // limit of 2, "aéb" is cut at byte 3 and leaves "aé".
        if (chars == static_cast<std::size_t>(m_characterLimit)) return t.substr(0, i);
        ++chars;
    }
    return t;
}

void InputField::Awake() {
    m_characterLimit = std::max(m_characterLimit, 0);
    m_text = Cut(m_text);
    UpdateLabel();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Focus is dropped without raising onEndEdit, unlike in DeactivateInputField.
    m_focused = false;
}

void InputField::Set(const std::string& t, bool notify) {
    const std::string next = Cut(t);
    if (next == m_text) return;
    m_text = next;
    UpdateLabel();
    if (notify) onValueChanged->Invoke(m_text);
}

void InputField::SetCharacterLimit(int limit) {
    limit = std::max(limit, 0);
    if (limit == m_characterLimit) return;
    m_characterLimit = limit;
    // Running the current text through Set applies the new limit and raises the event only if
    // something was cut off.
    Set(m_text, true);
}

void InputField::UpdateLabel() {
    if (IsAlive(textComponent)) textComponent->SetText(m_text);
    if (IsAlive(placeholder)) placeholder->SetEnabled(m_text.empty());
}

void InputField::ActivateInputField() {
    if (IsInteractable()) m_focused = true;
}

void InputField::DeactivateInputField() {
    // Keeps onEndEdit to one call for each time the field had focus.
    if (!m_focused) return;
    m_focused = false;
    onEndEdit->Invoke(m_text);
}

void InputField::AppendText(const std::string& typed) {
    if (!m_focused || !IsInteractable() || typed.empty()) return;
    SetText(m_text + typed);
}

void InputField::OnPointerClick(const PointerEventPtr& e) {
    if (IsLeft(e)) ActivateInputField();
}

}  // namespace engine::ui
