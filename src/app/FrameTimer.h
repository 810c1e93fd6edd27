#pragma once
// A frame-counted timer on the driver's late-phase beat: fires when the driver's frame counter
// reaches its target frame, once, a number of times, or until stopped.
#include <cstdint>
#include <functional>

#include "app/AbstractTimer.h"

namespace Orv {

class FrameTimer : public AbstractTimer {
public:
    using FrameTimerDelegate = std::function<void()>;

    // Fires `count` frames after the engine's current frame. loop as for Timer.
    FrameTimer(FrameTimerDelegate func, int32_t count, int32_t loop);

    // As the constructor, counting from the driver's frame counter.
    void Reset(FrameTimerDelegate func, int32_t count, int32_t loop);
    // Joins the co-update beat; a second Start lists the timer a second time.
    void Start() override;
    void Stop() override;
    void Update(const Orv::Time& time) override;

    int32_t Loop() const { return m_loop; }
    int32_t Duration() const { return m_duration; }
    int32_t Count() const { return m_count; }
    bool IsRunning() const { return m_running; }

private:
    void Fire();

    FrameTimerDelegate m_delegate;
    int32_t m_loop;
    int32_t m_duration;
    int32_t m_count;
    bool m_running = false;
};

}  // namespace Orv
