#include "SpineExtension.h"

#include <array>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace Orv {

namespace {

using Kind = SpineExtension::Kind;
using EntryCallback = SpineExtension::EntryCallback;
using EventCallback = SpineExtension::EventCallback;

struct Records {
    std::array<std::vector<EntryCallback>, 5> entry;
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
Records& RecordsFor(const skeleton::AnimationState*) { return StateRecords(); }
Records& RecordsFor(const skeleton::TrackEntry*) { return EntryRecords(); }

skeleton::Notification<skeleton::TrackEntryDelegate>& NotificationOf(skeleton::Notifications& n, Kind kind) {
    switch (kind) {
        case Kind::Complete: return n.Complete;
        case Kind::Start: return n.Start;
        case Kind::End: return n.End;
        case Kind::Interrupt: return n.Interrupt;
        case Kind::Dispose: return n.Dispose;
    }
    throw std::invalid_argument("unknown notification kind");
}

template <class T>
void Require(const std::shared_ptr<T>& target) {
    if (!target) throw std::invalid_argument(std::is_same_v<T, skeleton::TrackEntry> ? "the track entry is null"
                                                                                       : "the animation state is null");
}

template <class T>
void AddTo(const std::shared_ptr<T>& target, Kind kind, const EntryCallback& callback) {
    Require(target);
    NotificationOf(*target, kind).Add(callback);
    RecordsFor(target.get()).entry[static_cast<std::size_t>(kind)].push_back(callback);
}

template <class T>
void AddEventTo(const std::shared_ptr<T>& target, const EventCallback& callback) {
    Require(target);
    target->Event.Add(callback);
    RecordsFor(target.get()).event.push_back(callback);
}

template <class T>
void ClearOn(const std::shared_ptr<T>& target, Kind kind) {
    const auto& list = RecordsFor(target.get()).entry[static_cast<std::size_t>(kind)];
    if (list.empty()) return;
    Require(target);
    auto& n = NotificationOf(*target, kind);
    for (const auto& cb : list) n.Remove(cb);
}

template <class T>
void ClearEventOn(const std::shared_ptr<T>& target) {
    const auto& list = RecordsFor(target.get()).event;
    if (list.empty()) return;
    Require(target);
    for (const auto& cb : list) target->Event.Remove(cb);
}

template <class T>
void ClearAllOn(const std::shared_ptr<T>& target) {
    ClearOn(target, Kind::Complete);
    ClearOn(target, Kind::Start);
    ClearOn(target, Kind::Interrupt);
    ClearEventOn(target);
    ClearOn(target, Kind::End);
    ClearOn(target, Kind::Dispose);
}

}  // namespace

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
    Require(state);
    for (int i = 0; i < state->TracksCount(); ++i)
        if (auto entry = state->GetCurrent(i)) ClearAllEvent(entry);
}

void SpineExtension::ClearAllEvent(const Entry& entry) { ClearAllOn(entry); }

std::size_t SpineExtension::RecordCount(bool entries, Kind kind) {
    return (entries ? EntryRecords() : StateRecords()).entry[static_cast<std::size_t>(kind)].size();
}

std::size_t SpineExtension::EventRecordCount(bool entries) { return (entries ? EntryRecords() : StateRecords()).event.size(); }

}  // namespace Orv
