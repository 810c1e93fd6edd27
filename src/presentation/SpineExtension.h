#pragma once
// Script callbacks on the notifications of an animation state and of a track entry, with a
// process-wide record of every callback subscribed here, so that a clear takes out exactly
// those callbacks. One record list per notification kind and target kind (all animation states
// share theirs, all track entries theirs); every add appends, duplicates included, and nothing
// leaves a list. Main thread only.
#include <cstddef>
#include <memory>

#include "skeleton/AnimationState.h"

namespace Orv {

class SpineExtension {
public:
    // The entry notifications; the user event has its own members.
    enum class Kind { Complete, Start, End, Interrupt, Dispose };

    using State = std::shared_ptr<skeleton::AnimationState>;
    using Entry = std::shared_ptr<skeleton::TrackEntry>;
    using EntryCallback = std::shared_ptr<skeleton::TrackEntryDelegate>;
    using EventCallback = std::shared_ptr<skeleton::TrackEntryEventDelegate>;

    // Subscribes the callback to the target's notification and records it. A null target is
    // refused (std::invalid_argument).
    static void Add(const State& state, Kind kind, const EntryCallback& callback);
    static void Add(const Entry& entry, Kind kind, const EntryCallback& callback);
    static void AddEvent(const State& state, const EventCallback& callback);
    static void AddEvent(const Entry& entry, const EventCallback& callback);

    // Unsubscribes every recorded callback of the kind from the target (one occurrence per
    // record; a callback the target does not hold changes nothing). A null target is refused
    // only when there is something recorded to take out.
    static void Clear(const State& state, Kind kind);
    static void Clear(const Entry& entry, Kind kind);
    static void ClearEvent(const State& state);
    static void ClearEvent(const Entry& entry);

    // Clears complete, start, interrupt, user event, end and dispose; for a state then also
    // on the current entry of each track (empty tracks skipped).
    static void ClearAllEvent(const State& state);
    static void ClearAllEvent(const Entry& entry);

    // The number of records of a kind (for animation states, or for track entries).
    static std::size_t RecordCount(bool entries, Kind kind);
    static std::size_t EventRecordCount(bool entries);
};

}  // namespace Orv
