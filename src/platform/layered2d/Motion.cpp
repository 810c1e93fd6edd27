/*
 * Turns JSON motion data into parameter curves and plays one motion at a time onto a model. Load
 * rejects bad keys as it reads them, so Evaluate can count on finite numbers and non-falling times
 * in a loaded curve. The queue holds a shared reference to the running motion and its start time,
 * and UpdateParam works out the position from the clock instead of adding up frame steps, so a
 * skipped call loses no time.
 */
#include "Motion.h"

#include <algorithm>

#include "Json.h"
#include "Model.h"
#include "engine/Time.h"

namespace layered2d {

std::shared_ptr<Motion> Motion::Load(const uint8_t* data, std::size_t size, std::string* error) {
    const auto j = detail::ParseFile(data, size, "the motion file", error);
    if (j.is_discarded()) return nullptr;
    auto fail = [&](const std::string& text) {
        detail::SetError(error, "the motion file: " + text);
        return nullptr;
    };
    auto motion = std::make_shared<Motion>();
    if (!detail::Number(j, "duration", motion->m_duration) || motion->m_duration < 0)
        return fail("\"duration\" must be a number of seconds, 0 or more");
    const nlohmann::json none = nlohmann::json::array();
    auto curves = j.find("curves");
    // A file without "curves" gives a valid motion that just lasts its duration. `none` is a named
    // object because `list` refers to it without copying.
    const nlohmann::json& list = curves == j.end() ? none : *curves;
    if (!list.is_array()) return fail("\"curves\" must be a list");
    if (list.size() > kMaxCurves) return fail("more than " + std::to_string(kMaxCurves) + " curves");
    motion->m_curves.reserve(list.size());
    for (const auto& c : list) {
        Curve curve;
        auto param = c.is_object() ? c.find("parameter") : c.end();
        if (!c.is_object() || param == c.end() || !param->is_string()) return fail("each curve needs a \"parameter\" text");
        curve.parameter = param->get<std::string>();
        auto keys = c.find("keys");
        if (keys == c.end() || !keys->is_array() || keys->empty())
            return fail("curve '" + curve.parameter + "' needs a list of keys");
        if (keys->size() > kMaxKeys) return fail("curve '" + curve.parameter + "' has more than " + std::to_string(kMaxKeys) + " keys");
        curve.keys.reserve(keys->size());
        for (const auto& k : *keys) {
            Key key;
            const bool pair = k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number();
            const double t = pair ? k[0].get<double>() : 0, v = pair ? k[1].get<double>() : 0;
            // The bound lies below the largest float, about 3.4e38, so the casts below stay
            // finite.
            if (!pair || !std::isfinite(t) || !std::isfinite(v) || std::fabs(t) > 3.0e38 || std::fabs(v) > 3.0e38)
                return fail("curve '" + curve.parameter + "': a key is a pair of numbers [time, value]");
            key.time = static_cast<float>(t);
            key.value = static_cast<float>(v);
            // Compared after narrowing to float. Equal times pass and make a jump: inside a curve,
            // [1, 0] followed by [1, 30] steps from 0 to 30 at time 1.
            if (!curve.keys.empty() && key.time < curve.keys.back().time)
                return fail("curve '" + curve.parameter + "': key times must not go back");
            curve.keys.push_back(key);
        }
        motion->m_curves.push_back(std::move(curve));
    }
    return motion;
}

float Motion::Evaluate(const Curve& curve, float time) {
    const auto& k = curve.keys;
    if (k.empty()) return 0;
    // Written as a negation so that a NaN time also takes the first key's value.
    if (!(time > k.front().time)) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    // The first key after `time`; the one before it exists since time is past the first.
    auto after = std::upper_bound(k.begin(), k.end(), time, [](float t, const Key& key) { return t < key.time; });
    const Key& b = *after;
    const Key& a = *(after - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    // With keys [1, 30] and [2, 0], time 1.5 gives 30 + (0 - 30) * 0.5 = 15.
    return a.value + (b.value - a.value) * ((time - a.time) / span);
}

void MotionQueue::StartMotion(std::shared_ptr<Motion> motion, bool deleteWhenFinished) {
    m_running = std::move(motion);
    m_startTime = engine::Time::time();
    m_deleteWhenFinished = deleteWhenFinished;
    // A null motion stops play and is not counted as a start.
    if (m_running) ++m_startCount;
}

bool MotionQueue::IsFinished() const {
    return !m_running || engine::Time::time() - m_startTime >= static_cast<double>(m_running->duration());
}

void MotionQueue::UpdateParam(Model& model) {
    if (!m_running) return;
    const double elapsed = engine::Time::time() - m_startTime;
    const float duration = m_running->duration();
    // Held at the duration, so a late frame still writes the exact end values: 2.3 seconds into a
    // 2 second motion evaluates at 2.
    const float t = static_cast<float>(std::min(elapsed, static_cast<double>(duration)));
    for (const auto& curve : m_running->curves()) model.SetParameter(curve.parameter, Motion::Evaluate(curve, t));
    if (elapsed >= duration) m_running.reset();
}

}  // namespace layered2d
