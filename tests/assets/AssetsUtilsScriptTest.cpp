// Orv.AssetsUtils from scripts: the forms each member accepts, what they return, and the
// callback and awaitable loads as scripts see them.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "FacadeFixture.h"

namespace facadetest {
namespace {

using ::testing::HasSubstr;

// Gives the tests three Lua globals: A for the facade, check to assert and fails to capture an
// error's text. Values a test inspects after its chunk has ended, such as loaded, got and answers,
// must be globals too, because a later Eval cannot see the chunk's locals.
class AssetsUtilsScriptTest : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        // check raises its error at level 2, so the message points at the failing line in the
        // test's script and not at check itself. fails reverses pcall: it demands an error and
        // returns its text for searching.
        app->Run(R"(
            A = Orv.AssetsUtils
            function check(cond, what) if not cond then error(what or "check failed", 2) end end
            function fails(fn)
              local ok, err = pcall(fn)
              check(not ok, "expected an error")
              return tostring(err)
            end
        )");
    }
    // Returns the error text, or an empty string when the code ran without error, which then fails
    // the substring checks of its caller.
    std::string ErrorOf(const std::string& code) {
        try {
            app->Run(code);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(AssetsUtilsScriptTest, BlockingLoadWithACallbackCallsBackThenReturnsZero) {
    // The order table proves the sequence: the callback fills slot 1 before the returned 0 lands
    // in slot 2. got starts as "unset" so that a callback given nil can be told from one that
    // never ran.
    app->Run(R"(
        local order = {}
        local r = A.Load("UI/Panels/Shop", function(t) order[#order + 1] = t.name end)
        order[#order + 1] = r
        check(order[1] == "Shop" and order[2] == 0, "callback, then 0")
        local got = "unset"
        check(A.Load("UI/Panels/Missing", function(t) got = t end, true) == 0)
        check(got == nil, "a missing template arrives as nil")
        check(A.LoadSprite("UI/Icons/Items/sword", function(s) got = s end) == 0 and got.name == "sword")
        check(A.LoadSpineSkeletonData("Spine/Hero", function(s) got = s end) == 0 and got ~= nil)
    )");
}

TEST_F(AssetsUtilsScriptTest, AwaitableFormsReturnATaskAndCallbackFormsAnId) {
    // What follows the path picks the form: nothing or a boolean gives a task, a callback gives an
    // id, and so does an explicit nil. Ids grow from call to call, which is why the audio clip's
    // must exceed the earlier one.
    app->Run(R"(
        local task = A.LoadAsync("UI/Panels/Shop")
        check(type(task) == "userdata" and tostring(task) == "Task", "a task value")
        check(getmetatable(task) == false, "the task is opaque")
        check(tostring(A.LoadTexture2DAsync("UI/Icons/Items/sword", true)) == "Task")
        check(tostring(A.LoadSceneAsync("Scenes/Battle")) == "Task")
        check(tostring(A.LoadSpriteFromPackAsync("UI/Icons/Items/Items/shield")) == "Task")
        loaded = {}
        local id = A.LoadAsync("UI/Panels/Shop", function(t) loaded.shop = t end, false)
        check(type(id) == "number" and id > 0, "an id")
        local clip = Engine.Events.EventAction_Engine_AudioClip(function(c) loaded.clip = c end)
        check(A.LoadAudioClipAsync("Sound/Click", clip) > id)
        check(A.LoadSceneAsync("Scenes/Battle", function(b) loaded.scene = b end) > 0)
        check(A.LoadAsync("UI/Panels/Shop", nil) > 0, "nil selects the callback form")
    )");
    // Has to be an ASSERT: the following lines index loaded.shop and loaded.clip, which would be
    // nil if the loads had not arrived.
    ASSERT_TRUE(RunUntil([&] { return app->Eval<bool>("loaded.shop ~= nil and loaded.clip ~= nil and loaded.scene ~= nil"); }));
    EXPECT_EQ(app->Eval<std::string>("loaded.shop.name"), "Shop");
    EXPECT_EQ(app->Eval<double>("loaded.clip.length"), 0.25);
}

TEST_F(AssetsUtilsScriptTest, APlainFunctionWhereACallbackCompetesWithABooleanIsRefused) {
    // Where the argument may be a callback or a boolean, a plain function is refused.
    // LoadSpriteFromPackAsync refuses it even with a third argument, while LoadAsync with three
    // arguments accepts it, as the script further down shows.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"A.LoadAsync('UI/Panels/Shop', function() end)", "Orv.AssetsUtils.LoadAsync"},
        {"A.LoadMaterialAsync('Mat/Glow', function() end)", "Orv.AssetsUtils.LoadMaterialAsync"},
        {"A.LoadSpriteFromPackAsync('UI/Icons/Items/Items/shield', function() end)", "Orv.AssetsUtils.LoadSpriteFromPackAsync"},
        {"A.LoadSpriteFromPackAsync('UI/Icons/Items/Items/shield', function() end, false)",
         "Orv.AssetsUtils.LoadSpriteFromPackAsync"},
    };
    for (const auto& [code, member] : refused) {
        SCOPED_TRACE(code);
        const std::string error = ErrorOf(code);
        EXPECT_THAT(error, HasSubstr("invalid arguments to method: " + member));
        EXPECT_THAT(error, HasSubstr("stack traceback"));
    }
    // Wrapping the function in an EventAction constructor states its type and gets it accepted. A
    // 0 from LoadSpriteFromPackAsync is no sign of failure: the sprite still reaches the callback,
    // which the wait below checks.
    app->Run(R"(
        got = {}
        check(A.LoadAsync("UI/Panels/Shop", function(t) got.plain = t end, false) > 0, "three arguments take a function")
        local cb = Engine.Events.EventAction_Engine_Sprite(function(s) got.sprite = s end)
        check(A.LoadSpriteFromPackAsync("UI/Icons/Items/Items/shield", cb) == 0, "a constructed callback is taken")
        check(A.LoadSpriteFromPackAsync("UI/Icons/Items/Items/shield", nil, true) == 0, "and so is nil")
    )");
    ASSERT_TRUE(RunUntil([&] { return app->Eval<bool>("got.plain ~= nil and got.sprite ~= nil"); }));
    EXPECT_EQ(app->Eval<std::string>("got.sprite.name"), "shield");
}

TEST_F(AssetsUtilsScriptTest, ObjectsAndTheirDestructionWithThePoolByDefault) {
    // The array from NewGameObjects is indexed from 0 and has Length, unlike a Lua table. The
    // trailing 1, true in find asks for a plain search, so dots in the expected text are not
    // pattern characters. placed has y = 2 as its world position although it hangs under copy.
    app->Run(R"(
        local go = Engine.GameObject.New("Plain")
        A.Destroy(go)  -- withPool defaults to true; the pool refuses; the engine destroys it
        local slots = A.NewGameObjects(3)
        check(slots.Length == 3, "three slots")
        for i = 0, 2 do check(slots[i] == nil, "empty slot") end
        check(A.NewGameObjects(0, false).Length == 0)
        check(fails(function() A.NewGameObjects(-1) end):find("must not be negative", 1, true))

        local tmpl = A.Load("UI/Panels/Shop")
        check(A.NewGameObject().name == "GameObject")
        check(A.NewGameObject(false).name == "GameObject")
        check(A.NewGameObject("Named").name == "Named")
        check(A.NewGameObject("Named", false).name == "Named")
        local copy = A.NewGameObject(tmpl)
        check(copy ~= tmpl and copy.name == "Shop" and copy.transform.childCount == 2)
        local placed = A.NewGameObject(tmpl, Vector3.New(1, 2, 3), Quaternion.New(0, 0, 0, 1), copy.transform, false)
        check(placed.transform.parent == copy.transform and placed.transform.position.y == 2)
        local under = A.NewGameObjectWithParent(tmpl, copy.transform)
        check(under.transform.parent == copy.transform)
        local holder = A.NewGameObject("Holder", "SpritesContainer")
        check(holder.name == "Holder")
        check(A.NewGameObjectWithPool("Pooled", "SpritesContainer", "RectTransform").name == "Pooled")
        check(fails(function() A.NewGameObject("Bad", "NoSuchType") end):find("NoSuchType", 1, true))
        check(fails(function() A.NewGameObject(tmpl, 5) end):find("invalid arguments to method: Orv.AssetsUtils.NewGameObject", 1, true))
        A.DestroyImmediate(holder)
        A.SetLayerName(copy, "UI")
    )");
    // Destroy takes effect with the frame, so Plain is counted after a step.
    app->Step();
    EXPECT_EQ(CountObjects("Plain"), 0);
    EXPECT_EQ(CountObjects("Holder"), 0);
}

TEST_F(AssetsUtilsScriptTest, NamesInstanceLoaderAndTheContainerCache) {
    // AltasPath cuts the last path segment and appends the mark, so a bare name leaves the mark
    // alone. m_sc can be read, set to nil and put back; sprite loads go on working after it is
    // cleared, but a value of another type is refused.
    app->Run(R"(
        check(A.AltasPath("UI/Atlas/Common/icon") == "UI/Atlas/Common!Altas")
        check(A.AltasPath("icon") == "!Altas")
        check(A.Instance == A.Instance, "one instance")
        check(tostring(A.Loader) == "AssetBundleLoader")
        check(A.LoadSpriteFromAltas("UI/Icons/Items/gem").name == "gem")
        local cache = A.Instance.m_sc
        check(tostring(cache) == "AtlasContainerCache")
        A.Instance.m_sc = nil
        check(A.LoadSpriteFromAltas("UI/Icons/Items/coin").name == "coin")
        A.Instance.m_sc = cache
        check(fails(function() A.Instance.m_sc = 5 end):find("AtlasContainerCache expected", 1, true))
        check(fails(function() A.Init() end):find("invalid arguments to method: Orv.AssetsUtils.Init", 1, true))
        A.Instance:Init()
        A.Instance:Init(function() error("never called") end)
        A.CancelAysnc(12345)
        check(A.LoadTextAsset("Config/settings").text == '{"volume": 3}')
        check(A.LoadMaterial("Mat/Glow").shaderName == "UI/Glow")
        check(A.LoadSpriteAtlas("UI/Icons/Gems/Gems"):GetSprite("ruby").name == "ruby")
        check(A.LoadBindingAssets("Timeline/Bind").playableName[1] == "loop")
        check(A.LoadObjectAsset("Mat/Glow").shaderName == "UI/Glow", "any asset as its own class")
    )");
    // gem and coin lie in the same folder and share one container, so there is a single entry
    // after the cache has been put back.
    EXPECT_EQ(Orv::AssetsUtils::Instance()->m_sc.size(), 1u);
    EXPECT_EQ(CountObjects("AssetsUtils"), 1);
    EXPECT_EQ(CountObjects("GameApplication"), 1);
}

TEST_F(AssetsUtilsScriptTest, SpriteLookupsAndTheirFallbacks) {
    // The lookups fall back in opposite directions: LoadSprite tries the single sprite and then
    // the pack, LoadSpriteFromPack the pack and then the single sprite. The pack step of
    // LoadSprite needs more than one separator in the path, so Items/sword gives nil. The earlier
    // gem load caches the container that lets coin be answered inside the call.
    app->Run(R"(
        check(A.LoadSprite("UI/Icons/Gems/ruby").name == "ruby", "single sprite, then the pack's atlas")
        check(A.LoadSpriteFromPack("UI/Icons/Items/Items/sword").name == "sword", "pack, then the single sprite")
        check(A.LoadSriteFromPack("UI/Icons/Items/Items/sword", false) == nil, "without the fallback")
        check(A.LoadSriteFromPack("UI/Icons/Items/Items/shield").name == "shield")
        check(A.LoadSprite("Items/sword") == nil, "one separator: no pack lookup")
        check(A.LoadSpriteFromAltas("UI/Icons/Items/gem").name == "gem")
        check(A.LoadSpriteFromAltas("gem") == nil)
        answers = {}
        local r = A.LoadSpriteFromAltasAsync("UI/Icons/Items/coin", function(s) answers.cached = s.name end)
        check(r == 0 and answers.cached == "coin", "cached container: answered at once")
        local e = Engine.Events.EventAction_Engine_Sprite(function(s) answers.slash = s or "nil" end)
        check(A.LoadSpriteFromPackAsync("UI/Icons/Items/", e) == 0 and answers.slash == "nil")
        local f = Engine.Events.EventAction_Engine_Sprite(function(s) answers.found = s.name end)
        check(A.LoadSpriteFromPackAsync("UI/Icons/Gems/Gems/opal", f, false) == 0)
    )");
    ASSERT_TRUE(RunUntil([&] { return app->Eval<bool>("answers.found ~= nil"); }));
    EXPECT_EQ(app->Eval<std::string>("answers.found"), "opal");
}

}  // namespace
}  // namespace facadetest
