// The development screenshot recorder: numbered PNG frames of its camera's render texture in the
// next free folder, game time in even steps while it records, the completion line afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/RenderTexture.h"
#include "widgets/TransparentBackgroundScreenshotRecorder.h"

namespace fs = std::filesystem;
using Orv::TransparentBackgroundScreenshotRecorder;

namespace {

// Fixture for recording into a temporary directory. Make() hands back a recorder that is already
// active, so a test can check the chosen folder and frame rate before stepping frames; log holds
// the messages Count() looks through.
class Recorder : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;
    testsupport::TempDir dir;
    testsupport::LogCapture log;

    // The capture rate is global engine state and outlives the recorder. Left at 24, it would
    // override the step lengths that later tests pass to their frame driver.
    void TearDown() override { engine::Time::setCaptureFramerate(0); }

    // A camera drawing into a 4 x 2 texture: red on the bottom row, half-transparent blue on top.
    std::shared_ptr<TransparentBackgroundScreenshotRecorder> Make(bool withTexture = true) {
        auto go = engine::GameObject::Create("ShotCamera");
        // Kept inactive until the camera, its texture and the recorder's fields are in place.
        // Activation is what makes the recorder pick its folder, so a base name set afterwards
        // would come too late.
        go->SetActive(false);
        auto camera = go->AddComponent<engine::Camera>();
        if (withTexture) {
            auto rt = std::make_shared<engine::RenderTexture>(4, 2, 24);
            for (int x = 0; x < 4; ++x) {
                rt->SetPixel(x, 0, {1, 0, 0, 1});
                // Row 1 is the upper one, since y counts from the bottom. The two rows differ in
                // colour and alpha so that a flipped picture or a lost alpha channel shows up in
                // the decoded file.
                rt->SetPixel(x, 1, {0, 0, 1, 0.5f});
            }
            camera->SetTargetTexture(rt);
        }
        auto rec = go->AddComponent<TransparentBackgroundScreenshotRecorder>();
        rec->folderBaseName = (dir / "Screenshots").string();
        rec->framesToCapture = 3;
        go->SetActive(true);
        return rec;
    }
    // Compares whole messages, not parts of them, so "Rendered frame 3" would not also count a
    // longer line that contains it.
    int Count(const std::string& exact) const {
        int n = 0;
        for (const auto& m : log.Messages()) n += m == exact;
        return n;
    }
};

}  // namespace

TEST_F(Recorder, WritesNumberedFramesIntoTheNextFreeFolderThenReportsEachFrame) {
    fs::create_directories(dir / "Screenshots");  // taken: the recorder uses "Screenshots1"
    auto rec = Make();
    EXPECT_EQ(rec->folderName, (dir / "Screenshots1").string());
    EXPECT_EQ(engine::Time::captureFramerate(), 24);
    // Half-second steps are asked for, yet the capture rate of 24 wins and deltaTime becomes 1/24.
    frames.Steps(3, 0.5f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f / 24);  // frames of the recording, not of the machine
    EXPECT_TRUE(rec->done);
    for (const char* name : {"0000 shot.png", "0001 shot.png", "0002 shot.png"})
        EXPECT_TRUE(fs::exists(dir / "Screenshots1" / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "Screenshots1" / "0003 shot.png"));
    EXPECT_EQ(Count("Rendered frame 3"), 1);

    // The picture upright, its transparency kept.
    std::ifstream in(dir / "Screenshots1" / "0000 shot.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Image img;
    std::string error;
    ASSERT_TRUE(engine::DecodeImage(bytes.data(), bytes.size(), img, error)) << error;
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 2);
    // Decoded rows run from the top, 4 pixels of 4 bytes each, so the bottom row starts at byte
    // 16. The alpha of 0.5 is stored as 128.
    const std::vector<uint8_t> topLeft(img.rgba.begin(), img.rgba.begin() + 4);
    const std::vector<uint8_t> bottomLeft(img.rgba.begin() + 16, img.rgba.begin() + 20);
    EXPECT_EQ(topLeft, (std::vector<uint8_t>{0, 0, 255, 128}));
    EXPECT_EQ(bottomLeft, (std::vector<uint8_t>{255, 0, 0, 255}));

    // Frames after the last capture log the completion line once each, while renderFrame stays at
    // 3.
    frames.Steps(2);
    EXPECT_EQ(Count("Complete! 3 videoframes rendered. File names are 0 indexed)"), 2);
    EXPECT_EQ(rec->renderFrame, 3);
}

TEST_F(Recorder, ACameraWithoutARenderTextureRecordsNothing) {
    auto rec = Make(false);
    frames.Steps(3);
    EXPECT_EQ(Count("TransparentBackgroundScreenshotRecorder on 'ShotCamera' needs a camera with a target render texture"), 1);
    // This base name was free, so the missing folder shows that the recorder gave up before
    // creating anything.
    EXPECT_FALSE(fs::exists(dir / "Screenshots"));
    EXPECT_EQ(engine::Time::captureFramerate(), 0);
    EXPECT_EQ(rec->renderFrame, 0);
}
