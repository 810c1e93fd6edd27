// The animated GIF image: loads from a bundle, from the package and over HTTP, playback by
// the frames' delays and counted loops, the state checks, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "AppHarness.h"
#include "GifFixture.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "StepUntil.h"
#include "TempDir.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ContentBuilder.h"
#include "engine/ui/Graphic.h"
#include "gif/GifAspectFitter.h"
#include "presentation/UniGifImage.h"

namespace {

using State = UniGifImage::State;
using testsupport::FlatImage;
using testsupport::GifPicture;

// Drives the image component inside a running app whose package is built on the spot, and follows
// its state from None through Loading to Ready or Playing, and back to None on failure. SetUp puts
// a raw image, an aspect fitter and the component on one object; a test then starts a load and
// steps the app until the wanted state appears, since loading takes frames. Playback is judged by
// the texture the raw image shows or by the frame index, and ownership by the count of live frame
// textures.
const std::vector<testsupport::Rgb> kMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Three frames of 8 x 4 with delays 0.1, 0.2 and 0 s.
std::string Gif(int loopCount) {
    GifPicture picture{8, 4, kMap, loopCount, {}};
    picture.images = {FlatImage(0, 0, 8, 4, 1, 10), FlatImage(0, 0, 8, 4, 2, 20), FlatImage(0, 0, 8, 4, 3, 0)};
    const auto b = testsupport::MakeGif(picture);
    return std::string(b.begin(), b.end());
}

// Files below src go through the content builder and come back as its output; twice.gif and the
// script are added beside them as plain files. The map holds bytes rather than paths, so nothing
// depends on the temporary folder after the return.
std::map<std::string, std::string> Package() {
    testsupport::TempDir dir;
    dir.Write("src/Gifs/Once.gif", Gif(1));
    dir.Write("src/Gifs/Endless.gif", Gif(-1));
    // Starts with a valid signature, so it is built and found like the others and fails only when
    // decoded.
    dir.Write("src/Gifs/Broken.gif", "GIF89a not really");
    engine::ContentBuildOptions options;
    options.bundlePrefix = "rawassets/";
    std::string error;
    if (!engine::BuildContent((dir / "src").string(), (dir / "out").string(), options, nullptr, &error))
        throw std::runtime_error(error);
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir / "out"))
        if (f.is_regular_file())
            files[std::filesystem::relative(f.path(), dir / "out").generic_string()] = testsupport::TempDir::Read(f.path());
    files["Raw/twice.gif"] = Gif(2);
    files["Lua64/App/Main.lua"] = "function Main() end";
    return files;
}

class UniGifImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(Package());
        auto go = engine::GameObject::Create("Gif", true);
        raw = go->AddComponent<engine::ui::RawImage>();
        fitter = go->AddComponent<gif::GifAspectFitter>();
        // 80 wide and 10 high at first; a loaded 8 x 4 picture must turn the height into 40.
        std::dynamic_pointer_cast<engine::RectTransform>(go->transform())->sizeDelta = {80, 10};
        image = go->AddComponent<UniGifImage>();
        image->m_imgAspectCtrl = fitter;
        app->Step();
    }
    // Returns false if the limit runs out before the state is reached, so callers assert on it
    // before they touch the frames.
    bool Until(State s) {
        return testsupport::StepUntil(app->Driver(), [&] { return image->nowState() == s; }, 3000);
    }
    std::shared_ptr<engine::Texture2D> Frame(int i) const { return image->m_gifTextureList[static_cast<std::size_t>(i)].texture2d; }
    float Height() const { return std::dynamic_pointer_cast<engine::RectTransform>(image->transform())->rect().height; }

    // Declared first and so destroyed last: the handles to the components go before the app they
    // live in.
    std::unique_ptr<testsupport::AppHarness> app;
    std::shared_ptr<engine::ui::RawImage> raw;
    std::shared_ptr<gif::GifAspectFitter> fitter;
    std::shared_ptr<UniGifImage> image;
};

TEST_F(UniGifImageTest, ABundleGifPlaysItsFramesByTheirDelaysAndEndsACountedLoop) {
    image->SetGifFromAssetbundle(std::string("Gifs/Once"), true);
    EXPECT_EQ(image->nowState(), State::Loading);
    ASSERT_TRUE(Until(State::Playing));
    EXPECT_EQ(image->width(), 8);
    EXPECT_EQ(image->height(), 4);
    EXPECT_EQ(image->loopCount(), 1);
    EXPECT_FLOAT_EQ(Height(), 40);  // 80 x 4 / 8
    ASSERT_EQ(image->m_gifTextureList.size(), 3u);
    EXPECT_EQ(raw->texture(), Frame(0));
    EXPECT_EQ(Frame(0)->filterMode, engine::FilterMode::Point);
    EXPECT_EQ(Frame(0)->wrapMode, engine::TextureWrapMode::Clamp);
    // Frame 0 stays 0.1 s, frame 1 0.2 s, frame 2 (delay 0) one engine frame; then the one
    // play in all has ended on the last frame and the image is ready again.
    std::vector<std::pair<std::shared_ptr<engine::Texture>, int>> shown{{raw->texture(), 0}};
    // Each entry pairs a texture with the number of 0.01 s steps that ended with it on show. About
    // 10 + 20 + 2 steps are needed, so the limit of 100 only stops a play that fails to end.
    for (int i = 0; i < 100 && image->nowState() == State::Playing; ++i) {
        app->Step(0.01f);
        if (raw->texture() != shown.back().first) shown.push_back({raw->texture(), 0});
        ++shown.back().second;
    }
    EXPECT_EQ(image->nowState(), State::Ready);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, Frame(0));
    EXPECT_EQ(shown[1].first, Frame(1));
    EXPECT_EQ(shown[2].first, Frame(2));
    // 0.1 s / 0.01 s gives 10 steps and 0.2 s gives 20; one step of slack allows for the rounding
    // of summed times and for the step in which playing began.
    EXPECT_NEAR(shown[0].second, 10, 1);
    EXPECT_NEAR(shown[1].second, 20, 1);
    EXPECT_EQ(shown[2].second, 2);  // drawn in one frame; the next ends the play
    app->Steps(10, 0.1f);
    EXPECT_EQ(raw->texture(), Frame(2));
    // Playing again from Ready starts over at frame 0 within the call, without another load.
    image->Play();
    EXPECT_EQ(image->nowState(), State::Playing);
    EXPECT_EQ(raw->texture(), Frame(0));
}

TEST_F(UniGifImageTest, AFileWithoutLoopingPlaysOnAndAPauseShowsTheDueFrameOnResume) {
    image->SetGifFromAssetbundle(std::string("Gifs/Endless"), false);
    ASSERT_TRUE(Until(State::Ready));
    EXPECT_EQ(image->loopCount(), 0);
    testsupport::LogCapture log;
    image->Play();
    image->Play();
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "State is not READY."));
    // These 3 s are several rounds of the 0.3 s the delays add up to, yet with a loop count of 0
    // the play goes on.
    for (int i = 0; i < 30; ++i) app->Step(0.1f);
    EXPECT_EQ(image->nowState(), State::Playing);
    const int shown = image->m_gifTextureIndex;
    image->Pause();
    // 2.5 s paused exceed the longest delay, 0.2 s, so the next frame is overdue on resume. One
    // tiny step then moves on by exactly one frame, wrapping from 2 to 0 where needed, and does
    // not catch up on the rest.
    app->Steps(5, 0.5f);
    EXPECT_EQ(image->m_gifTextureIndex, shown);
    image->Resume();
    app->Step(0.001f);
    EXPECT_EQ(image->m_gifTextureIndex, (shown + 1) % 3);
}

TEST_F(UniGifImageTest, RefusedOperationsWarnAndChangeNothing) {
    testsupport::LogCapture log;
    struct Case {
        void (UniGifImage::*op)();
        const char* warning;
    } cases[] = {{&UniGifImage::Play, "State is not READY."},
                 {&UniGifImage::Pause, "State is not Playing."},
                 {&UniGifImage::Resume, "State is not Pause."},
                 {&UniGifImage::Stop, "State is not Playing and Pause."}};
    // Nothing is loaded, so none of the four operations fits the state None, and each must leave
    // it there.
    for (const Case& c : cases) {
        ((*image).*c.op)();
        EXPECT_TRUE(log.Has(engine::LogType::Warning, c.warning)) << c.warning;
        EXPECT_EQ(image->nowState(), State::None);
    }
    // Ready without a raw image: the error, still ready.
    image->SetGifFromAssetbundle(std::string("Gifs/Endless"), false);
    ASSERT_TRUE(Until(State::Ready));
    image->m_rawImage = nullptr;
    image->Play();
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Raw Image or GIF Texture is nothing."));
    EXPECT_EQ(image->nowState(), State::Ready);
}

TEST_F(UniGifImageTest, LoadFailuresLogAndEndInNone) {
    testsupport::LoopbackServer server;
    server.Set("/missing", testsupport::LoopbackServer::Status(404));
    struct Case {
        bool url;
        std::optional<std::string> path;
        engine::LogType type;
        std::string text;
    } cases[] = {
        {false, std::nullopt, engine::LogType::Error, "bundle is nothing."},
        {false, std::string(""), engine::LogType::Error, "bundle is nothing."},
        {false, std::string("Gifs/Nothing"), engine::LogType::Error, "bundle resource is nothing."},
        {false, std::string("Gifs/Broken"), engine::LogType::Error, "Gif texture get error."},
        {true, std::nullopt, engine::LogType::Error, "URL is nothing."},
        {true, std::string("Raw/none.gif"), engine::LogType::Error, "File load error.\nNo entry assets/Raw/none.gif in "},
        {true, std::string("/no/such/file.gif"), engine::LogType::Error, "File load error.\nCannot open file /no/such/file.gif"},
        {true, server.Url("/missing"), engine::LogType::Error, "File load error.\n404 Not Found"},
    };
    // A fresh capture per case keeps the count of one error to that case. The same component
    // serves them all, so each failure must also leave it able to take the next load.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        if (c.url) image->SetGifFromUrl(c.path, true);
        else image->SetGifFromAssetbundle(c.path, true);
        testsupport::StepUntil(app->Driver(), [&] { return log.Contains(c.text); }, 2000);
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
        EXPECT_EQ(log.Count(c.type), 1) << c.text;
        EXPECT_EQ(image->nowState(), State::None) << c.text;
        EXPECT_EQ(gif::FrameTexture::LiveCount(), 0) << c.text;
    }
}

TEST_F(UniGifImageTest, UrlsReadThePackageAnAbsolutePathOrHttpAndASecondLoadWaits) {
    testsupport::LoopbackServer server;
    server.Set("/a.gif", testsupport::LoopbackServer::Answer(Gif(7)));
    testsupport::TempDir dir;
    dir.Write("abs.gif", Gif(4));
    struct Case {
        std::string url;
        int loops;
    } cases[] = {{"Raw/twice.gif", 2}, {(dir / "abs.gif").string(), 4}, {server.Url("/a.gif"), 7}};
    // The loop counts 2, 4 and 7 tell the three sources apart; had the second load won, the count
    // would be the 1 of Gifs/Once.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        image->SetGifFromUrl(c.url, false);
        image->SetGifFromAssetbundle(std::string("Gifs/Once"), false);
        EXPECT_TRUE(log.Has(engine::LogType::Warning, "Already loading.")) << c.url;
        ASSERT_TRUE(Until(State::Ready)) << c.url;
        EXPECT_EQ(image->loopCount(), c.loops) << c.url;
        EXPECT_EQ(gif::FrameTexture::LiveCount(), 3) << c.url;  // the previous frames went
    }
    image->Clear();
    // Counted a step later, which allows for destruction at the end of the frame.
    app->Step();
    EXPECT_EQ(image->nowState(), State::None);
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 0);
}

TEST_F(UniGifImageTest, DestroyingTheComponentStopsTheDecodeAndDestroysEveryFrame) {
    // A large file takes several frames to decode.
    GifPicture picture{2048, 1024, kMap, -1, {}};
    // Six images of 2048 x 1024 are 12582912 pixels, enough to catch the load with some textures
    // made and others still to come.
    for (int i = 0; i < 6; ++i) picture.images.push_back(FlatImage(0, 0, 2048, 1024, static_cast<uint8_t>(1 + i % 3)));
    const auto bytes = testsupport::MakeGif(picture);
    testsupport::TempDir dir;
    dir.Write("big.gif", std::string(bytes.begin(), bytes.end()));
    image->m_rotateOnLoading = true;
    image->SetGifFromUrl((dir / "big.gif").string(), true);
    ASSERT_TRUE(testsupport::StepUntil(app->Driver(), [] { return gif::FrameTexture::LiveCount() > 0; }, 2000));
    // Still loading with textures alive, so the destroy below hits a decode that already owns
    // frames.
    EXPECT_EQ(image->nowState(), State::Loading);
    EXPECT_NE(image->transform()->localRotation(), engine::Quaternion{});  // spinning meanwhile
    engine::Object::Destroy(image);
    app->Steps(20);
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 0);
    // Only the component went; the raw image stays and must no longer refer to a destroyed
    // texture.
    EXPECT_EQ(raw->texture(), nullptr);

    // Destroyed once loaded: Clear takes every frame.
    auto other = raw->gameObject()->AddComponent<UniGifImage>();
    other->SetGifFromAssetbundle(std::string("Gifs/Endless"), true);
    ASSERT_TRUE(testsupport::StepUntil(app->Driver(), [&] { return other->nowState() == State::Playing; }, 2000));
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 3);
    engine::Object::Destroy(other->gameObject());
    app->Step();
    EXPECT_EQ(gif::FrameTexture::LiveCount(), 0);
}

}  // namespace

namespace {

TEST_F(UniGifImageTest, ScriptsStartTheReturnedRoutinesAndReadTheProperties) {
    app->Run("function __set(k, v) _G[k] = v end");
    app->State().CallGlobal("__set", "gif", image);
    // The script sees states as numbers: 0 before, 1 once the routine starts, 3 while playing.
    // Making the routine changes nothing; StartCoroutine runs its first part at once, so the state
    // is 1 as soon as it returns. The optional path reads as nil until it is set.
    app->Run(R"(
        assert(gif.nowState == 0 and gif.loopCount == 0 and gif.width == 0)
        assert(gif.m_loadOnStartBundlePath == nil)
        gif.m_loadOnStartBundlePath = "Gifs/Once"
        assert(gif.m_loadOnStartBundlePath == "Gifs/Once")
        local routine = gif:SetGifFromUrlCoroutine("Raw/twice.gif", true)
        assert(routine ~= nil and gif.nowState == 0, "a returned routine has not started")
        gif:StartCoroutine(routine)
        assert(gif.nowState == 1)
        assert(gif == gif and tostring(gif) ~= nil and GifAspectFitter ~= nil)
    )");
    ASSERT_TRUE(Until(State::Playing));
    app->Run("assert(gif.nowState == 3 and gif.loopCount == 2 and gif.width == 8 and gif.height == 4)");
}

}  // namespace
