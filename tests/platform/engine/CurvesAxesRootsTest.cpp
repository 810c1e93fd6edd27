// Animation curves (Hermite between keys, clamped outside, left-out tangents, the content
// form), the pointer-movement axes of the input system, and the active scene's root objects.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "FrameDriver.h"
#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/TemplateReader.h"

using namespace engine;
using testsupport::FrameDriver;

namespace {

class Curved : public Behaviour {
public:
    std::string GetTypeName() const override { return "Curved"; }
    AnimationCurve curve;
    std::shared_ptr<AnimationCurve> optional;
};

void RegisterCurved() {
    static const bool done = [] {
        ComponentRegistry::Register<Curved>("Curved")
            .Field("curve", &Curved::curve)
            .Field("optional", &Curved::optional);
        return true;
    }();
    (void)done;
}

std::shared_ptr<GameObject> Read(const std::string& fields, std::string& error) {
    RegisterCurved();
    auto doc = nlohmann::json::parse(R"({"root": {"name": "C", "components": [{"type": "Curved", "fields": )" + fields +
                                     "}]}}");
    return ReadTemplate(doc, nullptr, error);
}

}  // namespace

TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutside) {
    // Flat tangents: the smooth step 3s^2 - 2s^3 from 0 to 1 over 0..2.
    AnimationCurve ease({{0, 0, 0, 0}, {2, 1, 0, 0}});
    EXPECT_FLOAT_EQ(ease.Evaluate(1), 0.5f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 3 * 0.0625f - 2 * 0.015625f);
    EXPECT_FLOAT_EQ(ease.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(ease.Evaluate(7), 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(std::nanf("")), 0);
    // Tangents of the segment's slope give the straight line; left out, they are that slope.
    EXPECT_FLOAT_EQ(AnimationCurve({{0, 1, 2, 2}, {1, 3, 2, 2}}).Evaluate(0.25f), 1.5f);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 1, 1, 3).Evaluate(0.25f), 1.5f);
    // Keys are put in time order; an interior key's left-out tangents run between its
    // neighbours.
    AnimationCurve three({{2, 0}, {0, 0}, {1, 1}});
    ASSERT_EQ(three.length(), 3);
    EXPECT_FLOAT_EQ(three.keys()[0].time, 0);
    EXPECT_FLOAT_EQ(three.keys()[1].inTangent, 0);
    EXPECT_FLOAT_EQ(three.keys()[0].outTangent, 1);
    EXPECT_FLOAT_EQ(three.Evaluate(1), 1);
    // Empty, one key, and two keys on one time (no division by their zero span).
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_FLOAT_EQ(AnimationCurve({{1, 4}}).Evaluate(0), 4);
    AnimationCurve jump({{0, 0}, {1, 1}, {1, 5}, {2, 5}});
    EXPECT_FLOAT_EQ(jump.Evaluate(1.5f), 5);
    EXPECT_TRUE(std::isfinite(jump.Evaluate(0.999f)));
}

TEST(AnimationCurve, ReadFromContentAsAListOfKeys) {
    FrameDriver frames;
    std::string error;
    auto root = Read(R"({"curve": [[0, 0], [1, 2, 0, 0]], "optional": [[0, 1, 0, 0], [1, 1, 0, 0]]})", error);
    ASSERT_TRUE(root) << error;
    auto c = root->GetComponent<Curved>();
    ASSERT_EQ(c->curve.length(), 2);
    EXPECT_FLOAT_EQ(c->curve.keys()[0].outTangent, 2);  // left out: the slope to the next key
    EXPECT_FLOAT_EQ(c->curve.keys()[1].inTangent, 0);
    ASSERT_TRUE(c->optional);
    EXPECT_FLOAT_EQ(c->optional->Evaluate(0.3f), 1);
    // A copy has curves of its own.
    auto copy = Instantiate(root)->GetComponent<Curved>();
    ASSERT_TRUE(copy->optional);
    EXPECT_NE(copy->optional, c->optional);
    EXPECT_FLOAT_EQ(copy->curve.Evaluate(1), 2);

    root = Read(R"({"optional": null})", error);
    ASSERT_TRUE(root) << error;
    EXPECT_FALSE(root->GetComponent<Curved>()->optional);

    for (const char* bad : {R"({"curve": 3})", R"({"curve": [[0]]})", R"({"curve": [[0, 1, 2]]})",
                            R"({"curve": [[0, 1, 2, 3, 4]]})", R"({"curve": [[0, "x"]]})", R"({"curve": [[0, 1e300]]})"}) {
        error.clear();
        EXPECT_FALSE(Read(bad, error)) << bad;
        EXPECT_NE(error.find("curve"), std::string::npos) << error;
    }
}

TEST(InputAxes, MouseAxesAreTheFirstTouchsMovementTimesTheSensitivity) {
    FrameDriver frames;
    EXPECT_FLOAT_EQ(Input::mouseAxisSensitivity(), 0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    Input::TouchDown(3, {100, 100});
    Input::TouchDown(4, {500, 500});
    frames.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    Input::TouchMove(3, {130, 80});
    Input::TouchMove(4, {900, 900});  // not the first touch
    frames.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2);
    frames.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);  // held still
    Input::SetMouseAxisSensitivity(1);
    Input::SetMouseAxisSensitivity(std::nanf(""));
    Input::TouchUp(3, {140, 80});
    frames.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 10);  // the lift's own movement
    // Finger 4 is now the first touch: its position is the mouse's, but it did not move.
    frames.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    Input::TouchUp(4, {900, 900});
    frames.Step();
    frames.Step();
    // No touch: the mouse stays where the last one ended.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0);
    EXPECT_THROW(Input::GetAxis("Horizontal"), std::invalid_argument);
}

TEST(SceneRoots, AreTheActiveScenesRootsWithoutSurvivorsOrTemplates) {
    FrameDriver frames;
    auto a = GameObject::Create("A");
    auto hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto child = GameObject::Create("Child");
    child->transform()->SetParent(a->transform());
    auto kept = GameObject::Create("Kept");
    DontDestroyOnLoad(kept);
    auto tmpl = GameObject::Create("Template");
    MarkTemplate(tmpl);
    auto gone = GameObject::Create("Gone");
    Object::DestroyImmediate(gone);
    auto roots = GameObject::SceneRootObjects();
    std::vector<std::string> names;
    for (auto& r : roots) names.push_back(r->GetName());
    EXPECT_NE(std::find(names.begin(), names.end(), "A"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Hidden"), names.end());
    for (const char* out : {"Child", "Kept", "Template", "Gone"})
        EXPECT_EQ(std::find(names.begin(), names.end(), out), names.end()) << out;
}
