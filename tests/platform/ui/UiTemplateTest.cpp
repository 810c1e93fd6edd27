// Templates carrying UI components with authored values, written by the bundle writer (the code
// orv-pack runs) and read back; copies wire their authored calls to their own objects.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace testsupport;

namespace {

// Records the messages "OnOk" and "OnVolume" its object receives.
class Receiver : public Behaviour {
public:
    // The same name is used to register the type in SetUp and to name the component in the panel's
    // document; the three have to agree.
    std::string GetTypeName() const override { return "Receiver"; }
    std::vector<std::string> got;

protected:
    // The handlers are registered as the object wakes and capture that object, so each copy of a
    // template records only its own messages.
    void Awake() override {
        RegisterMessage("OnOk", [this](const std::any&) { got.push_back("ok"); });
        RegisterMessage("OnVolume", [this](const std::any& a) {
            // This cast throws unless the message carries a float, which is what a slider's value
            // event sends. The cut to int keeps the expected text short: 3.0f becomes "volume 3".
            got.push_back("volume " + std::to_string(static_cast<int>(std::any_cast<float>(a))));
        });
    }
};

// Works on its own copy of the node and returns it, so calls can be nested while a tree is put
// together. The id is what ObjectRef looks for.
Json WithId(Json node, const std::string& id) {
    node["id"] = id;
    return node;
}

// Shares its name with engine::Rect, so the tests below have to write that type with its
// namespace.
Json Rect(float w, float h) { return ComponentDoc("RectTransform", {{"sizeDelta", {w, h}}}); }

// Builds one panel with a child for each kind of widget. Only nodes that something refers to get
// an id. The slider's fields come from the caller, so a test can spoil one of them and leave the
// rest of the panel valid.
Json PanelDoc(Json sliderFields) {
    // The button refers to its own node for its graphic and to the root, above it, for its call,
    // so references may point in any direction in the tree. The label's colour has three numbers
    // only; the copy gets 1 for the missing alpha.
    Json ok = WithId(
        NodeDoc("Ok",
                {Rect(120, 40),
                 ComponentDoc("Image", {{"color", {1, 0, 0, 1}},
                                        {"sprite", AssetRef("icon")},
                                        {"type", "Filled"},
                                        {"fillAmount", 0.5},
                                        {"raycastTarget", false}}),
                 ComponentDoc("Button", {{"targetGraphic", ObjectRef("ok")},
                                         {"onClick", {{{"target", ObjectRef("root")}, {"methodName", "OnOk"}}}}})},
                {NodeDoc("Text", {Rect(120, 40), ComponentDoc("Text", {{"text", "OK"},
                                                                         {"fontSize", 20},
                                                                         {"alignment", "MiddleCenter"},
                                                                         {"supportRichText", false},
                                                                         {"color", {0, 0, 0}}})})}),
        "ok");
    // The fill starts with no size; the slider stretches it through its anchors.
    Json volume = NodeDoc("Volume", {Rect(200, 20), ComponentDoc("Slider", std::move(sliderFields))},
                          {WithId(NodeDoc("Fill", {Rect(0, 0)}), "fill")});
    // The reference names only the object; the toggle receives the Image found on it.
    Json music = NodeDoc("Music", {Rect(40, 40), ComponentDoc("Toggle", {{"isOn", true}, {"graphic", ObjectRef("check")}})},
                         {WithId(NodeDoc("Check", {Rect(40, 40), ComponentDoc("Image")}), "check")});
    // The text is longer than the limit on purpose: six characters against four, so a copy must
    // wake with "abcd". The reference here also names the wanted component, "Text".
    Json name = NodeDoc("Name",
                        {Rect(200, 40), ComponentDoc("InputField", {{"text", "abcdef"},
                                                                     {"characterLimit", 4},
                                                                     {"textComponent", ObjectRef("nameText", "Text")},
                                                                     {"interactable", false}})},
                        {WithId(NodeDoc("NameText", {Rect(200, 40), ComponentDoc("Text")}), "nameText")});
    // Content of 400 in a window of 100 leaves 300 to scroll.
    Json list = NodeDoc("List", {Rect(100, 100), ComponentDoc("ScrollRect", {{"content", ObjectRef("content")}, {"horizontal", false}})},
                        {WithId(NodeDoc("Content", {Rect(100, 400)}), "content")});
    // These two kinds of text call the field "richText", where the plain Text above uses
    // "supportRichText".
    Json texts = NodeDoc("Texts", {Rect(10, 10), ComponentDoc("DistanceFieldText", {{"text", "T"}, {"richText", false}})},
                         {NodeDoc("Rich", {Rect(10, 10), ComponentDoc("RichMeshText", {{"text", "<b>R</b>"}, {"fontSize", 30}})})});
    // Three steps lie at 0, 0.5 and 1, so the authored 0.4 is between two of them and must move to
    // 0.5.
    Json bar = NodeDoc("Bar", {Rect(10, 100), ComponentDoc("Scrollbar", {{"value", 0.4}, {"size", 0.3}, {"numberOfSteps", 3},
                                                                          {"direction", "BottomToTop"}})});
    // Refers to the same "icon" as the button's image, but asks for its texture and not its
    // sprite.
    Json raw = NodeDoc("Raw", {Rect(10, 10), ComponentDoc("RawImage", {{"texture", AssetRef("icon", "", "texture")},
                                                                        {"uvRect", {0, 0, 0.5, 0.5}}})});
    Json root = NodeDoc("Panel", {Rect(800, 600), ComponentDoc("Receiver")},
                        {ok, volume, music, name, list, texts, bar, raw});
    // Both authored calls, the button's and the slider's, aim at this id, because the Receiver
    // sits on the root.
    root["id"] = "root";
    return TemplateDoc(root);
}

// A valid set to start from. The value 7.6 is inside the range but not whole, so the rounding to 8
// can be seen in the copy.
Json GoodSlider() {
    return {{"minValue", 0},
            {"maxValue", 10},
            {"wholeNumbers", true},
            {"value", 7.6},
            {"direction", "BottomToTop"},
            {"fillRect", ObjectRef("fill")},
            {"onValueChanged", {{{"target", ObjectRef("root")}, {"methodName", "OnVolume"}}}}};
}

class UiTemplates : public ::testing::Test {
protected:
    // The type must be known before a panel is loaded, since its root carries a "Receiver".
    void SetUp() override { ComponentRegistry::Register<Receiver>("Receiver"); }
    void TearDown() override { AssetBundle::UnloadAllAssetBundles(true); }

    // Writes a bundle holding the icon and the panel, then reads both back through the normal
    // loading path. The result is null when the bundle does not load or the panel is refused. The
    // bundle stays in the fixture so that a test can fetch the icon from it and compare.
    std::shared_ptr<GameObject> Load(const Json& doc) {
        BundleWriter w = SpriteBundle("ui", "icon");
        w.AddJson(AssetKind::Template, "Panel", doc);
        bundle = LoadBundle(w);
        return bundle ? bundle->LoadAsset<GameObject>("Panel") : nullptr;
    }
    // The path starts below the root and leaves out the root's own name. Null means either that no
    // object is there or that it lacks the component.
    template <class T>
    static std::shared_ptr<T> At(const std::shared_ptr<GameObject>& root, const std::string& path) {
        auto t = root->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }

    FrameDriver frames;
    LogCapture log;
    std::shared_ptr<AssetBundle> bundle;
};

}  // namespace

TEST_F(UiTemplates, CopiesCarryEveryAuthoredValueMadeValidAtTheirWake) {
    auto panel = Load(PanelDoc(GoodSlider()));
    ASSERT_TRUE(panel) << ::testing::PrintToString(log.Messages());
    auto copy = Instantiate(panel);

    auto image = At<ui::Image>(copy, "Ok");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    // The same object, not an equal one: copies share the bundle's sprite, while references to
    // objects inside the template are moved over to the copy.
    EXPECT_EQ(image->sprite(), bundle->LoadAsset<Sprite>("icon"));
    EXPECT_EQ(image->type(), ui::Image::Type::Filled);
    EXPECT_EQ(image->fillAmount(), 0.5f);
    EXPECT_FALSE(image->raycastTarget);
    auto button = At<ui::Button>(copy, "Ok");
    EXPECT_EQ(button->targetGraphic, image);  // the copy's own image
    // The template named its own root as the target; in the copy the call aims at the copy's root.
    EXPECT_EQ(button->onClick->persistentCalls().at(0).target, copy);

    auto label = At<ui::Text>(copy, "Ok/Text");
    EXPECT_EQ(label->text(), "OK");
    EXPECT_EQ(label->fontSize(), 20);
    EXPECT_EQ(label->alignment(), ui::TextAnchor::MiddleCenter);
    EXPECT_FALSE(label->richText());
    EXPECT_EQ(label->color(), (Color{0, 0, 0, 1}));

    auto slider = At<ui::Slider>(copy, "Volume");
    EXPECT_EQ(slider->value(), 8);  // 7.6 rounded at the wake
    EXPECT_EQ(slider->direction(), ui::SliderDirection::BottomToTop);
    EXPECT_EQ(slider->fillRect, copy->transform()->Find("Volume/Fill"));
    // The value 8 of 0 to 10 is 0.8 of the way, and it is applied to y because the slider runs
    // from bottom to top.
    EXPECT_EQ(slider->fillRect->anchorMax.y, 0.8f);

    auto toggle = At<ui::Toggle>(copy, "Music");
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->graphic, At<ui::Image>(copy, "Music/Check"));

    auto field = At<ui::InputField>(copy, "Name");
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_FALSE(field->interactable());
    EXPECT_EQ(field->textComponent, At<ui::Text>(copy, "Name/NameText"));
    // The shortened text has also been passed on to the component that shows it.
    EXPECT_EQ(field->textComponent->text(), "abcd");

    auto scroll = At<ui::ScrollRect>(copy, "List");
    EXPECT_EQ(scroll->content, copy->transform()->Find("List/Content"));
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_EQ(scroll->scrollableSize().y, 300);

    EXPECT_EQ(At<ui::DistanceFieldText>(copy, "Texts")->text(), "T");
    EXPECT_FALSE(At<ui::DistanceFieldText>(copy, "Texts")->richText());
    EXPECT_EQ(At<ui::RichMeshText>(copy, "Texts/Rich")->visibleText(), "R");
    EXPECT_EQ(At<ui::RichMeshText>(copy, "Texts/Rich")->fontSize(), 30);

    auto bar = At<ui::Scrollbar>(copy, "Bar");
    EXPECT_EQ(bar->value(), 0.5f);  // on one of its three steps
    EXPECT_EQ(bar->size(), 0.3f);
    EXPECT_EQ(bar->direction(), ui::SliderDirection::BottomToTop);

    auto raw = At<ui::RawImage>(copy, "Raw");
    EXPECT_EQ(raw->texture(), bundle->LoadAsset<Texture2D>("icon"));
    EXPECT_EQ(raw->uvRect(), (engine::Rect{0, 0, 0.5f, 0.5f}));
}

TEST_F(UiTemplates, AuthoredCallsOfACopyReachItsOwnObjects) {
    auto panel = Load(PanelDoc(GoodSlider()));
    ASSERT_TRUE(panel);
    auto first = Instantiate(panel);
    auto second = Instantiate(panel);
    // The label has no button of its own, so the click has to climb to its parent "Ok" to be
    // handled.
    ui::UIInput::Click(first->transform()->Find("Ok/Text")->gameObject());
    // The slider woke at 8, so 3 is a real change and is reported. The rounding from 7.6 at the
    // wake sent no message, or the list would not begin with "ok".
    At<ui::Slider>(first, "Volume")->SetValue(3);
    EXPECT_EQ(first->GetComponent<Receiver>()->got, (std::vector<std::string>{"ok", "volume 3"}));
    // Neither the other copy nor the template heard anything, so the calls are not shared between
    // them.
    EXPECT_TRUE(second->GetComponent<Receiver>()->got.empty());
    EXPECT_TRUE(panel->GetComponent<Receiver>()->got.empty());
}

TEST_F(UiTemplates, AWrongFieldValueGivesNoAssetAndSaysWhere) {
    struct Case {
        const char* field;
        Json value;
        const char* says;
    } cases[] = {
        {"direction", "Sideways", "unknown value 'Sideways'"},
        {"onValueChanged", {{{"target", ObjectRef("root")}, {"methodName", 3}}}, "expected a text"},
        {"onValueChanged", {{{"target", ObjectRef("nobody")}, {"methodName", "OnVolume"}}}, "no object with the id 'nobody'"},
        {"value", "high", "expected a number"},
    };
    for (const Case& c : cases) {
        // Each case starts from valid fields and replaces just one, so the expected message can
        // only come from that field.
        Json fields = GoodSlider();
        fields[c.field] = c.value;
        // Emptied for each case, so that a message left by an earlier one cannot satisfy the
        // check.
        log.Clear();
        EXPECT_FALSE(Load(PanelDoc(fields))) << c.field;
        EXPECT_TRUE(log.Contains(c.says)) << c.field << ": " << ::testing::PrintToString(log.Messages());
        // TearDown runs only after the whole loop, so the bundle is unloaded here before the next
        // case loads another one with the same name.
        AssetBundle::UnloadAllAssetBundles(true);
    }
}
