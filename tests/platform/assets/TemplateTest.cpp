// Templates read from bundles, the component registry, and copies of object trees.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TestComponents.h"
#include "engine/SceneManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Canvas.h"

using namespace engine;
using namespace testsupport;
using assettest::Probe;

namespace {

// Members are destroyed in reverse order after TearDown has run, so the bundle goes first, then
// the log capture, then the frame driver. Unloading in TearDown therefore still has a running
// engine and a log to write to.
class Templates : public ::testing::Test {
protected:
    // Runs before each test, so the registration has to bear being repeated in one process. It
    // must come before LoadPanel, since template documents name their components by registered
    // type name.
    void SetUp() override { assettest::RegisterTestTypes(); }
    // Passing true destroys the loaded assets along with the bundles, so the next test can load a
    // new bundle named "t" and finds no "Panel" from this one.
    void TearDown() override { AssetBundle::UnloadAllAssetBundles(true); }

    // A bundle "t" with a sprite "icon", a template "Other", and `doc` as the template "Panel".
    std::shared_ptr<GameObject> LoadPanel(const Json& doc) {
        // The one name "icon" yields both a sprite and its texture. The type asked for, or the
        // type of the field being filled, decides which one a reference gets.
        BundleWriter w = SpriteBundle("t", "icon");
        w.AddJson(AssetKind::Template, "Other", TemplateDoc(NodeDoc("OtherRoot")));
        w.AddJson(AssetKind::Template, "Panel", doc);
        bundle = LoadBundle(w);
        // The member keeps the bundle for the length of the test. A bundle that fails to load
        // gives a null template, which is why callers assert on the result before using it.
        return bundle ? bundle->LoadAsset<GameObject>("Panel") : nullptr;
    }

    // Root "Panel" (id root) with a Probe of `fields`, a child "Button" (id button) holding a
    // Probe labelled "button", and an inactive child "Hidden" holding a Probe.
    static Json PanelDoc(Json fields) {
        // Ids are set on the finished JSON below, because ObjectRef finds its target by id and not
        // by name. The indexes used there follow the order here: children[0] is Button and
        // children[1] is Hidden.
        Json root = NodeDoc("Panel", {ComponentDoc("Probe", std::move(fields))},
                            {NodeDoc("Button", {ComponentDoc("Probe", {{"label", "button"}})}),
                             NodeDoc("Hidden", {ComponentDoc("Probe")})});
        root["id"] = "root";
        root["layer"] = 5;
        root["tag"] = "Menu";
        root["children"][0]["id"] = "button";
        root["children"][1]["active"] = false;
        // The transform's entry goes in front, which moves the Probe to components[1]. Its
        // position and scale differ from the defaults, so a copy that lost them would show.
        root["components"].insert(root["components"].begin(),
                                  ComponentDoc("Transform", {{"localPosition", {1, 2, 3}}, {"localScale", {2, 2, 2}}}));
        return TemplateDoc(root);
    }

    FrameDriver frames;
    LogCapture log;
    std::shared_ptr<AssetBundle> bundle;
};

}  // namespace

TEST_F(Templates, FieldsOfEveryKindAreReadFromTheirJsonForms) {
    // Each key is a field name bound in RegisterTestTypes, and the C++ type of the bound member
    // decides how its JSON is read. "targets" mixes a reference inside the tree with one to
    // another template of the bundle.
    auto panel = LoadPanel(PanelDoc({
        {"flag", true},
        {"count", -7},
        {"small", 200},
        {"ratio", 0.25},
        {"label", "hello"},
        {"mode", "Fast"},
        {"v2", {1, 2}},
        {"v3", {3, 4}},
        {"color", {0.5, 0.25, 1}},
        {"area", {1, 2, 3, 4}},
        {"rot", {0, 0, 0, 1}},
        {"numbers", {1, 2, 3}},
        {"pairs", {{{"name", "a"}, {"sprite", AssetRef("icon")}}, {{"name", "none"}, {"sprite", nullptr}}}},
        {"single", {{"name", "only"}}},
        {"sprite", AssetRef("icon", "", "sprite")},
        {"texture", AssetRef("icon")},
        {"target", ObjectRef("button")},
        {"peer", ObjectRef("button", "Probe")},
        {"targets", {ObjectRef("root"), AssetRef("Other")}},
    }));
    // A failed load is explained in the log and not in the null result, so the first captured
    // entry becomes the assertion's message.
    ASSERT_TRUE(panel) << (log.Entries().empty() ? "" : log.Entries().front().message);
    auto p = panel->GetComponent<Probe>();
    auto icon = bundle->LoadAsset<Sprite>("icon");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    // 200 is above 127, so reading the field through a signed byte would give -56 here.
    EXPECT_EQ(p->small, 200);
    EXPECT_EQ(p->ratio, 0.25f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->mode, assettest::Mode::Fast);
    EXPECT_EQ(p->v2, (Vector2{1, 2}));
    // The document gives two numbers, {3, 4}; the missing z stays 0.
    EXPECT_EQ(p->v3, (Vector3{3, 4, 0}));
    // Three numbers leave alpha at 1, so a colour written without alpha is opaque.
    EXPECT_EQ(p->color, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(p->area, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->pairs.size(), 2u);
    EXPECT_EQ(p->pairs[0].name, "a");
    EXPECT_EQ(p->pairs[0].sprite, icon);
    // A JSON null is a valid value for an asset field and gives an empty pointer.
    EXPECT_EQ(p->pairs[1].sprite, nullptr);
    ASSERT_TRUE(p->single);
    // A record behind a shared_ptr is created by the reader; the member starts out null in Probe.
    EXPECT_EQ(p->single->name, "only");
    EXPECT_EQ(p->sprite, icon);
    // "icon" is the same name the sprite field uses. The Texture2D member type selects the
    // texture, and it is the very object the sprite holds, not a second one.
    EXPECT_EQ(p->texture, icon->texture());
    auto button = panel->transform()->Find("Button")->gameObject();
    EXPECT_EQ(p->target, button);
    EXPECT_EQ(p->peer, button->GetComponent<Probe>());
    ASSERT_EQ(p->targets.size(), 2u);
    // The reference to "root" resolves to the template itself, so a Probe can point back at the
    // object that owns it.
    EXPECT_EQ(p->targets[0], panel);
    EXPECT_EQ(p->targets[1], bundle->LoadAsset<GameObject>("Other"));
    EXPECT_EQ(panel->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(panel->layer, 5);
    EXPECT_EQ(panel->tag, "Menu");
}

TEST_F(Templates, TemplateNeitherWakesNorIsFoundAndOutlivesSceneLoads) {
    auto panel = LoadPanel(PanelDoc({{"label", "x"}}));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(IsTemplate(*panel));
    // The document leaves the root active, so this comes from being a template and not from the
    // root's own flag.
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Panel"), nullptr);
    // Inactive objects must be included with true. Without it the search could come back empty for
    // a sleeping tree and the loop would check nothing.
    for (auto& p : panel->GetComponentsInChildren<Probe>(true)) EXPECT_EQ(p->awakeCount, 0);
    SceneManager::AddScene("Next", nullptr);
    SceneManager::LoadScene("Next");
    // A frame runs between asking for the scene and checking the template, so the load has had its
    // chance to destroy scene objects.
    frames.Step();
    EXPECT_TRUE(IsAlive(panel));
    frames.Step();
    // A second look after another frame catches a wake that was merely put off.
    for (auto& p : panel->GetComponentsInChildren<Probe>(true)) EXPECT_EQ(p->awakeCount, 0);
}

TEST_F(Templates, CopyIsAFreshTreeWhoseInnerReferencesPointIntoIt) {
    // Both ObjectRefs name the child by id. In the template they resolve to the template's Button,
    // and the copy has to swap them for its own.
    auto panel = LoadPanel(PanelDoc({{"label", "root"}, {"target", ObjectRef("button")}, {"peer", ObjectRef("button", "Probe")},
                                     {"sprite", AssetRef("icon")}}));
    ASSERT_TRUE(panel);
    auto copy = Instantiate(panel);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, panel);
    EXPECT_FALSE(IsTemplate(*copy));
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->GetName(), "Panel");
    EXPECT_EQ(copy->layer, 5);
    EXPECT_EQ(copy->tag, "Menu");
    EXPECT_EQ(copy->transform()->localScale(), (Vector3{2, 2, 2}));
    ASSERT_EQ(copy->transform()->childCount(), 2);
    // Children keep their document order, so index 0 is Button and index 1 is Hidden.
    auto button = copy->transform()->GetChild(0)->gameObject();
    auto hidden = copy->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(button->GetName(), "Button");
    EXPECT_FALSE(hidden->activeSelf());
    auto p = copy->GetComponent<Probe>();
    // Compared with the copy's own button. A plain member-wise copy would still point at the
    // template's button and fail here.
    EXPECT_EQ(p->target, button);
    EXPECT_EQ(p->peer, button->GetComponent<Probe>());
    EXPECT_EQ(p->sprite, panel->GetComponent<Probe>()->sprite);  // assets are shared
    // Every field was in place before anything woke; the inactive child sleeps on.
    EXPECT_EQ(p->awakeCount, 1);
    // The value recorded in Awake matters more than the present label: it would be empty if the
    // object had woken first and been filled afterwards.
    EXPECT_EQ(p->labelAtAwake, "root");
    EXPECT_EQ(p->positionAtAwake, (Vector3{1, 2, 3}));
    EXPECT_EQ(button->GetComponent<Probe>()->labelAtAwake, "button");
    // Hidden is inactive by its own flag, so waking the root does not reach its Probe.
    EXPECT_EQ(hidden->GetComponent<Probe>()->awakeCount, 0);
    // The template has the same name, yet the search returns the copy, since templates are not
    // found by name.
    EXPECT_EQ(GameObject::Find("Panel"), copy);
}

TEST_F(Templates, CopyPlacementUnderAParentAndAtAPose) {
    auto panel = LoadPanel(PanelDoc({}));
    ASSERT_TRUE(panel);
    auto parent = GameObject::Create("parent");
    // The parent stands away from the origin so that local and world positions differ in x.
    parent->transform()->SetPosition({10, 0, 0});
    auto local = Instantiate(panel, parent->transform(), false);
    EXPECT_EQ(local->transform()->parent(), parent->transform());
    // With false the template's position is taken as local to the parent, which puts the copy at
    // 10 + 1 = 11 in world x.
    EXPECT_EQ(local->transform()->localPosition(), (Vector3{1, 2, 3}));
    auto world = Instantiate(panel, parent->transform(), true);
    // With true the template's position is taken as a world position, so the local x becomes 1 -
    // 10 = -9.
    EXPECT_EQ(world->transform()->position(), (Vector3{1, 2, 3}));
    auto posed = Instantiate(panel, Vector3{0, 5, 0}, Quaternion::identity(), parent->transform());
    // The given pose is in world space even though a parent is passed, and it replaces the
    // template's own position (1, 2, 3).
    EXPECT_EQ(posed->transform()->position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(posed->transform()->parent(), parent->transform());
}

TEST_F(Templates, TemplateWithAnInactiveRootGivesInactiveCopies) {
    Json doc = TemplateDoc(NodeDoc("Sleeper", {ComponentDoc("Probe")}));
    // The root's own flag is stored in the template and carried to copies, apart from the sleep
    // that being a template imposes.
    doc["root"]["active"] = false;
    auto t = LoadPanel(doc);
    ASSERT_TRUE(t);
    auto copy = Instantiate(t);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->GetComponent<Probe>()->awakeCount, 0);
    // The first activation delivers the Awake that was held back when the copy was made, once.
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Probe>()->awakeCount, 1);
}

TEST_F(Templates, CopyOfASceneObjectStandsWhereItStoodAndDropsUnregisteredComponents) {
    auto parent = GameObject::Create("parent");
    parent->transform()->SetPosition({5, 5, 0});
    auto live = CreateChild(parent, "live");
    live->transform()->SetLocalPosition({1, 0, 0});
    live->AddComponent<Probe>()->label = "live";
    live->AddComponent<assettest::Stranger>();
    // The source is a live scene object here, not a template, so its fields are read from the
    // running components.
    auto copy = Instantiate(live);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    // The copy has no parent, so its world position must absorb the old parent's: (5, 5, 0) + (1,
    // 0, 0) = (6, 5, 0).
    EXPECT_EQ(copy->transform()->position(), (Vector3{6, 5, 0}));
    EXPECT_EQ(copy->GetComponent<Probe>()->labelAtAwake, "live");
    EXPECT_EQ(copy->GetComponent<assettest::Stranger>(), nullptr);
    // An unregistered type costs one logged error naming it, and the rest of the object is still
    // copied.
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains("Stranger"));
    // A null source returns null and adds a second error; it does not throw.
    EXPECT_EQ(Instantiate(std::shared_ptr<GameObject>()), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST_F(Templates, DerivedTypesInheritFieldsAndBehavioursCarryEnabled) {
    // "label" is bound on Probe and "enabled" on neither test class, so both reach LoudProbe
    // through what it inherits.
    auto t = LoadPanel(TemplateDoc(NodeDoc("Loud", {ComponentDoc("LoudProbe", {{"label", "base"}, {"volume", 11}, {"enabled", false}})})));
    ASSERT_TRUE(t);
    auto copy = Instantiate(t);
    auto loud = copy->GetComponent<assettest::LoudProbe>();
    ASSERT_TRUE(loud);
    EXPECT_EQ(loud->label, "base");
    EXPECT_EQ(loud->volume, 11);
    EXPECT_FALSE(loud->enabled());
    EXPECT_EQ(FindComponentByTypeName(*copy, "Probe"), loud);  // found as its base type too
}

TEST_F(Templates, CopyOfAComponentIsThatComponentOfTheCopiedTree) {
    auto panel = LoadPanel(PanelDoc({}));
    ASSERT_TRUE(panel);
    auto buttonProbe = panel->transform()->Find("Button")->gameObject()->GetComponent<Probe>();
    // Passing a component copies objects too, but returns the counterpart of that component, not
    // the new root object.
    auto copied = Instantiate(buttonProbe);
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, buttonProbe);
    // Only Button's Probe carries this label in the document, so it tells the three Probes apart.
    EXPECT_EQ(copied->label, "button");
    EXPECT_EQ(copied->gameObject()->GetName(), "Button");
}

TEST_F(Templates, EngineTypesReadTheirFieldsIncludingEnumNames) {
    // Enums are given both ways: "renderMode" and "screenMatchMode" by name, "uiScaleMode" by its
    // number 1.
    Json root = NodeDoc("Ui", {ComponentDoc("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-20, -10}},
                                                             {"pivot", {0, 1}}, {"anchoredPosition", {4, 5}}}),
                               ComponentDoc("Canvas", {{"renderMode", "WorldSpace"}, {"sortingOrder", 3}}),
                               ComponentDoc("CanvasScaler", {{"uiScaleMode", 1}, {"referenceResolution", {1920, 1080}},
                                                             {"screenMatchMode", "Expand"}, {"matchWidthOrHeight", 0.5}})},
                       {NodeDoc("Turned", {ComponentDoc("Transform", {{"localEulerAngles", {0, 0, 90}}})})});
    auto t = LoadPanel(TemplateDoc(root));
    ASSERT_TRUE(t);
    auto copy = Instantiate(t);
    // A RectTransform entry must become the object's transform itself, not a further component
    // beside a plain one, or this cast gives null.
    auto rt = std::dynamic_pointer_cast<RectTransform>(copy->transform());
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->anchorMax, (Vector2{1, 1}));
    EXPECT_EQ(rt->sizeDelta, (Vector2{-20, -10}));
    EXPECT_EQ(rt->pivot, (Vector2{0, 1}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{4, 5}));
    EXPECT_EQ(copy->GetComponent<Canvas>()->renderMode, RenderMode::WorldSpace);
    auto scaler = copy->GetComponent<CanvasScaler>();
    EXPECT_EQ(scaler->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->screenMatchMode, CanvasScaler::ScreenMatchMode::Expand);
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1920, 1080}));
    const Quaternion q = copy->transform()->GetChild(0)->localRotation();
    // 90 degrees about z is a half angle of 45, so z = sin 45 and w = cos 45, both about 0.7071.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5);
}

TEST_F(Templates, BuiltInTemplateIsMadeOnceAsleepAndCopiedAwake) {
    int builds = 0;
    Resources::AddTemplate("Prefab/PreLoadingView", [&](const std::shared_ptr<GameObject>& root) {
        // Counts how often the builder runs, which shows whether Load reused the finished template
        // or made another.
        ++builds;
        root->AddComponent<Probe>()->label = "view";
        CreateChild(root, "Slider", true)->AddComponent<Probe>()->label = "slider";
    }, true);
    auto view = Resources::Load<GameObject>("Prefab/PreLoadingView");
    ASSERT_TRUE(view);
    EXPECT_EQ(Resources::Load<GameObject>("Prefab/PreLoadingView"), view);
    EXPECT_EQ(builds, 1);
    // The object is named after the last part of the path, without "Prefab/".
    EXPECT_EQ(view->GetName(), "PreLoadingView");
    EXPECT_TRUE(IsTemplate(*view));
    // The builder adds components to a root that is already asleep, so AddComponent does not wake
    // them.
    EXPECT_EQ(view->GetComponent<Probe>()->awakeCount, 0);
    auto copy = Instantiate(view);
    EXPECT_EQ(copy->GetComponent<Probe>()->labelAtAwake, "view");
    EXPECT_EQ(copy->transform()->Find("Slider")->gameObject()->GetComponent<Probe>()->labelAtAwake, "slider");
    // Destroying the stored template must not leave Load returning a dead object; the next Load
    // runs the builder again, hence two builds.
    Object::DestroyImmediate(view);
    EXPECT_TRUE(Resources::Load<GameObject>("Prefab/PreLoadingView"));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(Resources::Load("Prefab/Missing"), nullptr);
}

TEST_F(Templates, DestroyedCopyWhoseObjectsReferToEachOtherIsFreedWhenReleased) {
    auto panel = LoadPanel(PanelDoc({{"target", ObjectRef("root")}, {"peer", ObjectRef("button", "Probe")}}));
    ASSERT_TRUE(panel);
    // Held weakly so that the test's own pointer cannot be what keeps the copy in memory. Until it
    // is destroyed, the engine holds it.
    std::weak_ptr<GameObject> copy = Instantiate(panel);
    std::weak_ptr<Probe> probe = copy.lock()->GetComponent<Probe>();
    Object::DestroyImmediate(copy.lock());
    EXPECT_FALSE(probe.expired());  // the copy's root and its component hold each other
    // The ownership loop outlives reference counting, so something has to clear the pointers
    // inside destroyed objects. The count returned is at least one because this copy was waiting.
    EXPECT_GE(ReleaseDestroyedReferences(), 1u);
    EXPECT_TRUE(copy.expired());
    EXPECT_TRUE(probe.expired());
}

TEST_F(Templates, ForcedCollectionReleasesDestroyedCopiesAndRunsItsHooks) {
    auto panel = LoadPanel(PanelDoc({{"target", ObjectRef("root")}}));
    ASSERT_TRUE(panel);
    std::weak_ptr<GameObject> copy = Instantiate(panel);
    // A second copy with the same self-reference serves as the control: the collection has to tell
    // destroyed objects from live ones.
    auto live = Instantiate(panel);
    Object::DestroyImmediate(copy.lock());
    int collected = 0;
    GC::AddCollectHook([&] { ++collected; });
    // No separate call to ReleaseDestroyedReferences is made, so the collection itself must break
    // the loop between the destroyed root and its Probe.
    GC::Collect();
    EXPECT_EQ(collected, 1);
    EXPECT_TRUE(copy.expired());
    EXPECT_EQ(live->GetComponent<Probe>()->target, live);  // live copies keep their references
}
