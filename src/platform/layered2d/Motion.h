#pragma once
// Motions and the motion queue of the layered 2D character runtime.
//
// A motion file is JSON: a duration in seconds and, per parameter, keys (time, value) in
// rising time; between keys the value moves linearly, before the first key it is the first
// key's and after the last the last key's:
//   {"duration": 2.0, "curves": [{"parameter": "ANGLE_X", "keys": [[0, 0], [1, 30], [2, 0]]}]}
// Counts are capped (kMaxCurves, kMaxKeys) before anything is allocated.
//
// The queue runs one motion at a time on the game clock (engine::Time::time()): starting a
// motion replaces the running one; it is finished when no motion is running, that is when
// the running one has played its duration.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace layered2d {

class Model;

class Motion {
public:
    static constexpr std::size_t kMaxCurves = 1024;
    static constexpr std::size_t kMaxKeys = 4096;

    struct Key {
        float time = 0;
        float value = 0;
    };
    struct Curve {
        std::string parameter;
        std::vector<Key> keys;
    };

    // Null, with the reason in `error`, when the bytes are not a motion file of this form.
    static std::shared_ptr<Motion> Load(const uint8_t* data, std::size_t size, std::string* error = nullptr);
    static std::shared_ptr<Motion> Load(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
        return Load(bytes.data(), bytes.size(), error);
    }

    float duration() const { return m_duration; }
    const std::vector<Curve>& curves() const { return m_curves; }
    // The curve's value at `time` seconds from the motion's start.
    static float Evaluate(const Curve& curve, float time);

private:
    float m_duration = 0;
    std::vector<Curve> m_curves;
};

class MotionQueue {
public:
    // Puts the motion into play from its start, replacing the running one. With
    // `deleteWhenFinished` false the queue keeps no claim on the motion once it ends (the
    // caller keeps it to start again); the flag is recorded, nothing is freed either way.
    void StartMotion(std::shared_ptr<Motion> motion, bool deleteWhenFinished = false);
    // True when no motion is running.
    bool IsFinished() const;
    // Writes the running motion's values at the current time into the model's parameters.
    // A motion that has played its duration writes its end values once and stops running.
    void UpdateParam(Model& model);

    const std::shared_ptr<Motion>& running() const { return m_running; }
    int startCount() const { return m_startCount; }
    bool lastDeleteWhenFinished() const { return m_deleteWhenFinished; }

private:
    std::shared_ptr<Motion> m_running;
    double m_startTime = 0;
    bool m_deleteWhenFinished = false;
    int m_startCount = 0;
};

}  // namespace layered2d
