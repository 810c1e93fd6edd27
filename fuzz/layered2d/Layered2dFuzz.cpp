// The model reader (or, with LAYERED2D_FUZZ_MOTION, the motion reader) on any bytes: either a
// reason or a value within the readers' caps, which then must evaluate and apply safely.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layered2d/Model.h"
#include "layered2d/Motion.h"

namespace {
// Loads arbitrary bytes as a model or, in the other build, as a motion, and aborts when a failure
// gives no reason or a loaded value breaks its limits. Motions are played onto this small fixed
// model, whose ranges of -1 to 1 and 0 to 5 show whether parameters stay clamped.
const uint8_t kModel[] = R"({"canvas": {"width": 10, "height": 10}, "textureCount": 1,
    "parameters": [{"id": "A", "min": -1, "max": 1}, {"id": "B", "min": 0, "max": 5}]})";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
#ifdef LAYERED2D_FUZZ_MOTION
    auto motion = layered2d::Motion::Load(data, size, &error);
    if (!motion) {
        if (error.empty()) std::abort();
        return 0;
    }
    // Written as !(x >= 0) so that a NaN duration aborts as well; x < 0 would let it through.
    if (motion->curves().size() > layered2d::Motion::kMaxCurves || !(motion->duration() >= 0)) std::abort();
    auto model = layered2d::Model::Load(kModel, sizeof kModel - 1);
    if (!model) std::abort();
    for (const auto& c : motion->curves()) {
        if (c.keys.empty() || c.keys.size() > layered2d::Motion::kMaxKeys) std::abort();
        // Times before the start, inside, exactly at the end and far beyond it; each must give a
        // finite value.
        for (float t : {-1.0f, 0.0f, 0.5f, motion->duration(), 1e30f}) {
            const float v = layered2d::Motion::Evaluate(c, t);
            if (!std::isfinite(v)) std::abort();
            model->SetParameter(c.parameter, v);
        }
    }
    if (model->GetParameter("A") < -1 || model->GetParameter("A") > 1) std::abort();
#else
    auto model = layered2d::Model::Load(data, size, &error);
    if (!model) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!(model->canvasWidth() > 0) || !(model->canvasHeight() > 0) || model->textureCount() > layered2d::Model::kMaxTextures ||
        model->parameters().size() > layered2d::Model::kMaxParameters)
        std::abort();
    for (const auto& p : model->parameters()) {
        // Far above the range, so the value must clamp to the maximum: a parameter from 0 to 5 has
        // to read back exactly 5.
        model->SetParameter(p.id, 1e30f);
        if (model->GetParameter(p.id) != p.maxValue) std::abort();
    }
    // Valid indices end at textureCount() - 1, so this one is just past the end and must be
    // tolerated.
    model->SetTexture(model->textureCount(), nullptr);
    model->Update();
    model->Draw();
#endif
    return 0;
}
