#pragma once
// Playback state of the skeletal-animation runtime. A state plays one entry per track; entries
// and the state raise notifications when an entry starts, is interrupted by the next one on
// its track, ends, is disposed of, completes a loop, or reaches a user event. A notification is
// a multicast callback that handlers join and leave one occurrence at a time.
//
// Notifications are raised synchronously, an entry's own handlers before the state's. Main
// thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace skeleton {

class TrackEntry;

// A user event keyed in an animation.
struct Event {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// The runtime's two callback types: one for the five entry notifications, one for user events.
ORV_CALLBACK_TYPE(TrackEntryDelegate, "Skeleton.AnimationState.TrackEntryDelegate", void(std::shared_ptr<TrackEntry>));
ORV_CALLBACK_TYPE(TrackEntryEventDelegate, "Skeleton.AnimationState.TrackEntryEventDelegate",
                  void(std::shared_ptr<TrackEntry>, std::shared_ptr<Event>));

template <class D>
class Notification {
public:
    using Ptr = typename D::Ptr;

    // Joins the handlers (a null callback changes nothing).
    void Add(const Ptr& cb) { m_handlers = D::Combine(m_handlers, cb); }
    // Takes out the last occurrence of an equal callback; nothing when there is none.
    void Remove(const Ptr& cb) { m_handlers = D::Remove(m_handlers, cb); }
    const Ptr& Handlers() const { return m_handlers; }
    std::size_t Count() const { return m_handlers ? m_handlers->EntryCount() : 0; }

    template <class... A>
    void Raise(const A&... args) const {
        // A copy: a handler may join or leave while the others run.
        if (Ptr handlers = m_handlers) handlers->Invoke(args...);
    }

private:
    Ptr m_handlers;
};

// What an animation state and a track entry both raise.
struct Notifications {
    Notification<TrackEntryDelegate> Start;
    Notification<TrackEntryDelegate> Interrupt;
    Notification<TrackEntryDelegate> End;
    Notification<TrackEntryDelegate> Dispose;
    Notification<TrackEntryDelegate> Complete;
    Notification<TrackEntryEventDelegate> Event;
};

class TrackEntry : public Notifications {
public:
    TrackEntry(int trackIndex, std::string animationName, bool loop)
        : Loop(loop), m_trackIndex(trackIndex), m_animationName(std::move(animationName)) {}

    bool Loop;
    int TrackIndex() const { return m_trackIndex; }
    const std::string& AnimationName() const { return m_animationName; }
    // Seconds played since the entry started.
    float TrackTime() const { return m_trackTime; }
    // The animation's length from the skeleton's data; none when the data does not know it
    // (such an entry never completes).
    std::optional<float> Duration() const { return m_duration; }

private:
    friend class AnimationState;
    int m_trackIndex;
    std::string m_animationName;
    float m_trackTime = 0;
    std::optional<float> m_duration;
    bool m_completed = false;
};

class AnimationState : public Notifications {
public:
    // Plays the animation on the track: the current entry there is interrupted, ends and is
    // disposed of; the new entry starts. Negative tracks are refused (std::out_of_range).
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, const std::string& animationName, bool loop);
    // Ends and disposes of the track's current entry; the track stays, empty.
    void ClearTrack(int trackIndex);
    void ClearTracks();
    // The track's current entry, or null for an empty or missing track.
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    // The number of tracks, empty ones included.
    int TracksCount() const { return static_cast<int>(m_tracks.size()); }

    // Advances every track by delta seconds. An entry completes when its time reaches the
    // animation's length: once for a single play, at each pass (at most once per step) for a
    // loop. The entry's handlers hear it first, then the state's.
    void Update(float delta);
    // Looks up an animation's length by name, for the entries made after it is set.
    using DurationLookup = std::function<std::optional<float>(const std::string&)>;
    void SetDurationLookup(DurationLookup lookup) { m_durationOf = std::move(lookup); }

private:
    void Finish(const std::shared_ptr<TrackEntry>& entry, bool interrupted);

    std::vector<std::shared_ptr<TrackEntry>> m_tracks;  // null: an empty track
    DurationLookup m_durationOf;
};

}  // namespace skeleton
