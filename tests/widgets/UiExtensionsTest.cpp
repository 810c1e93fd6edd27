// The framework members of the UI button, text and image: the click listener with its sound,
// the label shortcut, the text fade over a tween and the grey switch; in C++ and from scripts.
#include <gtest/gtest.h>

#include "../sound/SoundFixture.h"
#include "engine/GameObject.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "native/Core.h"
#include "tween/Tween.h"
#include "widgets/DoRichTextFade.h"
#include "widgets/Grey.h"
#include "widgets/UiLuaExtensions.h"

using namespace Orv;
using engine::ui::UIInput;

namespace {

// Adds a button with an image to the sound fixture. Tests register listeners, click through
// UIInput, and then read their own counters and the recorded audio events.
class UiExtensions : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // These settings are static and outlive a test, so they go back to a known state before
        // each one.
        Core::ButtonSoundEffect.reset();
        Core::GlobalSoundOpen = true;
        auto go = engine::GameObject::Create("Ok", true);
        button = go->AddComponent<engine::ui::Button>();
        go->AddComponent<engine::ui::Image>();
    }
    // The listener holds n by reference, so the counter must outlive every click that can still
    // reach it.
    std::shared_ptr<engine::EventAction0> Count(int& n) {
        return engine::EventAction0::FromFunction([&n] { ++n; });
    }
    // Counts the recorded events whose text begins with "Play". The record grows until
    // AudioEvents::Clear, so the result is a total since the last clear and not the count for one
    // click.
    int Plays() const {
        int n = 0;
        for (const auto& h : Heard())
            if (h.rfind("Play", 0) == 0) ++n;
        return n;
    }
    std::shared_ptr<engine::ui::Button> button;
};

}  // namespace

TEST_F(UiExtensions, ASecondListenerReplacesTheFirstAndSoundFollowsTheFlags) {
    int first = 0, second = 0;
    ButtonLuaExtension::AddClickListener(button, Count(first), true, std::string("Sounds/click"));
    // Both listeners carry a sound, so if the first one stayed on the button the click would give
    // two plays as well as a count in first.
    ButtonLuaExtension::AddClickListener(button, Count(second), true, std::string("Sounds/click"));
    UIInput::Click(button->gameObject());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Plays(), 1);  // no "lowPriority" object: played at the button
    // Without this the play from the first click would still be counted below.
    engine::AudioEvents::Clear();
    // bOpen false: no sound even with sounds on; the action runs.
    ButtonLuaExtension::AddClickListener(button, Count(second), false, std::string("Sounds/click"));
    UIInput::Click(button->gameObject());
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Plays(), 0);
    // Sounds off: the action still runs; no action: the sound still plays.
    Core::GlobalSoundOpen = false;
    ButtonLuaExtension::AddClickListener(button, Count(second), true, std::string("Sounds/click"));
    UIInput::Click(button->gameObject());
    EXPECT_EQ(second, 3);
    EXPECT_EQ(Plays(), 0);
    Core::GlobalSoundOpen = true;
    // An object of this name now exists, unlike at the first click, and the listener has no
    // action. The count was still 0, so the one play below comes from this click.
    engine::GameObject::Create("lowPriority");
    ButtonLuaExtension::AddClickListener(button, nullptr, true, std::string("Sounds/click"));
    UIInput::Click(button->gameObject());
    EXPECT_EQ(Plays(), 1);
}

// A listener without its own sound looks for the default when clicked. The first click finds none
// and stores nothing, the second finds and keeps "click", and the third still plays "click"
// although the default has moved to "boom". The action runs at all three clicks, with or without a
// sound.
TEST_F(UiExtensions, TheDefaultSoundIsCapturedAtTheFirstClickThatFindsItSet) {
    int n = 0;
    ButtonLuaExtension::AddClickListener(button, Count(n));  // no sound of its own, no default yet
    UIInput::Click(button->gameObject());
    EXPECT_EQ(Plays(), 0);
    Core::ButtonSoundEffect = "Sounds/click";
    UIInput::Click(button->gameObject());
    EXPECT_EQ(Plays(), 1);
    Core::ButtonSoundEffect = "Sounds/boom";  // too late for this listener
    UIInput::Click(button->gameObject());
    const auto heard = Heard();
    // Calling back() on an empty list is undefined, so the test stops here if nothing was heard.
    ASSERT_FALSE(heard.empty());
    EXPECT_NE(heard.back().find("click"), std::string::npos) << heard.back();
    EXPECT_EQ(n, 3);
    // A listener made after the change takes the new default.
    ButtonLuaExtension::AddClickListener(button, Count(n));
    UIInput::Click(button->gameObject());
    EXPECT_NE(Heard().back().find("boom"), std::string::npos) << Heard().back();
}

// Reading gives an empty string and writing does nothing, both when the child is missing and when
// it exists without a text component. The child is looked up again at each call, so a label added
// later works at once.
TEST_F(UiExtensions, LabelsGoThroughTheChildNamedText) {
    EXPECT_EQ(ButtonLuaExtension::GetText(button), "");
    ButtonLuaExtension::SetText(button, "ignored");
    auto plain = engine::CreateChild(button->gameObject(), "Text", true);  // no text component yet
    EXPECT_EQ(ButtonLuaExtension::GetText(button), "");
    auto label = plain->AddComponent<engine::ui::Text>();
    ButtonLuaExtension::SetText(button, "Buy");
    EXPECT_EQ(label->text(), "Buy");
    EXPECT_EQ(ButtonLuaExtension::GetText(button), "Buy");
}

TEST_F(UiExtensions, TextFadeAddsItsComponentAndASecondFadeStartsWhereTheFirstGot) {
    auto text = engine::GameObject::Create("Label", true)->AddComponent<engine::ui::Text>();
    TextLuaExtension::SetString(text, "<b>hi</b>");
    EXPECT_EQ(text->text(), "<b>hi</b>");
    // One test frame lasts a quarter of a second, so this fade of 0.5 needs two frames and is half
    // way after the first.
    auto t = TextLuaExtension::DoRichTextFade(text, 0, 0.5f);
    auto fade = text->gameObject()->GetComponent<DoRichTextFade>();
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(t->Duration(), 0.5f);
    Frames(1);  // half way, eased
    EXPECT_FLOAT_EQ(t->StartValue(), 1);
    // Easing means the value need not be 0.5, so it is only bounded here and kept for comparison
    // with the second fade's start.
    const float half = fade->Alpha();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1);
    auto second = TextLuaExtension::DoRichTextFade(text, 1, 1);
    EXPECT_EQ(text->gameObject()->GetComponents<DoRichTextFade>().size(), 1u);
    // The first tween is killed before another frame runs. Otherwise it would go on writing the
    // same alpha, and the second would not start from the value in half.
    t->Kill();
    Frames(1);  // the second starts where the first got
    EXPECT_FLOAT_EQ(second->StartValue(), half);
    // With the frame above this makes four frames, or one second, the full length of the second
    // fade.
    Frames(3);
    EXPECT_FLOAT_EQ(fade->Alpha(), 1);
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_TRUE(second->IsComplete());
    // The vertex colours are made when the mesh is built, so it is rebuilt before they are read.
    // Alpha 1 becomes 255.
    text->Rebuild();
    for (const auto& v : text->mesh()) EXPECT_EQ(v.color.a, 255);
}

TEST_F(UiExtensions, AFadeRunsOnScaledTimeToItsEnd) {
    auto text = engine::GameObject::Create("Label", true)->AddComponent<engine::ui::Text>();
    int done = 0;
    auto t = TextLuaExtension::DoRichTextFade(text, 0, 0.5f);
    t->OnComplete(tween::TweenCallback::FromFunction([&done] { ++done; }));
    // Two frames cover the 0.5 seconds exactly, and the completion callback must have run once by
    // then, not once per frame.
    Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(text->gameObject()->GetComponent<DoRichTextFade>()->Alpha(), 0);
    text->Rebuild();
    for (const auto& v : text->mesh()) EXPECT_EQ(v.color.a, 0);
    // A text destroyed while fading stops being updated without harm.
    auto gone = TextLuaExtension::DoRichTextFade(text, 1, 1);
    engine::Object::DestroyImmediate(text->gameObject());
    // Five frames are 1.25 seconds, longer than the fade's one second, so the tween gets its whole
    // running time with the text already gone.
    Frames(5);
    EXPECT_FALSE(gone->IsPlaying());
}

TEST_F(UiExtensions, GreyWithoutTheComponentChangesNothing) {
    auto image = button->gameObject()->GetComponent<engine::ui::Image>();
    // There is no Grey component on the object yet, so the call has nothing to pass the switch to
    // and the material stays null.
    ImageLuaExtension::SetGrey(image, true);
    EXPECT_EQ(image->material(), nullptr);
    auto grey = button->gameObject()->AddComponent<Grey>();
    grey->greyMats = std::make_shared<engine::Material>("UI/Grey");
    ImageLuaExtension::SetGrey(image, true);
    EXPECT_EQ(image->material(), grey->greyMats);
}

TEST_F(UiExtensions, ScriptsCallTheMembersOnTheWidgets) {
    auto label = engine::CreateChild(button->gameObject(), "Text", true)->AddComponent<engine::ui::Text>();
    auto text = engine::GameObject::Create("Title", true)->AddComponent<engine::ui::Text>();
    // CallGlobal calls a script function by name, so this small setter is what turns C++ objects
    // into script globals.
    app->Run("function __set(k, v) _G[k] = v end");
    app->State().CallGlobal("__set", "button", button);
    app->State().CallGlobal("__set", "title", text);
    app->State().CallGlobal("__set", "image", button->gameObject()->GetComponent<engine::ui::Image>());
    // clicks, fade and finished are left global because later chunks read them. OnComplete must
    // return the same tween so that calls can be chained. The call with a fourth argument must be
    // refused without touching the listener in place: the click below still reaches "second".
    app->Run(R"(
        clicks = {}
        button:AddClickListener(function() clicks[#clicks + 1] = "first" end)
        button:AddClickListener(function() clicks[#clicks + 1] = "second" end, false)
        button:SetText("Go")
        assert(button:GetText() == "Go")
        title:SetString("Hello")
        fade = title:DoRichTextFade(0, 0.5)
        assert(math.abs(fade:Duration() - 0.5) < 1e-6)
        assert(fade:IsPlaying())
        finished = false
        assert(fade:OnComplete(function() finished = true end) == fade)
        image:SetGrey(true)
        local ok, err = pcall(function() button:AddClickListener(function() end, true, "Sounds/click", 1) end)
        assert(not ok and string.find(err, "invalid arguments to method", 1, true), err)
    )");
    EXPECT_EQ(label->text(), "Go");
    EXPECT_EQ(text->text(), "Hello");
    UIInput::Click(button->gameObject());
    // Two frames finish the 0.5 second fade started by the script, which sets finished.
    Frames(2);
    EXPECT_TRUE(app->Eval<bool>("#clicks == 1 and clicks[1] == 'second' and finished"));
    EXPECT_TRUE(app->Eval<bool>("not fade:IsPlaying() and fade:Elapsed() >= 0.5"));
}
