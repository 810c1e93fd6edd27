/*
 * Builds one time line out of tweens and callbacks and plays it as if it were a single tween.
 * Adding an item fixes its start and span; while playing, each item gets only the part of the
 * sequence's time it has not had yet. That time comes in through the base class's Advance, and
 * both the running step and the end of the run lead to PlaceAt.
 */
#include "Sequence.h"

#include <algorithm>

#include "engine/Debug.h"

namespace tween {

std::shared_ptr<Sequence> Sequence::Create() {
    std::shared_ptr<Sequence> s(new Sequence());
    s->m_ease = Ease::Linear;  // the time line runs evenly; its tweens carry their own eases
    Launch(s);
    return s;
}

bool Sequence::Refuse(const char* why) const {
    engine::Debug::LogError(std::string("Sequence: nothing added: ") + why);
    return false;
}

bool Sequence::Open() const { return !IsStarted() && IsPlaying() ? true : Refuse("the sequence has already started"); }

bool Sequence::Accepts(const std::shared_ptr<Tween>& t) const {
    if (!Open()) return false;
    if (!t) return Refuse("no tween was given");
    if (t.get() == this) return Refuse("a sequence cannot hold itself");
    if (!t->m_playing || t->m_started) return Refuse("the tween has already started or ended");
    if (t->m_inSequence) return Refuse("the tween already belongs to a sequence");
    return true;
}

// The span is worked out once, here, so delay, duration and loops must be set before the tween is
// added. With a delay of 0.5, a duration of 2 and 3 loops the span is 6.5; starting at 1, it
// pushes the sequence's end to at least 7.5.
void Sequence::Insert(const std::shared_ptr<Tween>& t, float start) {
    if (t->m_loops < 0) t->m_loops = 1;
    t->m_inSequence = true;
    Item item;
    item.tween = t;
    item.start = start;
    item.span = t->m_delay + t->m_duration * static_cast<float>(std::max(t->m_loops, 1));
    m_items.push_back(std::move(item));
    m_lastStart = start;
    m_duration = std::max(m_duration, start + m_items.back().span);
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& t) {
    if (Accepts(t)) Insert(t, m_duration);
    return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& t) {
    if (Accepts(t)) Insert(t, m_lastStart);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback::Ptr callback) {
    if (!callback || !Open()) return *this;
    Item item;
    item.callback = std::move(callback);
    item.start = m_duration;
    m_items.push_back(std::move(item));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (seconds > 0 && Open()) m_duration += seconds;
    return *this;
}

Tween& Sequence::SetLoops(int) { return *this; }

void Sequence::PlaceAt(float p) {
    const bool atEnd = p >= m_duration;
    // Indexed, and nothing is held by reference across a call out: a callback may kill the
    // sequence, which empties the list.
    for (std::size_t i = 0; i < m_items.size() && !m_stopped; ++i) {
        if (m_items[i].done || p < m_items[i].start) continue;
        if (!m_items[i].tween) {
            // Marked before the call: a callback that completes the sequence comes back into
            // PlaceAt, which must not run this item again.
            m_items[i].done = true;
            SafeCall(m_items[i].callback);
            continue;
        }
        const auto t = m_items[i].tween;
        if (t->m_playing) {
            const float want = std::min(p - m_items[i].start, m_items[i].span);
            // With a start of 1 and a span of 3, going from p = 1.5 to p = 2.25 raises fed from
            // 0.5 to 1.25 and hands over 0.75.
            const float dt = want - m_items[i].fed;
            m_items[i].fed = want;
            t->Advance(dt);
            // Sums of steps can fall a rounding short of the span: the end is the end.
            if (t->m_playing && !m_stopped && (atEnd || want >= m_items[i].span)) t->Kill(true);
        }
        if (!m_stopped && !t->m_playing) m_items[i].done = true;
    }
    if (atEnd && !m_stopped) m_items.clear();  // everything ran; drop what the items hold
}

void Sequence::Stopped() {
    // Set first, so that a PlaceAt loop further up the call stack stops. The items are moved out
    // before the kills, as a kill callback may reach this sequence again.
    m_stopped = true;
    auto items = std::move(m_items);
    m_items.clear();
    for (auto& item : items)
        if (item.tween && item.tween->m_playing) item.tween->Kill(false);
}

}  // namespace tween
