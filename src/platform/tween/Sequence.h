#pragma once
// A sequence: tweens and callbacks on one time line, itself a tween. Append puts a tween after
// everything so far, Join runs a tween beside the last appended one (from the same start),
// AppendCallback calls at the current end, AppendInterval waits. The sequence drives its tweens
// (their own update settings and place in the running list no longer count), and when it
// reaches its end its completion callback runs after everything on it.
//
// Killing a sequence without completing stops its unfinished tweens where they stand (their
// kill callbacks run) and skips the callbacks it has not reached; killing it with completion
// runs everything left to its end first.
//
//   auto s = tween::Sequence::Create();
//   s->Append(tween::Tween::AnchoredPositionTo(content, end, 0.2f));
//   s->Join(tween::Tween::LocalScaleTo(content, {2, 2, 1}, 0.2f));
//   s->AppendCallback(tween::TweenCallback::FromFunction([] { ... }));
//
// Items are added before the sequence starts (in the call that made it): once it has started,
// or for a tween that already started, ended, or sits in a sequence, adding is refused with an
// error line. A sequence runs once (SetLoops has no effect); an endless tween in it runs once.
// Main thread only.
#include <memory>
#include <vector>

#include "Tween.h"

namespace tween {

class Sequence : public Tween {
public:
    static std::shared_ptr<Sequence> Create();

    Sequence& Append(const std::shared_ptr<Tween>& t);
    Sequence& Join(const std::shared_ptr<Tween>& t);
    Sequence& AppendCallback(TweenCallback::Ptr callback);
    Sequence& AppendInterval(float seconds);

    Tween& SetLoops(int loops) override;

protected:
    void Begin() override {}
    void ApplyAt(float elapsed) override { PlaceAt(elapsed); }
    void ApplyEnd() override { PlaceAt(m_duration); }
    void Stopped() override;

private:
    Sequence() = default;
    struct Item {
        std::shared_ptr<Tween> tween;  // null for a callback
        TweenCallback::Ptr callback;
        float start = 0;
        float span = 0;
        float fed = 0;  // time handed to the tween so far
        bool done = false;
    };
    bool Refuse(const char* why) const;
    // Items may still be added.
    bool Open() const;
    bool Accepts(const std::shared_ptr<Tween>& t) const;
    void Insert(const std::shared_ptr<Tween>& t, float start);
    // Brings every item up to the sequence's time p.
    void PlaceAt(float p);

    std::vector<Item> m_items;
    float m_lastStart = 0;
    bool m_stopped = false;
};

}  // namespace tween
