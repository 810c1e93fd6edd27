// The widgets' values and what they draw: slider, toggle, scroll bar, input field, scroll view,
// image fill and text meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Each test builds a widget on a RectTransform of known size, drives it through its setters or
// through UIInput's simulated pointer and typing, and checks the values, events, anchors or mesh
// that result. Listeners append to local containers, so comparing a whole list checks the number
// and order of events as well as their values. Glides, springs, late scroll notices and automatic
// mesh rebuilds advance through the frame driver, so a test must step frames before expecting
// them. Calls such as Rebuild and ForceUpdateCanvases give a mesh without a frame.
class Widgets : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;

    template <class T>
    std::shared_ptr<T> Make(const std::string& name, Vector2 size = {100, 100}) {
        // The cast on the next line is unchecked, so it holds only because the object is created
        // with a RectTransform as its transform.
        auto go = GameObject::Create(name, true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = size;
        return go->AddComponent<T>();
    }
    // A scroll view over a viewport of 100 x 100 with a content of `size`, its top left corner at
    // the viewport's.
    std::shared_ptr<ScrollRect> MakeScroll(Vector2 size) {
        auto sr = Make<ScrollRect>("Scroll", {100, 100});
        sr->content = Child(sr, "Content");
        // With anchors and pivot both at the top left, an anchored position of {0, 0} is the
        // unscrolled state. Scrolling right makes x negative and scrolling down makes y positive,
        // which is the sign convention of the expected values in the tests using this helper.
        sr->content->anchorMin = sr->content->anchorMax = {0, 1};
        sr->content->pivot = {0, 1};
        sr->content->sizeDelta = size;
        return sr;
    }
    static std::shared_ptr<RectTransform> Child(const std::shared_ptr<Component>& parent, const std::string& name) {
        auto go = GameObject::Create(name, true);
        go->transform()->SetParent(parent->transform(), false);
        return std::static_pointer_cast<RectTransform>(go->transform());
    }
};

// Sets the alpha of every vertex of its graphic's mesh.
class AlphaEffect : public Behaviour, public IMeshModifier {
public:
    uint8_t alpha = 255;
    // Reads each vertex whole, changes only its alpha and writes it back, so position and the
    // other colour channels survive.
    void ModifyMesh(MeshBuilder& mesh) override {
        UIVertex v;
        for (int i = 0; i < mesh.currentVertCount(); ++i) {
            mesh.PopulateUIVertex(v, i);
            v.color.a = alpha;
            mesh.SetUIVertex(v, i);
        }
    }
};

}  // namespace

TEST_F(Widgets, SliderValuesAreClampedBetweenTheBoundsAndRoundedToWholeNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN falls to the minimum, and halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    // Reversed bounds still span the range between them, so 5 in 10..0 stays 5. The bounds win
    // over rounding: 0.5 in 0.2..0.8 rounds to 0 and is then raised to 0.2, which is not whole.
    struct Case {
        float min, max;
        bool whole;
        float input, expected;
    } cases[] = {
        {0, 1, false, 0.5f, 0.5f},   {0, 1, false, 2, 1},          {0, 1, false, -1, 0},
        {0, 1, false, nan, 0},       {0, 100, false, inf, 100},    {0, 10, true, 2.5f, 2},
        {0, 10, true, 3.5f, 4},      {0, 10, true, 3.4f, 3},       {10, 0, false, 5, 5},
        {10, 0, false, 20, 10},      {0.5f, 2.5f, true, 0.6f, 1},  {0.5f, 2.5f, true, 2.4f, 2},
        {0.2f, 0.8f, true, 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        auto s = Make<Slider>("Slider");
        // Bounds and rounding are set before the value, so the input meets the final rules rather
        // than the default ones.
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetWholeNumbers(c.whole);
        s->SetValue(c.input);
        EXPECT_EQ(s->value(), c.expected) << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.input;
    }
}

TEST_F(Widgets, SliderRaisesItsEventOnlyWhenTheValueChanges) {
    auto s = Make<Slider>("Slider");
    std::vector<float> got;
    s->onValueChanged->AddListener([&](float v) { got.push_back(v); });
    s->SetValue(0.5f);
    s->SetValue(0.5f);
    s->SetValue(5);  // clamped to 1
    s->SetValue(7);  // still 1
    // The silent set leaves 0.2 out of the event list, yet puts the value above the next maximum,
    // so that lowering the bound has something to move.
    s->SetValueWithoutNotify(0.2f);
    EXPECT_EQ(s->value(), 0.2f);
    s->SetMaxValue(0.1f);  // the bound moves the value
    // Half of the range 0..0.1 is 0.05, the last event expected.
    s->SetNormalizedValue(0.5f);
    EXPECT_EQ(got, (std::vector<float>{0.5f, 1, 0.1f, 0.05f}));
}

TEST_F(Widgets, SliderFillAndHandleFollowTheValueAndThePointerSetsIt) {
    auto s = Make<Slider>("Slider", {200, 20});
    s->fillRect = Child(s, "Fill");
    s->handleRect = Child(s, "Handle");
    s->SetValue(0.25f);
    EXPECT_EQ(s->fillRect->anchorMin.x, 0);
    EXPECT_EQ(s->fillRect->anchorMax.x, 0.25f);
    EXPECT_EQ(s->handleRect->anchorMin.x, 0.25f);
    // Reversing the direction mirrors the anchors: a value of 0.25 now fills from 1 - 0.25 = 0.75
    // up to 1.
    s->SetDirection(SliderDirection::RightToLeft);
    EXPECT_EQ(s->fillRect->anchorMin.x, 0.75f);
    EXPECT_EQ(s->fillRect->anchorMax.x, 1);
    // Put back because the pointer positions below are worked out for left to right.
    s->SetDirection(SliderDirection::LeftToRight);

    // The slider spans x -100..100: a press at 50 is three quarters; a drag to the far left, 0.
    UIInput::Press(s->gameObject(), {50, 0});
    EXPECT_EQ(s->value(), 0.75f);
    // The drag keeps its hold outside the slider: (-150 + 100) / 200 is -0.25, which is clamped to
    // 0.
    UIInput::Move(s->gameObject(), {-150, 0});
    UIInput::Release(s->gameObject(), {-150, 0});
    EXPECT_EQ(s->value(), 0);

    s->SetInteractable(false);
    UIInput::Press(s->gameObject(), {50, 0});
    UIInput::Release(s->gameObject(), {50, 0});
    EXPECT_EQ(s->value(), 0);
    EXPECT_FALSE(UIInput::SetSliderValue(s, 1));
}

TEST_F(Widgets, ToggleFlipsOnClickShowingItsGraphic) {
    auto t = Make<Toggle>("Toggle");
    auto check = Child(t, "Check")->gameObject()->AddComponent<Image>();
    t->graphic = check;
    // Starts from a known off state, so the first click must report true and the second false.
    t->SetIsOnWithoutNotify(false);
    std::vector<bool> got;
    t->onValueChanged->AddListener([&](bool on) { got.push_back(on); });
    UIInput::Click(t->gameObject());
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->enabled());
    UIInput::Click(t->gameObject());
    EXPECT_FALSE(check->enabled());
    // Set silently, so that the final list holds the two clicks alone; the click on the disabled
    // toggle must neither flip it nor report.
    t->SetIsOnWithoutNotify(true);
    t->SetInteractable(false);
    UIInput::Click(t->gameObject());
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(got, (std::vector<bool>{true, false}));
}

TEST_F(Widgets, ScrollbarKeepsItsValueOnItsSteps) {
    auto b = Make<Scrollbar>("Bar");
    // Five steps include both ends, so they lie 1 / (5 - 1) = 0.25 apart. 0.3 is 1.2 steps and
    // goes to 0.25; 0.4 is 1.6 steps and goes to 0.5.
    b->SetNumberOfSteps(5);
    struct Case {
        float input, expected;
    } cases[] = {{0.3f, 0.25f}, {0.4f, 0.5f}, {1.5f, 1}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        b->SetValue(c.input);
        EXPECT_EQ(b->value(), c.expected) << c.input;
    }
    b->SetSize(2);
    EXPECT_EQ(b->size(), 1);
}

TEST_F(Widgets, InputFieldCutsToItsLimitInWholeCharactersAndReportsEdits) {
    auto f = Make<InputField>("Field");
    f->textComponent = Child(f, "Text")->gameObject()->AddComponent<Text>();
    f->placeholder = Child(f, "Hint")->gameObject()->AddComponent<Text>();
    std::vector<std::string> changed, ended;
    f->onValueChanged->AddListener([&](const std::string& s) { changed.push_back(s); });
    f->onEndEdit->AddListener([&](const std::string& s) { ended.push_back(s); });

    f->SetCharacterLimit(3);
    f->SetText("h\xC3\xA9llo");  // "héllo": the é is two bytes
    // Three characters are four bytes here; a cut by bytes would have dropped the "l".
    EXPECT_EQ(f->text(), "h\xC3\xA9l");
    EXPECT_EQ(InputField::CharacterCount(f->text()), 3u);
    EXPECT_EQ(f->textComponent->text(), f->text());
    EXPECT_FALSE(f->placeholder->enabled());

    f->SetText("");
    EXPECT_TRUE(f->placeholder->enabled());
    // Typing adds to the present text and takes the focus, which EndEdit later needs.
    EXPECT_TRUE(UIInput::Type(f, "ab"));
    EXPECT_TRUE(f->isFocused());
    UIInput::Type(f, "cd");  // only "c" fits
    UIInput::Type(f, "e");   // full: nothing changes
    EXPECT_TRUE(UIInput::EndEdit(f));
    // The first call ended the edit, so a second has nothing to end and must not raise onEndEdit
    // again.
    EXPECT_FALSE(UIInput::EndEdit(f));
    // Lowering the limit cuts the "abc" already held to "ab" and reports it like an edit, hence
    // the last entry in the list.
    f->SetCharacterLimit(2);
    EXPECT_EQ(changed, (std::vector<std::string>{"h\xC3\xA9l", "", "ab", "abc", "ab"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));

    f->SetInteractable(false);
    EXPECT_FALSE(UIInput::Type(f, "x"));
    EXPECT_EQ(f->text(), "ab");
}

TEST_F(Widgets, ScrollViewMapsContentOffsetsToNormalizedPositionsAndKeepsTheContentInside) {
    auto sr = MakeScroll({300, 500});
    std::vector<Vector2> got;
    sr->onValueChanged->AddListener([&](Vector2 n) { got.push_back(n); });
    // Normalized y runs upwards, so 1 is the top of the content and 0 its bottom.
    EXPECT_EQ(sr->normalizedPosition(), (Vector2{0, 1}));
    EXPECT_EQ(sr->scrollableSize(), (Vector2{200, 400}));

    // Half of the 200 scrollable units moves x to -100; y of 0 is the bottom, (1 - 0) * 400 = 400.
    sr->SetNormalizedPosition({0.5f, 0});
    EXPECT_EQ(sr->content->anchoredPosition(), (Vector2{-100, 400}));
    sr->SetContentPosition({-1000, 1000});  // kept inside
    EXPECT_EQ(sr->content->anchoredPosition(), (Vector2{-200, 400}));
    sr->SetContentPosition({-200, 400});  // no move, no event
    EXPECT_EQ(got, (std::vector<Vector2>{{0.5f, 0}, {1, 0}}));

    // A locked axis keeps its present offset instead of returning to 0: x stays at -200 while y
    // moves.
    sr->horizontal = false;
    sr->SetContentPosition({0, 0});
    EXPECT_EQ(sr->content->anchoredPosition(), (Vector2{-200, 0}));
}

TEST_F(Widgets, ScrollViewDragsTheContentAndGlidesToAStop) {
    auto sr = MakeScroll({100, 1000});
    sr->horizontal = false;
    // The drag begins past the threshold; from there the content follows the pointer.
    UIInput::dragThreshold = 10;
    UIInput::Press(sr->gameObject(), {0, 0});
    UIInput::Move(sr->gameObject(), {0, 20});
    // The first move, 20 units, passes the threshold of 10 and starts the drag there, so only the
    // way from 20 to 120 shifts the content: 100.
    UIInput::Move(sr->gameObject(), {0, 120});
    EXPECT_EQ(sr->content->anchoredPosition().y, 100);
    EXPECT_TRUE(sr->dragging());
    UIInput::Release(sr->gameObject(), {0, 120});
    EXPECT_FALSE(sr->dragging());

    // Set outright so the figures do not depend on the speed the drag left. The step first moves
    // by 600 * 0.1 = 60, from 100 to 160, and only then slows the velocity to about 491.
    sr->SetVelocity({0, 600});
    frames.Step(0.1f);
    EXPECT_FLOAT_EQ(sr->content->anchoredPosition().y, 160);
    EXPECT_FLOAT_EQ(sr->velocity().y, 600 * std::pow(0.135f, 0.1f));
    // The glide dies out near 430, well short of the end at 900, so it is the slowing that stops
    // it. Exactly 0 is expected, though decay alone would leave a tiny remainder.
    frames.Steps(200, 0.1f);
    EXPECT_EQ(sr->velocity().y, 0);
    const float stopped = sr->content->anchoredPosition().y;
    frames.Step(0.1f);
    EXPECT_EQ(sr->content->anchoredPosition().y, stopped);

    // Gliding into the end stops there.
    sr->SetVelocity({0, 100000});
    // One step at this speed would travel 10000 units; the position is held at 1000 - 100 = 900
    // and the velocity is dropped.
    frames.Step(0.1f);
    EXPECT_EQ(sr->content->anchoredPosition().y, 900);
    EXPECT_EQ(sr->velocity().y, 0);
}

TEST_F(Widgets, ScrollViewAndItsScrollBarMoveEachOther) {
    auto sr = MakeScroll({100, 500});
    // The bar is assigned while the view is disabled. No frame is stepped after enabling, so the
    // bar must already agree with the view when SetEnabled returns: size 100 / 500 = 0.2, and
    // value 1 for the top.
    sr->SetEnabled(false);
    sr->verticalScrollbar = Make<Scrollbar>("Bar");
    sr->SetEnabled(true);
    EXPECT_EQ(sr->verticalScrollbar->size(), 0.2f);
    EXPECT_EQ(sr->verticalScrollbar->value(), 1);
    sr->verticalScrollbar->SetValue(0.25f);
    // A bar value of 0.25 leaves three quarters of the 400 scrollable units above the viewport:
    // 300.
    EXPECT_EQ(sr->content->anchoredPosition().y, 300);
    sr->SetVerticalNormalizedPosition(0.5f);
    EXPECT_EQ(sr->verticalScrollbar->value(), 0.5f);
}

TEST_F(Widgets, ImageFillAmountIsClampedAndCutsItsQuad) {
    auto img = Make<Image>("Bar", {200, 10});
    img->SetType(Image::Type::Filled);
    img->SetFillAmount(1.5f);
    EXPECT_EQ(img->fillAmount(), 1);
    img->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(img->fillAmount(), 0);
    img->Rebuild();
    // A fill of 0 draws no vertices at all, rather than a quad of no width.
    EXPECT_TRUE(img->mesh().empty());
    img->SetFillAmount(0.25f);
    // Origin 1 fills from the right end, so a quarter of the 200 units covers 100 - 50 = 50 up to
    // 100.
    img->SetFillOrigin(1);
    img->Rebuild();
    ASSERT_EQ(img->mesh().size(), 4u);
    EXPECT_EQ(img->mesh()[0].position.x, 50);  // the right quarter of x -100..100
    EXPECT_EQ(img->mesh()[1].position.x, 100);
}

TEST_F(Widgets, TextReadsRichTextTagsAndDrawsOneQuadPerVisibleCharacter) {
    auto t = Make<Text>("Label", {400, 40});
    t->SetText("<b>Hi</b> <color=#FF000080>there</color> <x>");
    // Known tags vanish from the visible text, while the unknown <x> stays as ordinary characters
    // and is drawn.
    EXPECT_EQ(t->visibleText(), "Hi there <x>");
    t->Rebuild();
    ASSERT_EQ(t->mesh().size(), 40u);  // ten characters that are not spaces
    EXPECT_EQ(t->mesh()[0].color, (Color32{255, 255, 255, 255}));
    // Spaces take no vertices. The quads of "H" and "i" use 0 to 7, so the third quad starts at 8;
    // the tag's 80 in hex is alpha 128.
    EXPECT_EQ(t->mesh()[8].color, (Color32{255, 0, 0, 128}));  // the 't' of "there"

    // An unclosed tag and a size that is no number are both left in the text as written.
    t->SetText("<b>open <size=x>bad</size>");
    EXPECT_EQ(t->visibleText(), "<b>open <size=x>bad</size>");
    t->SetRichText(false);
    t->SetText("<b>x</b>");
    EXPECT_EQ(t->visibleText(), "<b>x</b>");
}

TEST_F(Widgets, DirtyGraphicsRebuildBeforeTheFrameIsDrawnThroughTheirMeshModifiers) {
    auto t = Make<Text>("Label", {400, 40});
    auto effect = t->gameObject()->AddComponent<AlphaEffect>();
    effect->alpha = 77;
    t->SetText("ab");
    frames.Step();
    ASSERT_EQ(t->mesh().size(), 8u);
    EXPECT_EQ(t->mesh()[0].color.a, 77);
    // The count is compared across an idle frame, since an unchanged mesh alone would not show a
    // needless rebuild.
    const int builds = t->rebuildCount();
    frames.Step();
    EXPECT_EQ(t->rebuildCount(), builds);  // nothing changed
    effect->alpha = 10;
    // The effect's alpha is a plain field that tells the graphic nothing, so the graphic has to be
    // marked dirty before the forced update picks up the new value.
    t->SetVerticesDirty();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(t->mesh()[0].color.a, 10);

    t->gameObject()->SetActive(false);
    t->SetText("abc");
    frames.Step();
    // Still the two quads of "ab"; rebuilding for "abc" would give 12 vertices.
    EXPECT_EQ(t->mesh().size(), 8u);  // an inactive graphic waits
}

TEST_F(Widgets, ScrollViewBoundsFollowTheContentsPivotAnchorsAndScale) {
    // A 200 x 200 content anchored and pivoted at its centre, scaled by 2: 400 x 400 about the
    // viewport's centre, so it may move 150 each way.
    auto sr = Make<ScrollRect>("Scroll", {100, 100});
    sr->content = Child(sr, "Content");
    sr->content->sizeDelta = {200, 200};
    sr->content->SetLocalScale({2, 2, 1});
    // 200 * 2 - 100 = 300 on each axis; the scale counts, not just sizeDelta.
    EXPECT_EQ(sr->scrollableSize(), (Vector2{300, 300}));
    EXPECT_EQ(sr->normalizedPosition(), (Vector2{0.5f, 0.5f}));
    sr->SetContentPosition({1000, -1000});
    EXPECT_EQ(sr->content->anchoredPosition(), (Vector2{150, -150}));
    // Moving the content right by 150 shows its left edge, normalized 0; moving it down by 150
    // shows its top, normalized 1.
    EXPECT_EQ(sr->normalizedPosition(), (Vector2{0, 1}));
    sr->SetNormalizedPosition({1, 0});
    EXPECT_EQ(sr->content->anchoredPosition(), (Vector2{-150, 150}));
}

TEST_F(Widgets, ScrollViewMovementTypesDecideHowFarADragGoesAndWhatHappensAfter) {
    struct Case {
        ScrollRect::MovementType type;
        float afterDrag;   // the content's y once dragged 300 past its top end
        float afterFrames; // after a second of frames
    };
    // Content 100 x 300 in a 100 x 100 viewport: y runs from 0 to 200; the drag aims at -300.
    const float rubber = (1 - 1 / (300 * 0.55f / 100 + 1)) * 100;
    // The elastic pull works out as 300 * 0.55 / 100 = 1.65, then (1 - 1 / 2.65) * 100, about
    // 62.3, so the content lags far behind the pointer.
    const Case cases[] = {
        {ScrollRect::MovementType::Clamped, 0, 0},
        {ScrollRect::MovementType::Unrestricted, -300, -300},
        {ScrollRect::MovementType::Elastic, -rubber, 0},
    };
    for (const Case& c : cases) {
        auto sr = MakeScroll({100, 300});
        sr->horizontal = false;
        // Without inertia no glide follows the release, so any later movement is the elastic
        // return.
        sr->inertia = false;
        sr->movementType = c.type;
        int notices = 0;
        sr->onValueChanged->AddListener([&](Vector2) { ++notices; });
        UIInput::dragThreshold = 10;
        UIInput::Press(sr->gameObject(), {0, 400});
        // This move only starts the drag; the content then follows from 380 to 80, which is the
        // -300 aimed at.
        UIInput::Move(sr->gameObject(), {0, 380});
        UIInput::Move(sr->gameObject(), {0, 80});
        EXPECT_NEAR(sr->content->anchoredPosition().y, c.afterDrag, 1e-3) << static_cast<int>(c.type);
        EXPECT_EQ(notices, 0);  // drags are reported from the late update
        frames.Step();
        // The clamped content never left 0, so there is nothing to report.
        EXPECT_EQ(notices, c.afterDrag == 0 ? 0 : 1) << static_cast<int>(c.type);
        UIInput::Release(sr->gameObject(), {0, 80});
        frames.Steps(60);
        EXPECT_NEAR(sr->content->anchoredPosition().y, c.afterFrames, 0.5f) << static_cast<int>(c.type);
        // Removed so that the next case steps its frames without this view.
        Object::DestroyImmediate(sr->gameObject());
    }
}

TEST_F(Widgets, ScrollViewReportsOtherMovementsOncePerLateUpdate) {
    auto sr = MakeScroll({100, 1000});
    std::vector<Vector2> got;
    sr->onValueChanged->AddListener([&](Vector2 n) { got.push_back(n); });
    // A first frame settles the view, so the count below covers only the moves made here.
    frames.Step();
    sr->content->SetAnchoredPosition({0, 100});
    // Both moves bypass the view and act on the content directly. They must merge into one notice
    // with the last position: 450 of 900 is 0.5.
    sr->content->SetAnchoredPosition({0, 450});
    EXPECT_TRUE(got.empty());
    frames.Step();
    frames.Step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0].y, 0.5f);
    sr->SetContentPosition({0, 900});  // at once, and not again at the late update
    frames.Step();
    EXPECT_EQ(got.size(), 2u);
}
