#pragma once
// Script callbacks on the notifications of an animation state and of a track entry, with a
// process-wide record of every callback subscribed here, so that a clear takes out exactly
// those callbacks. One record list per notification kind and target kind (all animation states
// share theirs, all track entries theirs); every add appends, duplicates included, and nothing
// leaves a list. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonData.h"

namespace engine {
class Texture2D;
}
namespace lua {
class Registrar;
}
namespace skeleton {
class SkeletonAnimation;
class SkeletonGraphic;
}  // namespace skeleton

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

    // The clear of the kind on the target, then the add.
    static void Set(const State& state, Kind kind, const EntryCallback& callback);
    static void Set(const Entry& entry, Kind kind, const EntryCallback& callback);
    static void SetEvent(const State& state, const EventCallback& callback);
    static void SetEvent(const Entry& entry, const EventCallback& callback);

    // Clears complete, start, interrupt, user event, end and dispose; for a state then also
    // on the current entry of each track (empty tracks skipped).
    static void ClearAllEvent(const State& state);
    static void ClearAllEvent(const Entry& entry);

    // The number of records of a kind (for animation states, or for track entries).
    static std::size_t RecordCount(bool entries, Kind kind);
    static std::size_t EventRecordCount(bool entries);

    // C++ helpers over a component's skeleton data (read quietly): null without a data asset,
    // for data that does not read, or when the data has no such list or animation.
    using Animations = std::shared_ptr<std::vector<std::shared_ptr<skeleton::Animation>>>;
    static Animations GetAnimations(const std::shared_ptr<skeleton::SkeletonGraphic>& graphic);
    static Animations GetAnimations(const std::shared_ptr<skeleton::SkeletonAnimation>& animation);
    static std::shared_ptr<skeleton::Animation> FindAnimation(const std::shared_ptr<skeleton::SkeletonAnimation>& animation,
                                                              const std::string& name);
    static std::shared_ptr<std::vector<std::shared_ptr<skeleton::EventData>>> GetEvents(
        const std::shared_ptr<skeleton::SkeletonAnimation>& animation);
    // The main texture of the material of the animation's mesh renderer (nothing without a
    // renderer or material), or of the graphic's material (nothing without one).
    static void SetMainTexture(const std::shared_ptr<skeleton::SkeletonAnimation>& animation,
                               const std::shared_ptr<engine::Texture2D>& texture);
    static void SetMainTexture(const std::shared_ptr<skeleton::SkeletonGraphic>& graphic,
                               const std::shared_ptr<engine::Texture2D>& texture);

    // The script members on the current class (the animation state's or the track entry's).
    static void RegisterStateMembers(lua::Registrar& r);
    static void RegisterEntryMembers(lua::Registrar& r);
};

}  // namespace Orv
