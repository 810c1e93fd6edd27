// The layered 2D character runtime: model and motion files, bad forms, linear key curves, the
// one-motion queue on the game clock and the recorded draw.
#include <gtest/gtest.h>

#include <string>

#include "FrameDriver.h"
#include "engine/assets/Texture2D.h"
#include "layered2d/Model.h"
#include "layered2d/Motion.h"

using namespace layered2d;

namespace {

// The braces pick the vector's iterator-range constructor, as string iterators cannot convert to
// bytes. No terminating zero is copied, so a loader has to go by the size.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// ANGLE starts away from zero, so an untouched value can be told from a missing one; EYE leaves
// out its default.
const char* kModel = R"({"canvas": {"width": 1000, "height": 2000}, "textureCount": 2,
    "parameters": [{"id": "ANGLE", "default": 5, "min": -30, "max": 30}, {"id": "EYE", "min": 0, "max": 1}]})";
// ANGLE climbs to 30 at 1 s and falls to -10 at 2 s. The second curve names a parameter that
// kModel does not have, so playing this motion also covers unknown names.
const char* kMotion = R"({"duration": 2, "curves": [{"parameter": "ANGLE", "keys": [[0, 0], [1, 30], [2, -10]]},
    {"parameter": "NOSUCH", "keys": [[0, 1]]}]})";

}  // namespace

TEST(Layered2dModel, ReadsTheCanvasTexturesAndParameters) {
    auto m = Model::Load(Bytes(kModel));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->canvasWidth(), 1000);
    EXPECT_EQ(m->canvasHeight(), 2000);
    EXPECT_EQ(m->textureCount(), 2);
    ASSERT_EQ(m->parameters().size(), 2u);
    EXPECT_EQ(m->GetParameter("ANGLE"), 5);
    EXPECT_EQ(m->GetParameter("EYE"), 0);
    // A value out of range still counts as set: true tells that the parameter exists, not that the
    // value was kept as given.
    EXPECT_TRUE(m->SetParameter("ANGLE", 99));
    EXPECT_EQ(m->GetParameter("ANGLE"), 30);  // held to its range
    EXPECT_FALSE(m->SetParameter("NOSUCH", 1));
    // Reading an unknown name gives 0 rather than an error, so only SetParameter's result reveals
    // a misspelt one.
    EXPECT_EQ(m->GetParameter("NOSUCH"), 0);

    auto tex = std::make_shared<engine::Texture2D>(4, 4);
    EXPECT_TRUE(m->SetTexture(1, tex));
    // With two textures the valid slots are 0 and 1, so the count itself is already out of range.
    EXPECT_FALSE(m->SetTexture(2, tex));
    EXPECT_FALSE(m->SetTexture(-1, tex));
    // A draw shows the parameters of the last update, with the matrix and textures set before.
    m->SetMatrix(engine::Matrix4x4::TRS({1, 2, 3}, engine::Quaternion::identity(), {1, 1, 1}));
    m->Draw();
    // ANGLE already reads 30 through GetParameter, but no Update has run since, so the draw still
    // records the loaded 5.
    EXPECT_EQ(m->lastDraw().values.at("ANGLE"), 5);
    m->Update();
    m->Draw();
    EXPECT_EQ(m->drawCount(), 2);
    EXPECT_EQ(m->updateCount(), 1);
    EXPECT_EQ(m->lastDraw().values.at("ANGLE"), 30);
    // Row 1, column 3 holds the y part of the translation {1, 2, 3}.
    EXPECT_EQ(m->lastDraw().matrix.m(1, 3), 2);
    // Slot 0 was never given a texture and is recorded as null, so positions in the list keep
    // matching the slot numbers.
    EXPECT_EQ(m->lastDraw().textures, (std::vector<std::shared_ptr<engine::Texture>>{nullptr, tex}));
}

TEST(Layered2dModel, FilesNotInTheFormAreRefusedWithTheReason) {
    // Each text breaks one rule, paired with a fragment of the expected message, so a file refused
    // for another reason fails the test.
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"textureCount": 1})", "\"canvas\""},
        {R"({"canvas": {"width": 0, "height": 5}})", "positive"},
        {R"({"canvas": {"width": 5, "height": "5"}})", "positive"},
        {R"({"canvas": {"width": 5, "height": 5}, "textureCount": 65})", "textureCount"},
        {R"({"canvas": {"width": 5, "height": 5}, "textureCount": -1})", "textureCount"},
        {R"({"canvas": {"width": 5, "height": 5}, "textureCount": 1.5})", "textureCount"},
        {R"({"canvas": {"width": 5, "height": 5}, "parameters": {}})", "list"},
        {R"({"canvas": {"width": 5, "height": 5}, "parameters": [{"min": 0, "max": 1}]})", "\"id\""},
        {R"({"canvas": {"width": 5, "height": 5}, "parameters": [{"id": "A", "min": 2, "max": 1}]})", "min"},
        {R"({"canvas": {"width": 5, "height": 5}, "parameters": [{"id": "A", "min": 0, "max": 1}, {"id": "A", "min": 0, "max": 1}]})",
         "twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Model::Load(Bytes(c.text), &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
    // Too many parameters is refused before a model is made.
    std::string many = R"({"canvas": {"width": 5, "height": 5}, "parameters": [)";
    // The <= makes one entry more than the limit. The ids run p0, p1 and so on without repeats, so
    // the duplicate rule cannot be what refuses the file.
    for (std::size_t i = 0; i <= Model::kMaxParameters; ++i)
        many += (i ? "," : "") + std::string(R"({"id": "p)") + std::to_string(i) + R"(", "min": 0, "max": 1})";
    many += "]}";
    std::string error;
    EXPECT_EQ(Model::Load(Bytes(many), &error), nullptr);
    EXPECT_NE(error.find("more than 1024 parameters"), std::string::npos) << error;
    // A null pointer with size 0 is treated as input that does not load, not as a crash.
    EXPECT_EQ(Model::Load(nullptr, 0, &error), nullptr);
}

TEST(Layered2dMotion, KeysInterpolateLinearlyAndHoldTheirEnds) {
    auto motion = Motion::Load(Bytes(kMotion));
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->duration(), 2);
    const auto& c = motion->curves()[0];
    // Halfway from 0 to 30 is 15, and halfway from 30 to -10 is 30 - 40 * 0.5 = 10. Times before
    // the first key or after the last hold that key's value.
    const std::pair<float, float> table[] = {{-1, 0}, {0, 0}, {0.5f, 15}, {1, 30}, {1.5f, 10}, {2, -10}, {9, -10}};
    for (auto [t, v] : table) EXPECT_NEAR(Motion::Evaluate(c, t), v, 1e-5f) << t;
    // Two keys at one time: a step.
    auto step = Motion::Load(Bytes(R"({"duration": 1, "curves": [{"parameter": "A", "keys": [[0, 0], [0.5, 0], [0.5, 1], [1, 1]]}]})"));
    ASSERT_TRUE(step);
    // 0.49 lies between two keys of value 0 and 0.51 between two of value 1, so the jump at 0.5
    // must not be smoothed. The pair spans no time, so interpolating across it would divide by
    // zero.
    EXPECT_EQ(Motion::Evaluate(step->curves()[0], 0.49f), 0);
    EXPECT_EQ(Motion::Evaluate(step->curves()[0], 0.51f), 1);

    // In order: no duration, a negative one, a curve without a parameter, no keys, a key without a
    // value, keys going back in time, a value beyond the range of float, and text that is not
    // JSON.
    const char* bad[] = {
        "{}",
        R"({"duration": -1})",
        R"({"duration": 1, "curves": [{"keys": [[0, 1]]}]})",
        R"({"duration": 1, "curves": [{"parameter": "A", "keys": []}]})",
        R"({"duration": 1, "curves": [{"parameter": "A", "keys": [[0]]}]})",
        R"({"duration": 1, "curves": [{"parameter": "A", "keys": [[1, 0], [0, 1]]}]})",
        R"({"duration": 1, "curves": [{"parameter": "A", "keys": [[0, 1e39]]}]})",
        "garbage",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_EQ(Motion::Load(Bytes(text), &error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Layered2dMotion, TheQueueRunsOneMotionOnTheGameClock) {
    testsupport::FrameDriver frames;
    auto model = Model::Load(Bytes(kModel));
    auto motion = Motion::Load(Bytes(kMotion));
    ASSERT_TRUE(model && motion);
    MotionQueue q;
    EXPECT_TRUE(q.IsFinished());
    // An empty queue must leave the parameters alone rather than reset them.
    q.UpdateParam(*model);  // nothing running: nothing changes
    EXPECT_EQ(model->GetParameter("ANGLE"), 5);
    q.StartMotion(motion, false);
    EXPECT_FALSE(q.IsFinished());
    EXPECT_FALSE(q.lastDeleteWhenFinished());
    frames.Step(0.5f);
    q.UpdateParam(*model);
    // Half a second into the motion ANGLE is 15. The queue reads the elapsed time from the game
    // clock, so UpdateParam needs no time argument.
    EXPECT_NEAR(model->GetParameter("ANGLE"), 15, 1e-4f);
    // Starting again replaces the running motion from its start.
    q.StartMotion(motion, false);
    frames.Step(1.0f);
    q.UpdateParam(*model);
    // One second after the restart gives 30; had the first start still counted, 1.5 s would give
    // 10.
    EXPECT_NEAR(model->GetParameter("ANGLE"), 30, 1e-4f);
    frames.Step(1.5f);
    // 2.5 s have passed of a motion lasting 2 s. It counts as finished before UpdateParam has
    // applied its last values, so a caller that stops updating at this point would miss the -10.
    EXPECT_TRUE(q.IsFinished());
    q.UpdateParam(*model);  // the end values, once
    EXPECT_NEAR(model->GetParameter("ANGLE"), -10, 1e-4f);
    // That last update also lets go of the motion, so later updates no longer write to the model.
    EXPECT_EQ(q.running(), nullptr);
    // The restart counts as a start of its own.
    EXPECT_EQ(q.startCount(), 2);
}
