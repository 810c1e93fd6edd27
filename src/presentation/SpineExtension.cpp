/*
 * Subscribes script callbacks to skeleton notifications and keeps a record of each one so that it
 * can be removed later. The public overloads for states and entries forward to shared templates,
 * where the target's type selects one of two static record sets and the kind selects the list
 * inside it. An add writes to both the target and the record; a clear walks the record and removes
 * from the target, leaving the record as it was. A set is a clear followed by an add. The
 * remaining helpers read a component's skeleton data or replace its main texture.
 */
#include "SpineExtension.h"

#include <array>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Texture2D.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "skeleton/SkeletonComponents.h"

namespace Orv {

namespace {

using Kind = SpineExtension::Kind;
using EntryCallback = SpineExtension::EntryCallback;
using EventCallback = SpineExtension::EventCallback;

struct Records {
    // Indexed by the numeric value of Kind, from Complete at 0 to Dispose at 4. A new kind needs a
    // larger array here as well as a case in NotificationOf.
    std::array<std::vector<EntryCallback>, 5> entry;
    // User events have a different delegate type, so they cannot share the array above.
    std::vector<EventCallback> event;
};

// Made on first use and kept for the process.
Records& StateRecords() {
    static Records r;
    return r;
}
Records& EntryRecords() {
    static Records r;
    return r;
}
// Only the static type of the pointer matters, and it is never dereferenced. That is why the
// clears can look up their list with a null target before they check it.
Records& RecordsFor(const skeleton::AnimationState*) { return StateRecords(); }
Records& RecordsFor(const skeleton::TrackEntry*) { return EntryRecords(); }

// Returns a reference into the target's own notifications, so that adding and removing through it
// changes the target. Both target types are accepted as Notifications, which lets one switch serve
// them.
skeleton::Notification<skeleton::TrackEntryDelegate>& NotificationOf(skeleton::Notifications& n, Kind kind) {
    switch (kind) {
        case Kind::Complete: return n.Complete;
        case Kind::Start: return n.Start;
        case Kind::End: return n.End;
        case Kind::Interrupt: return n.Interrupt;
        case Kind::Dispose: return n.Dispose;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    throw std::invalid_argument("unknown notification kind");
}

// The message is chosen by the target type at compile time, so one check serves states and
// entries.
template <class T>
void Require(const std::shared_ptr<T>& target) {
    if (!target) throw std::invalid_argument(std::is_same_v<T, skeleton::TrackEntry> ? "the track entry is null"
                                                                                       : "the animation state is null");
}

template <class T>
void AddTo(const std::shared_ptr<T>& target, Kind kind, const EntryCallback& callback) {
    Require(target);
    // Subscribing comes before recording: an unknown kind throws here, before it can index the
    // array, and a failed add leaves no record behind.
    NotificationOf(*target, kind).Add(callback);
    RecordsFor(target.get()).entry[static_cast<std::size_t>(kind)].push_back(callback);
}

// The user event counterpart of AddTo, with the same order of check, subscription and record.
template <class T>
void AddEventTo(const std::shared_ptr<T>& target, const EventCallback& callback) {
    Require(target);
    target->Event.Add(callback);
    RecordsFor(target.get()).event.push_back(callback);
}

template <class T>
void ClearOn(const std::shared_ptr<T>& target, Kind kind) {
    // A record does not say which target it was made for, so this list holds the callbacks added
    // to all targets of this type. If one callback was added to states A and B, the list has it
    // twice; clearing A removes it there, and B stays subscribed.
    const auto& list = RecordsFor(target.get()).entry[static_cast<std::size_t>(kind)];
    // This comes before the null check on purpose: with nothing recorded, clearing a null target
    // quietly does nothing.
    if (list.empty()) return;
    Require(target);
    auto& n = NotificationOf(*target, kind);
    // Once the target holds nothing more of this kind, the rest of the list can change nothing.
    for (const auto& cb : list) {
        // Since records are never dropped, the list grows with every add in the process. Stopping
        // at an empty notification saves walking the rest: with 500 records and one matching
        // subscription found at the third, the loop ends after three removals.
        if (n.Count() == 0) break;
        n.Remove(cb);
    }
}

// Follows ClearOn step by step for the user event, including the silent return for a null target
// when nothing is recorded.
template <class T>
void ClearEventOn(const std::shared_ptr<T>& target) {
    const auto& list = RecordsFor(target.get()).event;
    if (list.empty()) return;
    Require(target);
    for (const auto& cb : list) {
        if (target->Event.Count() == 0) break;
        target->Event.Remove(cb);
    }
}

// Covers the target's own notifications only. The callbacks on a state's track entries are in the
// other record set and are handled by ClearAllEvent.
template <class T>
void ClearAllOn(const std::shared_ptr<T>& target) {
    ClearOn(target, Kind::Complete);
    ClearOn(target, Kind::Start);
    ClearOn(target, Kind::Interrupt);
    ClearEventOn(target);
    ClearOn(target, Kind::End);
    ClearOn(target, Kind::Dispose);
}

template <class T>
void SetOn(const std::shared_ptr<T>& target, Kind kind, const EntryCallback& callback) {
    // The clear must come first, or it would take out the callback just added. A null target is
    // refused either way: if the clear returns early on an empty list, the add still throws.
    ClearOn(target, kind);
    AddTo(target, kind, callback);
}

// Replaces the recorded event callbacks with this one. Callbacks subscribed to the target by other
// means stay, unless the same callback is also on record.
template <class T>
void SetEventOn(const std::shared_ptr<T>& target, const EventCallback& callback) {
    ClearEventOn(target);
    AddEventTo(target, callback);
}

// A null component gives null, just like missing data, so callers need a single test.
std::shared_ptr<skeleton::SkeletonData> DataOf(const std::shared_ptr<skeleton::SkeletonComponent>& c) {
    return c ? skeleton::GetSkeletonData(c->skeletonDataAsset, true) : nullptr;
}

// These wrappers turn the run-time kind into a template argument. Each instantiation is then a
// function of its own that can be bound under a script name, and scripts never pass a kind.
template <class T, Kind K>
void AddK(const std::shared_ptr<T>& t, const EntryCallback& cb) { AddTo(t, K, cb); }
template <class T, Kind K>
void SetK(const std::shared_ptr<T>& t, const EntryCallback& cb) { SetOn(t, K, cb); }
template <class T, Kind K>
void ClearK(const std::shared_ptr<T>& t) { ClearOn(t, K); }
// Goes through the public overloads and not ClearAllOn, because the state overload also clears the
// entries on its tracks.
template <class T>
void ClearAllK(const std::shared_ptr<T>& t) { SpineExtension::ClearAllEvent(t); }

// The script members of one target kind: Add, Set and Clear of each kind, and ClearAllEvent.
template <class T>
void RegisterMembersOf(lua::Registrar& r) {
    // Name and kind are paired by hand on each line, so a mismatch would compile and bind the
    // wrong notification.
    r.RegFunction("AddComplete", lua::Method<&AddK<T, Kind::Complete>>);
    r.RegFunction("SetComplete", lua::Method<&SetK<T, Kind::Complete>>);
    r.RegFunction("ClearComplete", lua::Method<&ClearK<T, Kind::Complete>>);
    r.RegFunction("AddStart", lua::Method<&AddK<T, Kind::Start>>);
    r.RegFunction("SetStart", lua::Method<&SetK<T, Kind::Start>>);
    r.RegFunction("ClearStart", lua::Method<&ClearK<T, Kind::Start>>);
    r.RegFunction("AddEnd", lua::Method<&AddK<T, Kind::End>>);
    r.RegFunction("SetEnd", lua::Method<&SetK<T, Kind::End>>);
    r.RegFunction("ClearEnd", lua::Method<&ClearK<T, Kind::End>>);
    r.RegFunction("AddInterrupt", lua::Method<&AddK<T, Kind::Interrupt>>);
    r.RegFunction("SetInterrupt", lua::Method<&SetK<T, Kind::Interrupt>>);
    r.RegFunction("ClearInterrupt", lua::Method<&ClearK<T, Kind::Interrupt>>);
    r.RegFunction("AddDispose", lua::Method<&AddK<T, Kind::Dispose>>);
    r.RegFunction("SetDispose", lua::Method<&SetK<T, Kind::Dispose>>);
    r.RegFunction("ClearDispose", lua::Method<&ClearK<T, Kind::Dispose>>);
    // The event members have no kind to fix, so the templates are bound directly.
    r.RegFunction("AddEvent", lua::Method<&AddEventTo<T>>);
    r.RegFunction("SetEvent", lua::Method<&SetEventOn<T>>);
    r.RegFunction("ClearEvent", lua::Method<&ClearEventOn<T>>);
    r.RegFunction("ClearAllEvent", lua::Method<&ClearAllK<T>>);
}

}  // namespace

void SpineExtension::Set(const State& state, Kind kind, const EntryCallback& callback) { SetOn(state, kind, callback); }
void SpineExtension::Set(const Entry& entry, Kind kind, const EntryCallback& callback) { SetOn(entry, kind, callback); }
void SpineExtension::SetEvent(const State& state, const EventCallback& callback) { SetEventOn(state, callback); }
void SpineExtension::SetEvent(const Entry& entry, const EventCallback& callback) { SetEventOn(entry, callback); }

SpineExtension::Animations SpineExtension::GetAnimations(const std::shared_ptr<skeleton::SkeletonGraphic>& graphic) {
    auto data = DataOf(graphic);
    // The list itself may also be null, so callers must test the result before iterating.
    return data ? data->animations : nullptr;
}

SpineExtension::Animations SpineExtension::GetAnimations(const std::shared_ptr<skeleton::SkeletonAnimation>& animation) {
    auto data = DataOf(animation);
    return data ? data->animations : nullptr;
}

std::shared_ptr<skeleton::Animation> SpineExtension::FindAnimation(
    const std::shared_ptr<skeleton::SkeletonAnimation>& animation, const std::string& name) {
    auto data = DataOf(animation);
    return data ? data->FindAnimation(name) : nullptr;
}

std::shared_ptr<std::vector<std::shared_ptr<skeleton::EventData>>> SpineExtension::GetEvents(
    const std::shared_ptr<skeleton::SkeletonAnimation>& animation) {
    auto data = DataOf(animation);
    return data ? data->events : nullptr;
}

// Writes into the renderer's shared material, so anything else using that same material object
// shows the new texture too.
void SpineExtension::SetMainTexture(const std::shared_ptr<skeleton::SkeletonAnimation>& animation,
                                    const std::shared_ptr<engine::Texture2D>& texture) {
    // The game object is tested as well, since the renderer is looked up on it and not on the
    // animation.
    if (!animation || !animation->gameObject()) return;
    auto renderer = animation->gameObject()->GetComponent<engine::MeshRenderer>();
    if (renderer && renderer->sharedMaterial) renderer->sharedMaterial->SetTexture("_MainTex", texture);
}

void SpineExtension::SetMainTexture(const std::shared_ptr<skeleton::SkeletonGraphic>& graphic,
                                    const std::shared_ptr<engine::Texture2D>& texture) {
    if (graphic && graphic->material) graphic->material->SetTexture("_MainTex", texture);
}

void SpineExtension::RegisterStateMembers(lua::Registrar& r) { RegisterMembersOf<skeleton::AnimationState>(r); }
void SpineExtension::RegisterEntryMembers(lua::Registrar& r) { RegisterMembersOf<skeleton::TrackEntry>(r); }

void SpineExtension::Add(const State& state, Kind kind, const EntryCallback& callback) { AddTo(state, kind, callback); }
void SpineExtension::Add(const Entry& entry, Kind kind, const EntryCallback& callback) { AddTo(entry, kind, callback); }
void SpineExtension::AddEvent(const State& state, const EventCallback& callback) { AddEventTo(state, callback); }
void SpineExtension::AddEvent(const Entry& entry, const EventCallback& callback) { AddEventTo(entry, callback); }

void SpineExtension::Clear(const State& state, Kind kind) { ClearOn(state, kind); }
void SpineExtension::Clear(const Entry& entry, Kind kind) { ClearOn(entry, kind); }
void SpineExtension::ClearEvent(const State& state) { ClearEventOn(state); }
void SpineExtension::ClearEvent(const Entry& entry) { ClearEventOn(entry); }

void SpineExtension::ClearAllEvent(const State& state) {
    ClearAllOn(state);
    // Needed although the clears check too: with no state records they return before their null
    // check, and the loop below would then dereference a null state.
    Require(state);
    // Entries keep their callbacks in their own record set, so each current entry gets a full
    // clear of its own. The entry overload does not recurse further.
    for (int i = 0; i < state->TracksCount(); ++i)
        if (auto entry = state->GetCurrent(i)) ClearAllEvent(entry);
}

void SpineExtension::ClearAllEvent(const Entry& entry) { ClearAllOn(entry); }

// Counts adds made since the process started, not live subscriptions: adding one callback twice
// and then clearing it still leaves a count of 2.
std::size_t SpineExtension::RecordCount(bool entries, Kind kind) {
    return (entries ? EntryRecords() : StateRecords()).entry[static_cast<std::size_t>(kind)].size();
}

std::size_t SpineExtension::EventRecordCount(bool entries) { return (entries ? EntryRecords() : StateRecords()).event.size(); }

}  // namespace Orv
