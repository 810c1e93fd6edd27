// The engine stand-in's UI classes as scripts see them: graphics, texts and widgets (module
// "Engine.UI"), the widget events (module "Engine.Events"), the pointer record and the input
// dispatcher (module "Engine.EventSystems"), and the rich-text mesh text (global table).
//
// Events: `button.onClick:AddListener(fn)` takes a function (or a callback of the event's
// action type, Engine.Events.EventAction, EventAction_float, ...); RemoveListener takes the same
// function or callback; RemoveAllListeners leaves the authored calls.
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "lua/Bind.h"
#include "widgets/UiLuaExtensions.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using namespace engine;
using namespace engine::ui;

namespace {

// ---- events ---------------------------------------------------------------------------

template <class E>
void AddListener(E& e, std::shared_ptr<typename E::Action> call) {
    // The parameter is the event's own action type, so a script function has already been turned
    // into a callback of that type when it arrives.
    e.AddListener(call);
}
template <class E>
void RemoveListener(E& e, std::shared_ptr<typename E::Action> call) {
    // Takes the same action type as AddListener, so a function or callback passes through the same
    // argument conversion on adding and on removing.
    e.RemoveListener(call);
}
template <class E>
void RemoveAllListeners(E& e) {
    e.RemoveAllListeners();
}
// The event without a value needs its own function, as InvokeValue needs a payload to pass.
void InvokeVoid(UIEventVoid& e) { e.Invoke(); }
// T is the payload type. It is named explicitly at each registration and must be the one the event
// class carries, or the method binding does not compile.
template <class T>
void InvokeValue(UIEvent<T>& e, T v) {
    e.Invoke(v);
}
template <class E>
int PersistentCount(E& e) {
    return e.GetPersistentEventCount();
}
template <class E>
std::string PersistentName(E& e, int index) {
    // The index is passed on as given, with no shift from Lua's habit of counting from 1.
    return e.GetPersistentMethodName(index);
}

// Registers one event class. Everything but Invoke can be made from E alone; Invoke differs in its
// parameters from event to event, so the caller supplies it as a ready Lua function.
template <class E, lua_CFunction Invoke>
void RegisterEvent(lua::Registrar& r, const char* name) {
    r.BeginClass<E>(name);
    r.RegFunction("AddListener", lua::Method<&AddListener<E>>);
    r.RegFunction("RemoveListener", lua::Method<&RemoveListener<E>>);
    r.RegFunction("RemoveAllListeners", lua::Method<&RemoveAllListeners<E>>);
    // As a bare lua_CFunction, Invoke carries no member kind, so it is stated here; the object
    // must come first on the stack.
    r.RegFunction("Invoke", Invoke, lua::MemberKind::Instance);
    r.RegFunction("GetPersistentEventCount", lua::Method<&PersistentCount<E>>);
    r.RegFunction("GetPersistentMethodName", lua::Method<&PersistentName<E>>);
    r.EndClass();
}

// ---- widgets --------------------------------------------------------------------------

int Alignment(TextGraphic& t) { return static_cast<int>(t.alignment()); }
// Scripts see alignment as a number from 0 to 8, the values of the constants registered on
// TextGraphic.
void SetAlignment(TextGraphic& t, int a) {
    // The test comes before the cast, so no number outside the list reaches the text. For example
    // 8 is LowerRight, while 9 throws and the old alignment stays.
    if (a < 0 || a > 8) throw lua::Error("alignment must be 0 to 8, got " + std::to_string(a));
    t.SetAlignment(static_cast<TextAnchor>(a));
}

int Direction(AxisValue& w) { return static_cast<int>(w.direction()); }
void SetDirection(AxisValue& w, int d) {
    // The limits match the four direction constants on AxisValue: 3 is TopToBottom and 4 throws.
    // Slider and Scrollbar share this check, as both derive from AxisValue.
    if (d < 0 || d > 3) throw lua::Error("direction must be 0 to 3, got " + std::to_string(d));
    w.SetDirection(static_cast<SliderDirection>(d));
}

int ImageType(Image& i) { return static_cast<int>(i.type()); }
void SetImageType(Image& i, int t) {
    // Accepts Simple (0) to Filled (3). If Image::Type gains a value, this limit and the constants
    // on Image have to grow with it.
    if (t < 0 || t > 3) throw lua::Error("type must be 0 to 3, got " + std::to_string(t));
    i.SetType(static_cast<Image::Type>(t));
}
int MovementType(ScrollRect& s) { return static_cast<int>(s.movementType); }
// Unlike the image setters, this one writes a plain field, so no ScrollRect method runs on
// assignment.
void SetMovementType(ScrollRect& s, int t) {
    // Accepts Unrestricted (0), Elastic (1) and Clamped (2); the error leaves the field unchanged.
    if (t < 0 || t > 2) throw lua::Error("movementType must be 0 to 2, got " + std::to_string(t));
    s.movementType = static_cast<ScrollRect::MovementType>(t);
}
int FillMethod(Image& i) { return static_cast<int>(i.fillMethod()); }
void SetFillMethod(Image& i, int m) {
    // Only Horizontal (0) and Vertical (1) are accepted, so a script can't select another fill
    // method by number.
    if (m < 0 || m > 1) throw lua::Error("fillMethod must be 0 or 1, got " + std::to_string(m));
    i.SetFillMethod(static_cast<Image::FillMethod>(m));
}

// ---- input ----------------------------------------------------------------------------

void Click(std::shared_ptr<GameObject> go) { UIInput::Click(go); }
// Press, Move and Release name the object as well as the point. The At forms below pass only a
// point and leave finding the object to UIInput.
void Press(std::shared_ptr<GameObject> go, Vector2 p) { UIInput::Press(go, p); }
void Move(std::shared_ptr<GameObject> go, Vector2 p) { UIInput::Move(go, p); }
void Release(std::shared_ptr<GameObject> go, Vector2 p) { UIInput::Release(go, p); }
void PressAt(Vector2 p) { UIInput::PressAt(p); }
void MoveAt(Vector2 p) { UIInput::MoveAt(p); }
void ReleaseAt(Vector2 p) { UIInput::ReleaseAt(p); }
// The number of steps is passed on unchecked; how the way from one point to the other is divided
// is up to UIInput.
void Drag(std::shared_ptr<GameObject> go, Vector2 from, Vector2 to, int steps) { UIInput::Drag(go, from, to, steps); }
void Scroll(std::shared_ptr<GameObject> go, Vector2 delta) { UIInput::Scroll(go, delta); }
float DragThreshold() { return UIInput::dragThreshold; }
// The threshold is a static member, so a change affects all later use of it and lasts until it is
// set again, not just for one drag.
void SetDragThreshold(float v) { UIInput::dragThreshold = v; }

// The button is converted to a plain number, and the record's registration gives it no setter.
int PointerButton(PointerEventData& e) { return static_cast<int>(e.button); }
bool Used(PointerEventData& e) { return e.used(); }

}  // namespace

void Engine_Events_UIEventWrap::Register(lua::Registrar& r) {
    // The text is the class name on the script side. It is separate from the C++ type name, so
    // renaming the type does not change what scripts see.
    RegisterEvent<UIEventVoid, lua::Method<&InvokeVoid>>(r, "UIEvent");
}
void Engine_Events_UIEventBoolWrap::Register(lua::Registrar& r) {
    // The payload in InvokeValue and the event type have to agree; the three registrations below
    // follow the same pattern with their own payloads.
    RegisterEvent<UIEventBool, lua::Method<&InvokeValue<bool>>>(r, "UIEventBool");
}
void Engine_Events_UIEventFloatWrap::Register(lua::Registrar& r) {
    RegisterEvent<UIEventFloat, lua::Method<&InvokeValue<float>>>(r, "UIEventFloat");
}
void Engine_Events_UIEventStringWrap::Register(lua::Registrar& r) {
    RegisterEvent<UIEventString, lua::Method<&InvokeValue<std::string>>>(r, "UIEventString");
}
void Engine_Events_UIEventVector2Wrap::Register(lua::Registrar& r) {
    RegisterEvent<UIEventVector2, lua::Method<&InvokeValue<Vector2>>>(r, "UIEventVector2");
}

void Engine_UI_GraphicWrap::Register(lua::Registrar& r) {
    // Image, RawImage and TextGraphic name Graphic as their base, so the members registered here
    // are not repeated on them.
    r.BeginClass<Graphic, Behaviour>("Graphic");
    r.RegFunction("SetVerticesDirty", lua::Method<&Graphic::SetVerticesDirty>);
    r.RegFunction("SetAllDirty", lua::Method<&Graphic::SetAllDirty>);
    // Reading uses color and writing uses SetColor, so an assignment from a script runs the
    // class's own setter code.
    r.RegVar("color", lua::Getter<&Graphic::color>, lua::Setter<&Graphic::SetColor>);
    // Getter and setter are not a matching pair: reading gives materialForRendering, writing calls
    // SetMaterial. A script should not count on reading back the very object it assigned.
    r.RegVar("material", lua::Getter<&Graphic::materialForRendering>, lua::Setter<&Graphic::SetMaterial>);
    // Read and written as one plain member, so no setter method runs when a script changes it.
    r.RegVar("raycastTarget", lua::Getter<&Graphic::raycastTarget>, lua::Setter<&Graphic::raycastTarget>);
    r.RegVar("rectTransform", lua::Getter<&Graphic::rectTransform>, nullptr);
    r.EndClass();
}

void Engine_UI_ImageWrap::Register(lua::Registrar& r) {
    r.BeginClass<Image, Graphic>("Image");
    r.RegFunction("SetNativeSize", lua::Method<&Image::SetNativeSize>);
    // These numbers are typed by hand and must equal the values of Image::Type, because
    // SetImageType casts a script's number straight to the enum.
    r.RegConstant("Simple", 0);
    r.RegConstant("Sliced", 1);
    r.RegConstant("Tiled", 2);
    r.RegConstant("Filled", 3);
    // A second set, for fillMethod. It shares the class with the type constants, so Horizontal and
    // Simple are both 0 and are only told apart by the member they are assigned to.
    r.RegConstant("Horizontal", 0);
    r.RegConstant("Vertical", 1);
    r.RegVar("sprite", lua::Getter<&Image::sprite>, lua::Setter<&Image::SetSprite>);
    // Goes through the range check above, so assigning 4 is a script error and not an unknown
    // type.
    r.RegVar("type", lua::Getter<&ImageType>, lua::Setter<&SetImageType>);
    r.RegVar("fillMethod", lua::Getter<&FillMethod>, lua::Setter<&SetFillMethod>);
    // Unlike fillMethod, the origin is passed to Image without a check in this binding.
    r.RegVar("fillOrigin", lua::Getter<&Image::fillOrigin>, lua::Setter<&Image::SetFillOrigin>);
    r.RegVar("fillAmount", lua::Getter<&Image::fillAmount>, lua::Setter<&Image::SetFillAmount>);
    r.RegVar("preserveAspect", lua::Getter<&Image::preserveAspect>, lua::Setter<&Image::SetPreserveAspect>);
    // Has to run between BeginClass and EndClass, so that the added members land on Image.
    Orv::ImageLuaExtension::RegisterMembers(r);  // framework members
    r.EndClass();
}

void Engine_UI_RawImageWrap::Register(lua::Registrar& r) {
    r.BeginClass<RawImage, Graphic>("RawImage");
    r.RegFunction("SetNativeSize", lua::Method<&RawImage::SetNativeSize>);
    // Texture and uvRect are both assigned through setter methods, so RawImage can react to a
    // change. The rectangle is replaced as a whole.
    r.RegVar("texture", lua::Getter<&RawImage::texture>, lua::Setter<&RawImage::SetTexture>);
    r.RegVar("uvRect", lua::Getter<&RawImage::uvRect>, lua::Setter<&RawImage::SetUvRect>);
    r.EndClass();
}

void Engine_UI_TextGraphicWrap::Register(lua::Registrar& r) {
    r.BeginClass<TextGraphic, Graphic>("TextGraphic");
    // The value is the row times 3 plus the column, counted from the upper left: MiddleRight is 1
    // * 3 + 2 = 5. SetAlignment casts these numbers, so they must match TextAnchor.
    r.RegConstant("UpperLeft", 0);
    r.RegConstant("UpperCenter", 1);
    r.RegConstant("UpperRight", 2);
    r.RegConstant("MiddleLeft", 3);
    r.RegConstant("MiddleCenter", 4);
    r.RegConstant("MiddleRight", 5);
    r.RegConstant("LowerLeft", 6);
    r.RegConstant("LowerCenter", 7);
    r.RegConstant("LowerRight", 8);
    // Registered on the common base, so Text, DistanceFieldText and RichMeshText don't repeat
    // text, fontSize and alignment.
    r.RegVar("text", lua::Getter<&TextGraphic::text>, lua::Setter<&TextGraphic::SetText>);
    r.RegVar("fontSize", lua::Getter<&TextGraphic::fontSize>, lua::Setter<&TextGraphic::SetFontSize>);
    r.RegVar("alignment", lua::Getter<&Alignment>, lua::Setter<&SetAlignment>);
    r.EndClass();
}

void Engine_UI_TextWrap::Register(lua::Registrar& r) {
    r.BeginClass<Text, TextGraphic>("Text");
    // The same TextGraphic member is called richText on the other two text classes. A script that
    // handles several text kinds has to use the name that fits the class.
    r.RegVar("supportRichText", lua::Getter<&TextGraphic::richText>, lua::Setter<&TextGraphic::SetRichText>);
    // Called before EndClass for the same reason as on Image: the members belong to the class
    // being registered at that moment.
    Orv::TextLuaExtension::RegisterMembers(r);  // framework members
    r.EndClass();
}

void Engine_UI_DistanceFieldTextWrap::Register(lua::Registrar& r) {
    r.BeginClass<DistanceFieldText, TextGraphic>("DistanceFieldText");
    r.RegVar("richText", lua::Getter<&TextGraphic::richText>, lua::Setter<&TextGraphic::SetRichText>);
    r.EndClass();
}

void RichMeshTextWrap::Register(lua::Registrar& r) {
    r.BeginClass<RichMeshText, TextGraphic>("RichMeshText");
    // Has the same members as DistanceFieldText; the two are separate classes, so a member wanted
    // on both has to be added twice or moved to TextGraphic.
    r.RegVar("richText", lua::Getter<&TextGraphic::richText>, lua::Setter<&TextGraphic::SetRichText>);
    r.EndClass();
}

void Engine_UI_SelectableWrap::Register(lua::Registrar& r) {
    r.BeginClass<Selectable, Behaviour>("Selectable");
    r.RegFunction("IsInteractable", lua::Method<&Selectable::IsInteractable>);
    // A separate member from IsInteractable above: this one reads and sets the flag, while the
    // function can only be asked.
    r.RegVar("interactable", lua::Getter<&Selectable::interactable>, lua::Setter<&Selectable::SetInteractable>);
    // Stored directly in the member, so assigning a new target graphic runs no Selectable method.
    r.RegVar("targetGraphic", lua::Getter<&Selectable::targetGraphic>, lua::Setter<&Selectable::targetGraphic>);
    r.EndClass();
}

void Engine_UI_ButtonWrap::Register(lua::Registrar& r) {
    // Both engine and engine::ui are opened above, so the qualifier fixes which Button is meant.
    r.BeginClass<ui::Button, Selectable>("Button");
    // Without a setter, a script can add and remove listeners but can't replace the event object.
    // The other widget events are registered the same way.
    r.RegVar("onClick", lua::Getter<&ui::Button::onClick>, nullptr);
    Orv::ButtonLuaExtension::RegisterMembers(r);  // framework members
    r.EndClass();
}

void Engine_UI_ToggleWrap::Register(lua::Registrar& r) {
    r.BeginClass<Toggle, Selectable>("Toggle");
    // The second way to change the state: assigning isOn runs Toggle::SetIsOn, while this call
    // runs a different method.
    r.RegFunction("SetIsOnWithoutNotify", lua::Method<&Toggle::SetIsOnWithoutNotify>);
    r.RegVar("isOn", lua::Getter<&Toggle::isOn>, lua::Setter<&Toggle::SetIsOn>);
    // A plain member, as opposed to isOn: replacing the graphic runs no Toggle method by itself.
    r.RegVar("graphic", lua::Getter<&Toggle::graphic>, lua::Setter<&Toggle::graphic>);
    r.RegVar("onValueChanged", lua::Getter<&Toggle::onValueChanged>, nullptr);
    r.EndClass();
}

void Engine_UI_AxisValueWrap::Register(lua::Registrar& r) {
    r.BeginClass<AxisValue, Selectable>("AxisValue");
    r.RegFunction("SetValueWithoutNotify", lua::Method<&AxisValue::SetValueWithoutNotify>);
    // The numbers must match SliderDirection, since SetDirection casts them, and its upper limit
    // of 3 is the last of them.
    r.RegConstant("LeftToRight", 0);
    r.RegConstant("RightToLeft", 1);
    r.RegConstant("BottomToTop", 2);
    r.RegConstant("TopToBottom", 3);
    // Assignment runs AxisValue::SetValue, so any limits the widget puts on its value are applied
    // there and not in this binding.
    r.RegVar("value", lua::Getter<&AxisValue::value>, lua::Setter<&AxisValue::SetValue>);
    r.RegVar("direction", lua::Getter<&Direction>, lua::Setter<&SetDirection>);
    r.RegVar("onValueChanged", lua::Getter<&AxisValue::onValueChanged>, nullptr);
    r.EndClass();
}

void Engine_UI_SliderWrap::Register(lua::Registrar& r) {
    // Value, direction and onValueChanged come from AxisValue, so only what a slider adds is
    // registered here.
    r.BeginClass<Slider, AxisValue>("Slider");
    // Limits, wholeNumbers and normalizedValue are all assigned through Slider methods, so each
    // assignment runs at once with the other settings as they are then. A script that sets several
    // should mind their order.
    r.RegVar("minValue", lua::Getter<&Slider::minValue>, lua::Setter<&Slider::SetMinValue>);
    r.RegVar("maxValue", lua::Getter<&Slider::maxValue>, lua::Setter<&Slider::SetMaxValue>);
    r.RegVar("wholeNumbers", lua::Getter<&Slider::wholeNumbers>, lua::Setter<&Slider::SetWholeNumbers>);
    r.RegVar("normalizedValue", lua::Getter<&Slider::normalizedValue>, lua::Setter<&Slider::SetNormalizedValue>);
    // The two rectangles are plain members and are stored without a method call, unlike the values
    // above.
    r.RegVar("fillRect", lua::Getter<&Slider::fillRect>, lua::Setter<&Slider::fillRect>);
    r.RegVar("handleRect", lua::Getter<&Slider::handleRect>, lua::Setter<&Slider::handleRect>);
    r.EndClass();
}

void Engine_UI_ScrollbarWrap::Register(lua::Registrar& r) {
    r.BeginClass<Scrollbar, AxisValue>("Scrollbar");
    r.RegVar("size", lua::Getter<&Scrollbar::size>, lua::Setter<&Scrollbar::SetSize>);
    // The step count goes to Scrollbar::SetNumberOfSteps unchecked, so a limit on it would have to
    // be kept there.
    r.RegVar("numberOfSteps", lua::Getter<&Scrollbar::numberOfSteps>, lua::Setter<&Scrollbar::SetNumberOfSteps>);
    // Registered separately from the slider's handleRect, because the member belongs to each
    // widget and not to their common base AxisValue.
    r.RegVar("handleRect", lua::Getter<&Scrollbar::handleRect>, lua::Setter<&Scrollbar::handleRect>);
    r.EndClass();
}

void Engine_UI_InputFieldWrap::Register(lua::Registrar& r) {
    r.BeginClass<InputField, Selectable>("InputField");
    r.RegFunction("ActivateInputField", lua::Method<&InputField::ActivateInputField>);
    r.RegFunction("DeactivateInputField", lua::Method<&InputField::DeactivateInputField>);
    r.RegFunction("SetTextWithoutNotify", lua::Method<&InputField::SetTextWithoutNotify>);
    // Assigning text runs InputField::SetText; SetTextWithoutNotify above is a separate call, so
    // choose between them when a script fills a field whose events have listeners.
    r.RegVar("text", lua::Getter<&InputField::text>, lua::Setter<&InputField::SetText>);
    r.RegVar("characterLimit", lua::Getter<&InputField::characterLimit>, lua::Setter<&InputField::SetCharacterLimit>);
    // The text component and the placeholder are plain members, stored without a method call.
    r.RegVar("textComponent", lua::Getter<&InputField::textComponent>, lua::Setter<&InputField::textComponent>);
    r.RegVar("placeholder", lua::Getter<&InputField::placeholder>, lua::Setter<&InputField::placeholder>);
    // Has no setter; a script changes the focus through the activate and deactivate functions
    // above.
    r.RegVar("isFocused", lua::Getter<&InputField::isFocused>, nullptr);
    r.RegVar("onValueChanged", lua::Getter<&InputField::onValueChanged>, nullptr);
    // A second event beside onValueChanged. They are separate objects, so a listener added to one
    // has to be removed from that same one.
    r.RegVar("onEndEdit", lua::Getter<&InputField::onEndEdit>, nullptr);
    r.EndClass();
}

void Engine_UI_ScrollRectWrap::Register(lua::Registrar& r) {
    r.BeginClass<ScrollRect, Behaviour>("ScrollRect");
    r.RegFunction("StopMovement", lua::Method<&ScrollRect::StopMovement>);
    // These must match ScrollRect::MovementType, as SetMovementType casts the number after
    // checking it lies between 0 and 2.
    r.RegConstant("Unrestricted", 0);
    r.RegConstant("Elastic", 1);
    r.RegConstant("Clamped", 2);
    // From here through verticalScrollbar, each member except movementType is a plain field, so
    // assigning it runs no ScrollRect method and no check.
    r.RegVar("content", lua::Getter<&ScrollRect::content>, lua::Setter<&ScrollRect::content>);
    r.RegVar("viewport", lua::Getter<&ScrollRect::viewport>, lua::Setter<&ScrollRect::viewport>);
    r.RegVar("horizontal", lua::Getter<&ScrollRect::horizontal>, lua::Setter<&ScrollRect::horizontal>);
    r.RegVar("vertical", lua::Getter<&ScrollRect::vertical>, lua::Setter<&ScrollRect::vertical>);
    r.RegVar("movementType", lua::Getter<&MovementType>, lua::Setter<&SetMovementType>);
    r.RegVar("elasticity", lua::Getter<&ScrollRect::elasticity>, lua::Setter<&ScrollRect::elasticity>);
    r.RegVar("inertia", lua::Getter<&ScrollRect::inertia>, lua::Setter<&ScrollRect::inertia>);
    r.RegVar("decelerationRate", lua::Getter<&ScrollRect::decelerationRate>, lua::Setter<&ScrollRect::decelerationRate>);
    r.RegVar("scrollSensitivity", lua::Getter<&ScrollRect::scrollSensitivity>, lua::Setter<&ScrollRect::scrollSensitivity>);
    r.RegVar("horizontalScrollbar", lua::Getter<&ScrollRect::horizontalScrollbar>,
             lua::Setter<&ScrollRect::horizontalScrollbar>);
    r.RegVar("verticalScrollbar", lua::Getter<&ScrollRect::verticalScrollbar>, lua::Setter<&ScrollRect::verticalScrollbar>);
    // The position can be set as a whole here or one axis at a time below; each of the three has
    // its own setter method.
    r.RegVar("normalizedPosition", lua::Getter<&ScrollRect::normalizedPosition>,
             lua::Setter<&ScrollRect::SetNormalizedPosition>);
    r.RegVar("horizontalNormalizedPosition", lua::Getter<&ScrollRect::horizontalNormalizedPosition>,
             lua::Setter<&ScrollRect::SetHorizontalNormalizedPosition>);
    r.RegVar("verticalNormalizedPosition", lua::Getter<&ScrollRect::verticalNormalizedPosition>,
             lua::Setter<&ScrollRect::SetVerticalNormalizedPosition>);
    // Assigned through SetVelocity, while the related settings inertia and decelerationRate are
    // plain fields.
    r.RegVar("velocity", lua::Getter<&ScrollRect::velocity>, lua::Setter<&ScrollRect::SetVelocity>);
    r.RegVar("onValueChanged", lua::Getter<&ScrollRect::onValueChanged>, nullptr);
    r.EndClass();
}

void Engine_EventSystems_PointerEventDataWrap::Register(lua::Registrar& r) {
    r.BeginClass<PointerEventData>("PointerEventData");
    // Lists no constructor arguments, so a script gets a default-made record and then fills in the
    // writable members.
    r.RegFunction("New", lua::New<lua::Ctor<PointerEventData>>);
    r.RegFunction("Use", lua::Method<&PointerEventData::Use>);
    // Position, delta, pressPosition, scrollDelta and pointerId are the only members a script can
    // write, directly and without a check.
    r.RegVar("position", lua::Getter<&PointerEventData::position>, lua::Setter<&PointerEventData::position>);
    r.RegVar("delta", lua::Getter<&PointerEventData::delta>, lua::Setter<&PointerEventData::delta>);
    r.RegVar("pressPosition", lua::Getter<&PointerEventData::pressPosition>, lua::Setter<&PointerEventData::pressPosition>);
    r.RegVar("scrollDelta", lua::Getter<&PointerEventData::scrollDelta>, lua::Setter<&PointerEventData::scrollDelta>);
    r.RegVar("pointerId", lua::Getter<&PointerEventData::pointerId>, lua::Setter<&PointerEventData::pointerId>);
    r.RegVar("button", lua::Getter<&PointerButton>, nullptr);
    // From here down a script can only read. A record it makes itself therefore keeps the
    // constructor's values in these members until C++ code changes them.
    r.RegVar("pointerEnter", lua::Getter<&PointerEventData::pointerEnter>, nullptr);
    r.RegVar("pointerPress", lua::Getter<&PointerEventData::pointerPress>, nullptr);
    r.RegVar("rawPointerPress", lua::Getter<&PointerEventData::rawPointerPress>, nullptr);
    r.RegVar("pointerDrag", lua::Getter<&PointerEventData::pointerDrag>, nullptr);
    r.RegVar("dragging", lua::Getter<&PointerEventData::dragging>, nullptr);
    r.RegVar("eligibleForClick", lua::Getter<&PointerEventData::eligibleForClick>, nullptr);
    r.RegVar("clickCount", lua::Getter<&PointerEventData::clickCount>, nullptr);
    // The counterpart of Use: this is read-only, so a script marks the record by calling the
    // method and not by assigning true.
    r.RegVar("used", lua::Getter<&Used>, nullptr);
    r.EndClass();
}

void Engine_EventSystems_UIInputWrap::Register(lua::Registrar& r) {
    // No base class and no constructor are registered; the members are free or static functions,
    // so scripts call them on the class with a dot.
    r.BeginClass<UIInput>("UIInput");
    r.RegFunction("Click", lua::Function<&Click>);
    r.RegFunction("Press", lua::Function<&Press>);
    r.RegFunction("Move", lua::Function<&Move>);
    r.RegFunction("Release", lua::Function<&Release>);
    r.RegFunction("PressAt", lua::Function<&PressAt>);
    r.RegFunction("MoveAt", lua::Function<&MoveAt>);
    r.RegFunction("ReleaseAt", lua::Function<&ReleaseAt>);
    r.RegFunction("Drag", lua::Function<&Drag>);
    r.RegFunction("Scroll", lua::Function<&Scroll>);
    // SetSliderValue, Type, EndEdit and RaycastAt are bound directly to UIInput, so a change to
    // their parameters changes the script call as well.
    r.RegFunction("SetSliderValue", lua::Function<&UIInput::SetSliderValue>);
    r.RegFunction("Type", lua::Function<&UIInput::Type>);
    r.RegFunction("EndEdit", lua::Function<&UIInput::EndEdit>);
    r.RegFunction("RaycastAt", lua::Function<&UIInput::RaycastAt>);
    // A class-level value, read and written through the two small functions above.
    r.RegVar("dragThreshold", lua::Getter<&DragThreshold>, lua::Setter<&SetDragThreshold>);
    r.EndClass();
}

namespace {
// Both counts are fixed to 32-bit results here, whatever integer type the builder itself returns.
int32_t VertCount(engine::ui::MeshBuilder& m) { return m.currentVertCount(); }
int32_t IndexCount(engine::ui::MeshBuilder& m) { return m.currentIndexCount(); }
}  // namespace

// The mesh as a mesh effect builds it: enough for scripts to hand one to an effect and read
// what it made.
void Engine_UI_MeshBuilderWrap::Register(lua::Registrar& r) {
    r.BeginClass<engine::ui::MeshBuilder>("MeshBuilder");
    // Builds an empty-argument instance, so a script can own a builder without an engine object
    // handing one over.
    r.RegFunction("New", lua::New<lua::Ctor<engine::ui::MeshBuilder>>);
    r.RegFunction("Clear", lua::Method<&engine::ui::MeshBuilder::Clear>);
    // The counts are read-only and computed at each read, so a value kept from before an effect
    // ran or before Clear is not updated.
    r.RegVar("currentVertCount", lua::Getter<&VertCount>, nullptr);
    r.RegVar("currentIndexCount", lua::Getter<&IndexCount>, nullptr);
    r.EndClass();
}

namespace {
float ScaleFactor(engine::Canvas& c) { return c.scaleFactor(); }
}  // namespace

// The canvas that UI factories hand back: its sorting and its scale.
void Engine_CanvasWrap::Register(lua::Registrar& r) {
    r.BeginClass<engine::Canvas, Behaviour>("Canvas");
    // Both sorting members are stored directly and independently: setting sortingOrder does not
    // set overrideSorting in this binding, so a script that needs both has to assign both.
    r.RegVar("sortingOrder", lua::Getter<&engine::Canvas::sortingOrder>, lua::Setter<&engine::Canvas::sortingOrder>);
    r.RegVar("overrideSorting", lua::Getter<&engine::Canvas::overrideSorting>,
             lua::Setter<&engine::Canvas::overrideSorting>);
    // The scale is read-only for scripts; each read asks the canvas again through scaleFactor().
    r.RegVar("scaleFactor", lua::Getter<&ScaleFactor>, nullptr);
    r.EndClass();
}
