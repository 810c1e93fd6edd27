// The skeletal runtime and helpers as scripts reach them: callback constructors, the record
// members on states and entries, the tweens on both components, the sorter and the centre.
#include <gtest/gtest.h>

#include "ScriptApp.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "presentation/EffectHelpers.h"
#include "presentation/SpineObjSortCtrl.h"
#include "skeleton/SkeletonComponents.h"

namespace {

// Adds nothing to the base class, which supplies app and Set, and only gives these tests a suite
// name of their own.
class SkeletonScript : public testsupport::ScriptAppTest {};

}  // namespace

// The length of log carries the proof. The start handler is added twice, so "idle" makes two
// lines; after ClearStart, "run" adds none. ClearAllEvent runs before ClearTrack and reaches the
// current entry as well, so the end handler on cur adds no third line.
TEST_F(SkeletonScript, StatesAndEntriesTakeTheRecordMembersAndTheCallbackConstructors) {
    auto anim = engine::GameObject::Create("Hero", true)->AddComponent<skeleton::SkeletonAnimation>();
    Set("anim", anim);
    // The loop near the end looks up each record member on both the state and the entry, because
    // scripts use the same names on either. The last call passes nil as the state and has to come
    // back as a script error that pcall can catch.
    app->Run(R"(
        local state = anim.AnimationState
        assert(state ~= nil)
        log = {}
        local onStart = Skeleton.AnimationState.TrackEntryDelegate(function(e) log[#log + 1] = "start " .. e.AnimationName end)
        state:AddStart(onStart)
        state:AddStart(onStart)
        local entry = state:SetAnimation(0, "idle", true)
        assert(#log == 2, #log)
        state:ClearStart()
        state:SetAnimation(0, "run", false)
        assert(#log == 2)
        state:SetComplete(function(e) log[#log + 1] = "complete" end)
        local cur = state:GetCurrent(0)
        assert(cur.AnimationName == "run" and cur.TrackIndex == 0 and cur.Loop == false)
        cur:AddEnd(function(e) log[#log + 1] = "end " .. e.AnimationName end)
        cur:SetEvent(Skeleton.AnimationState.TrackEntryEventDelegate(function(e, ev) end))
        cur:ClearEvent()
        state:ClearAllEvent()
        state:ClearTrack(0)
        assert(#log == 2, #log)
        for _, m in ipairs({"AddComplete", "SetComplete", "ClearComplete", "AddStart", "SetStart", "ClearStart",
                            "AddEnd", "SetEnd", "ClearEnd", "AddInterrupt", "SetInterrupt", "ClearInterrupt",
                            "AddDispose", "SetDispose", "ClearDispose", "AddEvent", "SetEvent", "ClearEvent",
                            "ClearAllEvent"}) do
            assert(state[m] ~= nil and cur[m] ~= nil, m)
        end
        local ok, err = pcall(function() state.AddComplete(nil, function() end) end)
        assert(not ok, "a nil state is refused")
    )");
}

// Scripts chain SetDelay and OnComplete on the returned tween and pass a colour as a plain table
// with r, g, b and a. Assigning AnimationName takes effect at once: track 0 reports "walk" with no
// step in between.
TEST_F(SkeletonScript, ComponentsFadeAndTintFromScripts) {
    auto anim = engine::GameObject::Create("Hero", true)->AddComponent<skeleton::SkeletonAnimation>();
    auto graphic = engine::GameObject::Create("HeroUi", true)->AddComponent<skeleton::SkeletonGraphic>();
    Set("anim", anim);
    Set("graphic", graphic);
    app->Run(R"(
        done = false
        local t = anim:DoFade(0, 0.1):SetDelay(0.05):OnComplete(function() done = true end)
        assert(t:IsPlaying())
        graphic:DoColor({r = 0, g = 1, b = 0, a = 1}, 0.1)
        anim.AnimationName = "walk"
        assert(anim.AnimationState:GetCurrent(0).AnimationName == "walk")
    )");
    // The fade needs 0.05 s of delay and 0.1 s of running, so these steps have to cover at least
    // 0.15 s before done and the final alpha can be checked.
    app->Steps(20);
    EXPECT_TRUE(app->Eval<bool>("done"));
    EXPECT_FLOAT_EQ(anim->skeletonColor.a, 0);
    EXPECT_TRUE(graphic->color == engine::Color(0, 1, 0, 1));
    // Scripts see the colour of both components as color, although the C++ field of the animation
    // is called skeletonColor. Reading it from the script side checks that name too.
    EXPECT_TRUE(app->Eval<bool>("anim.color.a == 0 and graphic.color.g == 1"));
}

// The script lowers minSortingOrder to 5 before any step has run, so the first sort already counts
// from there: the raised object gets 5 and the other one 6.
TEST_F(SkeletonScript, TheSorterAndTheCentreAreScriptable) {
    auto ctrl = engine::GameObject::Create("Sorter", true)->AddComponent<SpineObjSortCtrl>();
    auto center = engine::GameObject::Create("C", true)->AddComponent<Orv::SpineCenter>();
    auto low = engine::GameObject::Create("Low", true);
    auto high = engine::GameObject::Create("High", true);
    // Only this object is moved. It is added second, so its lower order must come from its height
    // and not from its place in the list.
    high->transform()->SetPosition({0, 4, 0});
    Set("ctrl", ctrl);
    Set("center", center);
    Set("low", low);
    Set("high", high);
    app->Run(R"(
        assert(ctrl.minSortingOrder == 11000)
        ctrl.minSortingOrder = 5
        ctrl:AddSpineObj(low)
        ctrl:AddSpineObj(high)
        assert(#ctrl.spineObjList == 2)
        center.x = 1.5
        center.y = -2
        assert(center.x == 1.5 and tostring(center) ~= nil and center == center)
        assert(Orv.SpineCenter ~= nil and SpineObjSortCtrl ~= nil)
    )");
    // Adding objects to the list does not wait for a sort; the orders are checked only after the
    // sorter has had steps to run in.
    app->Steps(3);
    EXPECT_EQ(high->GetComponent<engine::Canvas>()->sortingOrder, 5);
    EXPECT_EQ(low->GetComponent<engine::Canvas>()->sortingOrder, 6);
    EXPECT_FLOAT_EQ(center->y, -2);
    // Runs after the orders have been checked, and shows that the object a script passes in is
    // matched with the entry already in the list.
    app->Run("ctrl:RemoveSpineObj(low); assert(#ctrl.spineObjList == 1)");
}

// The script first checks the defaults a new FrameImg starts with, then fills it in working order:
// settings, sprite, SetUp, Play.
TEST_F(SkeletonScript, TheFlipBookAndTheParticleHelpersAreScriptable) {
    auto go = engine::GameObject::Create("Book", true);
    auto image = go->AddComponent<engine::ui::Image>();
    auto book = go->AddComponent<Orv::FrameImge>();
    auto tex = std::make_shared<engine::Texture2D>(2, 1);
    // Covers one pixel of the two pixel wide texture. The test compares the sprite by pointer, so
    // what it shows does not matter.
    auto sprite = engine::Sprite::Create(tex, engine::Rect{0, 0, 1, 1}, {0.5f, 0.5f});
    auto order = engine::GameObject::Create("Fx")->AddComponent<ParticleRenderSortingOrder>();
    auto destroyer = engine::GameObject::Create("Fx2")->AddComponent<ParticleAutoDestruction>();
    Set("book", book);
    Set("sprite", sprite);
    Set("order", order);
    Set("destroyer", destroyer);
    app->Run(R"(
        assert(book.fps == 30 and book.playOnAwake == false and book.playOnce == false)
        book.fps = 10
        book.playOnce = true
        book:AddSprite(sprite)
        book:SetUp()
        book:Play()
        order.zOrder = 9
        assert(order.zOrder == 9 and destroyer == destroyer and tostring(destroyer) ~= nil)
    )");
    // One step is enough for the first sprite to reach the image, and m_frameLength is 1 for the
    // one sprite added.
    app->Step();
    EXPECT_EQ(image->sprite(), sprite);
    EXPECT_EQ(book->m_frameLength, 1);
    EXPECT_FLOAT_EQ(book->fps, 10);
    // The test never assigns img, so a value there means that the component found the Image on its
    // own object.
    app->Run("book:Stop(); assert(book.img ~= nil)");
    EXPECT_FALSE(book->m_isPlaying);
}
