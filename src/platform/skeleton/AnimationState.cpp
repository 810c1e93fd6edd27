/*
 * Keeps at most one entry per track and advances them by the time given. Starting or clearing a
 * track changes its slot first and raises notifications afterwards, so a handler that queries the
 * state finds the change already made. Update raises Complete but leaves the entry in place, so a
 * finished single play stays current until replaced or cleared.
 */
#include "AnimationState.h"

#include <cmath>
#include <stdexcept>

namespace skeleton {

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, const std::string& animationName, bool loop) {
    if (trackIndex < 0) throw std::out_of_range("track index must be >= 0");
    // Lower tracks that did not exist are created empty: index 3 on a fresh state gives four
    // tracks, 0 to 2 null.
    if (trackIndex >= TracksCount()) m_tracks.resize(static_cast<std::size_t>(trackIndex) + 1);
    // Taken off the track before its notifications, so a handler sees the track as it will be.
    auto previous = std::move(m_tracks[static_cast<std::size_t>(trackIndex)]);
    auto entry = std::make_shared<TrackEntry>(trackIndex, animationName, loop);
    if (m_durationOf) entry->m_duration = m_durationOf(animationName);
    m_tracks[static_cast<std::size_t>(trackIndex)] = entry;
    if (previous) Finish(previous, true);
    entry->Start.Raise(entry);
    Start.Raise(entry);
    return entry;
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex < 0 || trackIndex >= TracksCount()) return;
    auto current = std::move(m_tracks[static_cast<std::size_t>(trackIndex)]);
    m_tracks[static_cast<std::size_t>(trackIndex)] = nullptr;
    if (current) Finish(current, false);
}

void AnimationState::ClearTracks() {
    for (int i = 0; i < TracksCount(); ++i) ClearTrack(i);
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || trackIndex >= TracksCount()) return nullptr;
    return m_tracks[static_cast<std::size_t>(trackIndex)];
}

void AnimationState::Update(float delta) {
    if (!(delta > 0) || !std::isfinite(delta)) return;
    // Indexed, because a handler may start a higher track and reallocate the vector.
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        // Held here: a handler may replace or clear the track.
        auto entry = m_tracks[i];
        if (!entry) continue;
        const float before = entry->m_trackTime;
        entry->m_trackTime += delta;
        if (!entry->m_duration) continue;
        const float length = *entry->m_duration;
        bool completes;
        // A loop completes when its count of whole passes rises: with length 1.5, going from 1.4
        // to 1.6 moves the floor from 0 to 1. A length of zero or less is tested first, which
        // avoids dividing by zero.
        if (entry->Loop)
            completes = length <= 0 || std::floor(entry->m_trackTime / length) > std::floor(before / length);
        else
            completes = !entry->m_completed && entry->m_trackTime >= length;
        if (!completes) continue;
        entry->m_completed = true;
        entry->Complete.Raise(entry);
        Complete.Raise(entry);
    }
}

void AnimationState::Finish(const std::shared_ptr<TrackEntry>& entry, bool interrupted) {
    if (interrupted) {
        entry->Interrupt.Raise(entry);
        Interrupt.Raise(entry);
    }
    entry->End.Raise(entry);
    End.Raise(entry);
    entry->Dispose.Raise(entry);
    Dispose.Raise(entry);
}

}  // namespace skeleton
