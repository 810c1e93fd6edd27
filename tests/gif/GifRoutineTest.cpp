// The decoder as a routine across frames, and the aspect fitter.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "FrameDriver.h"
#include "GifFixture.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "gif/GifAspectFitter.h"
#include "gif/GifTextures.h"

namespace {

using testsupport::FlatImage;
using testsupport::GifPicture;

// Runs the decoding coroutine on a behaviour while stepping the engine by hand, and checks when
// its callback arrives, what it is given and who has to destroy the textures. Record moves the
// callback's arguments into a Result, which the tests read after enough steps. The count of live
// frame textures is shared by the whole program, so each routine test has to leave it at 0. The
// last test measures the aspect fitter on its own.
const std::vector<testsupport::Rgb> kMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

class Runner : public engine::Behaviour {};

// The -1 values mark a callback that never came, as a failed load reports 0 for loops, width and
// height.
struct Result {
    int calls = 0;
    int frame = -1;
    std::optional<std::vector<gif::GifTexture>> frames;
    int loops = -1, w = -1, h = -1;
};

// The Result is held by reference, so it must outlive the routine. Along with the frames the test
// takes over the duty to destroy their textures.
gif::TextureListCallback Record(Result& r) {
    return [&r](std::optional<std::vector<gif::GifTexture>> frames, int loops, int w, int h) {
        ++r.calls;
        r.frame = engine::Time::frameCount();
        r.frames = std::move(frames);
        r.loops = loops;
        r.w = w;
        r.h = h;
    };
}

std::vector<uint8_t> ThreeFrames() {
    GifPicture picture{32, 16, kMap, 3, {}};
    // Delays are 0, 5 and 10 hundredths, read back below as 0.05 s times the index.
    for (int i = 0; i < 3; ++i) picture.images.push_back(FlatImage(0, 0, 32, 16, static_cast<uint8_t>(1 + i), 5 * i));
    return testsupport::MakeGif(picture);
}

TEST(GifRoutine, CallsBackOnceInALaterFrameWithTexturesOfTheModes) {
    // A budget large enough for the whole file still hands over a frame later; a small one
    // spreads the file over several frames.
    testsupport::FrameDriver driver;
    // The three images hold 3 x 512 = 1536 pixels, far below the 4194304 of the first budget,
    // while 100 is less than a fifth of one image.
    const uint64_t budgets[] = {uint64_t{1} << 22, 100};
    Result results[2];
    const int started = engine::Time::frameCount();
    for (int i = 0; i < 2; ++i) {
        auto runner = engine::GameObject::Create("Runner", true)->AddComponent<Runner>();
        runner->StartCoroutine(gif::GetTextureListCoroutine(ThreeFrames(), Record(results[i]), engine::FilterMode::Bilinear,
                                                            engine::TextureWrapMode::Mirror, true, budgets[i]));
        EXPECT_EQ(results[i].calls, 0);
    }
    // The whole file in one step still hands over in the next frame; a small budget takes
    // several.
    driver.Step();
    EXPECT_EQ(results[0].calls, 1);
    EXPECT_EQ(results[1].calls, 0);
    driver.Steps(40);
    for (int i = 0; i < 2; ++i) {
        const Result& r = results[i];
        ASSERT_EQ(r.calls, 1) << budgets[i];
        // With the small budget the callback must come at least four frames after the start. The
        // bound of -1 asks nothing new of the large one, whose callback was already pinned to the
        // single step above.
        EXPECT_GT(r.frame, started + (i == 1 ? 3 : -1)) << budgets[i];
        ASSERT_TRUE(r.frames);
        ASSERT_EQ(r.frames->size(), 3u);
        EXPECT_EQ(r.loops, 3);
        EXPECT_EQ(r.w, 32);
        EXPECT_EQ(r.h, 16);
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& t = *(*r.frames)[k].texture2d;
            EXPECT_EQ(t.width(), 32);
            EXPECT_EQ(t.filterMode, engine::FilterMode::Bilinear);
            EXPECT_EQ(t.wrapMode, engine::TextureWrapMode::Mirror);
            EXPECT_FLOAT_EQ((*r.frames)[k].delaySec, 0.05f * static_cast<float>(k));
        }
    }
    EXPECT_EQ((*results[0].frames)[1].texture2d->GetRawTextureData(), (*results[1].frames)[1].texture2d->GetRawTextureData());
    // Both lists are still held, 2 x 3 textures; the routine does not destroy what it has handed
    // over.
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 6);
    for (auto& r : results)
        for (auto& f : *r.frames) engine::Object::DestroyImmediate(f.texture2d);
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 0);
}

TEST(GifRoutine, AFailureCallsBackWithoutFramesAndKeepsNone) {
    testsupport::FrameDriver driver;
    auto runner = engine::GameObject::Create("Runner", true)->AddComponent<Runner>();
    auto bytes = ThreeFrames();
    bytes.resize(bytes.size() - 20);  // the last image is cut short
    Result r;
    runner->StartCoroutine(gif::GetTextureListCoroutine(bytes, Record(r), engine::FilterMode::Point,
                                                        engine::TextureWrapMode::Clamp, false, 600));
    driver.Steps(40);
    ASSERT_EQ(r.calls, 1);
    EXPECT_FALSE(r.frames);
    EXPECT_EQ(r.loops, 0);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
    // Images before the broken one may already have become textures when the end is found missing;
    // none of them may be left.
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 0);
}

TEST(GifRoutine, DestroyingTheRunnerMidwayDestroysTheFramesMadeAndNeverCallsBack) {
    testsupport::FrameDriver driver;
    auto runner = engine::GameObject::Create("Runner", true)->AddComponent<Runner>();
    Result r;
    runner->StartCoroutine(gif::GetTextureListCoroutine(ThreeFrames(), Record(r), engine::FilterMode::Point,
                                                        engine::TextureWrapMode::Clamp, false, 600));
    driver.Steps(2);
    // Without a texture made by now, the final count of 0 would prove nothing.
    ASSERT_GT(gif::FrameTexture::LiveCount(), 0);
    engine::Object::Destroy(runner->gameObject());
    driver.Steps(40);
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 0);
}

TEST(GifAspectFitter, KeepsTheWidthAndFollowsThePicture) {
    testsupport::FrameDriver driver;
    auto go = engine::GameObject::Create("Picture", true);
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(go->transform());
    ASSERT_NE(rt, nullptr);
    rt->sizeDelta = {200, 50};
    auto fitter = go->AddComponent<gif::GifAspectFitter>();
    struct Case {
        int w, h;
        float height;
    } cases[] = {{100, 50, 100}, {40, 80, 400}, {0, 10, 400}, {10, 0, 400}, {300, 300, 200}};
    // The new height is 200 * h / w, so 40 x 80 gives 400. A side of 0 changes nothing, and the
    // two cases that have one expect the 400 left by the case before them; the order of the table
    // matters.
    for (const Case& c : cases) {
        fitter->FitTo(c.w, c.h);
        EXPECT_FLOAT_EQ(rt->rect().width, 200) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(rt->rect().height, c.height) << c.w << "x" << c.h;
    }
}

}  // namespace
