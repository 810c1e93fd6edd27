// Asynchronous bundle and asset loads: read and decoded on the worker pool, answered on the
// main thread in a frame after the one that asked.
#include <gtest/gtest.h>

#include <atomic>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestComponents.h"
#include "engine/MainThreadContext.h"
#include "engine/ThreadPool.h"
#include "engine/Time.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/DataAssets.h"

using namespace engine;
using namespace testsupport;

namespace {

class AsyncLoads : public ::testing::Test {
protected:
    void SetUp() override { assettest::RegisterTestTypes(); }
    void TearDown() override {
        // The order matters. Loads still under way are finished and their answers delivered first;
        // a bundle answered after the unloading would stay registered and could clash with the
        // same name in the next test.
        ThreadPool::WaitIdle();
        frames.Steps(3);
        AssetBundle::UnloadAllAssetBundles(true);
    }
    // Lets the workers finish, then runs one frame.
    void Settle() {
        // Stepping first could run the frame before a worker has posted its answer, and the result
        // would then depend on timing.
        ThreadPool::WaitIdle();
        frames.Step();
    }

    FrameDriver frames;
    LogCapture log;
    TempDir dir;
};

// Starts a load from its Update, waits there for the worker, and records the frame it asked in.
class Asker : public Behaviour {
public:
    std::vector<uint8_t> bytes;
    std::shared_ptr<AssetBundleCreateRequest> request;

protected:
    void Update() override {
        // The kept request doubles as the mark that the load was asked for. Without this check
        // each later frame would load the same bundle name again.
        if (request) return;
        request = AssetBundle::LoadFromMemoryAsync(bytes);
        ThreadPool::WaitIdle();  // its answer is posted before this frame's main-thread work runs
    }
};

// Parameters, not lambda captures: a coroutine outlives the expression that made it.
Coroutine LoadAndKeep(std::vector<uint8_t> bytes, std::shared_ptr<AssetBundle>* got, int* resumedInFrame) {
    // The bytes live in the coroutine's own frame, so they may be moved from here. The two
    // pointers are borrowed: what they point to must outlive the routine.
    auto request = AssetBundle::LoadFromMemoryAsync(std::move(bytes));
    // The bundle is read after this wait, since the request has no answer before it is done.
    co_yield Yield::Operation(request);
    *got = request->assetBundle();
    *resumedInFrame = Time::frameCount();
}

}  // namespace

TEST_F(AsyncLoads, BundleFromFileIsReadyInALaterFrameOnTheMainThread) {
    const auto bytes = BundleBytes(SpriteBundle("rawassets/ui/icon", "icon"));
    const auto path = dir.Write("icon", std::string(bytes.begin(), bytes.end()));
    auto request = AssetBundle::LoadFromFileAsync(path.string());
    bool onMain = false;
    // Starts false, so a callback that is not called fails the test just as one on a worker thread
    // would.
    request->OnCompleted([&](AsyncOperation&) { onMain = MainThreadContext::IsMainThread(); });
    ThreadPool::WaitIdle();
    // The worker has finished by now, yet neither the request nor the list of loaded bundles shows
    // it. Both change in the frame that follows.
    EXPECT_FALSE(request->isDone());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    frames.Step();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(request->assetBundle());
    EXPECT_EQ(AssetBundle::FindLoaded("rawassets/ui/icon"), request->assetBundle());
    EXPECT_TRUE(request->assetBundle()->LoadAsset<Sprite>("icon"));
}

TEST_F(AsyncLoads, LoadAskedDuringAFrameIsNotAnsweredInThatFrame) {
    auto asker = GameObject::Create("asker")->AddComponent<Asker>();
    // Set before the first step, because Update reads the bytes there.
    asker->bytes = BundleBytes(SpriteBundle("b", "s"));
    frames.Step();  // Update asks; the worker has answered before the frame's main-thread work
    ASSERT_TRUE(asker->request);
    EXPECT_FALSE(asker->request->isDone());
    frames.Step();
    EXPECT_TRUE(asker->request->isDone());
    EXPECT_TRUE(asker->request->assetBundle());
}

TEST_F(AsyncLoads, RoutineWaitingOnTheRequestResumesWithTheBundle) {
    const auto bytes = BundleBytes(SpriteBundle("b", "s"));
    auto host = GameObject::Create("host")->AddComponent<assettest::Probe>();
    std::shared_ptr<AssetBundle> got;
    int resumedInFrame = -1;
    host->StartCoroutine(LoadAndKeep(bytes, &got, &resumedInFrame));
    // No frame is stepped between StartCoroutine and this line, so this is the frame the routine
    // was started in.
    const int asked = Time::frameCount();
    // Two rounds, so that the routine may resume in a frame after the one that completes the
    // request.
    Settle();
    Settle();
    ASSERT_TRUE(got);
    EXPECT_GT(resumedInFrame, asked);
}

TEST_F(AsyncLoads, AssetIsDecodedOnAWorkerWithWhatItRefersToAndMatchesTheBlockingLoad) {
    BundleWriter w = SpriteBundle("t", "icon", 64, 64);
    w.AddJson(AssetKind::Template, "Panel",
              TemplateDoc(NodeDoc("Panel", {ComponentDoc("Probe", {{"sprite", AssetRef("icon")}, {"label", "p"}})})));
    auto bundle = LoadBundle(w);
    auto request = bundle->LoadAssetAsync<GameObject>("Panel");
    ThreadPool::WaitIdle();
    EXPECT_FALSE(request->isDone());
    frames.Step();
    ASSERT_TRUE(request->isDone());
    auto panel = request->assetAs<GameObject>();
    ASSERT_TRUE(panel);
    // Compares pointers: the blocking load must hand back the object the worker's load produced,
    // not a second decoded copy. The sprite below is held to the same rule.
    EXPECT_EQ(panel, bundle->LoadAsset<GameObject>("Panel"));
    auto probe = panel->GetComponent<assettest::Probe>();
    EXPECT_EQ(probe->label, "p");
    EXPECT_EQ(probe->sprite, bundle->LoadAsset<Sprite>("icon"));
    EXPECT_EQ(probe->sprite->texture()->width(), 64);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(AsyncLoads, AnAlreadyLoadedAssetIsStillAnsweredInALaterFrame) {
    auto bundle = LoadBundle(SpriteBundle("b", "s"));
    auto sprite = bundle->LoadAsset<Sprite>("s");
    // Nothing is left to decode here, but the caller still sees an unfinished request, so code
    // that attaches a callback after asking works alike in both cases.
    auto request = bundle->LoadAssetAsync<Sprite>("s");
    EXPECT_FALSE(request->isDone());
    Settle();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), sprite);
    auto absent = bundle->LoadAssetAsync<Sprite>("absent");
    Settle();
    // An unknown name completes the request with null, so a routine waiting on it is not left
    // hanging.
    EXPECT_TRUE(absent->isDone());
    EXPECT_EQ(absent->asset(), nullptr);
}

TEST_F(AsyncLoads, AllAssetsOfAKindArriveTogether) {
    BundleWriter w("b");
    for (int i = 0; i < 5; ++i) w.Add(AssetKind::Text, "t" + std::to_string(i), std::to_string(i));
    // An asset of another kind, there to be filtered out: the bundle holds six assets and the
    // request must bring five.
    w.AddJson(AssetKind::Audio, "a", {{"length", 1}});
    // The bundle handle is a temporary that ends with this statement, so the load must not depend
    // on the caller keeping it.
    auto request = LoadBundle(w)->LoadAllAssetsAsync(AssetTypeBit(AssetKind::Text));
    Settle();
    ASSERT_TRUE(request->isDone());
    ASSERT_EQ(request->allAssets().size(), 5u);
    // Index 4 must be "t4", so the answer keeps the order in which the assets were added.
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(request->allAssets()[4])->text(), "4");
}

TEST_F(AsyncLoads, FailuresAreAnsweredWithNullAndOneLineOnTheMainThread) {
    auto damaged = AssetBundle::LoadFromMemoryAsync({'n', 'o', 'p', 'e'});
    auto missing = AssetBundle::LoadFromFileAsync((dir / "none").string());
    ThreadPool::WaitIdle();
    // The workers have met both faults by now, but the log stays empty until the frame that
    // delivers the answers.
    EXPECT_EQ(log.Count(LogType::Error), 0);
    frames.Step();
    ASSERT_TRUE(damaged->isDone());
    ASSERT_TRUE(missing->isDone());
    EXPECT_EQ(damaged->assetBundle(), nullptr);
    EXPECT_EQ(missing->assetBundle(), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST_F(AsyncLoads, AssetOfABundleUnloadedMeanwhileIsNull) {
    auto bundle = LoadBundle(SpriteBundle("b", "s"));
    auto request = bundle->LoadAssetAsync<Sprite>("s");
    // The worker may or may not have decoded the sprite by this point. The answer must be null
    // either way.
    bundle->Unload(true);
    Settle();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
}

TEST_F(AsyncLoads, ManyLoadsAtOnceAllArriveAndASecondOfOneNameIsRefused) {
    std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
    for (int i = 0; i < 24; ++i)
        requests.push_back(AssetBundle::LoadFromMemoryAsync(BundleBytes(SpriteBundle("b" + std::to_string(i), "s", 32, 32))));
    // Shares the name "b0" with the first request and is asked last. It must be the one refused,
    // whichever worker finishes first.
    auto twin = AssetBundle::LoadFromMemoryAsync(BundleBytes(SpriteBundle("b0", "s")));
    Settle();
    for (auto& r : requests) {
        ASSERT_TRUE(r->isDone());
        ASSERT_TRUE(r->assetBundle());
    }
    EXPECT_EQ(twin->assetBundle(), nullptr);
    EXPECT_TRUE(log.Contains("already loaded"));
    // 25 loads were asked for, and the refused twin is not counted.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 24u);
}
