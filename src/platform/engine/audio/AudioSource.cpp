/*
 * Simulates playback by moving a clip position and the remaining time of each one-shot forward by
 * unscaled time, and logs each start, stop and natural end. The frame update drives this, while
 * starting a sound or changing the pitch first brings playback up to now. The clock mark
 * m_lastTick is what keeps these steps from counting the same time twice. A registry of weak
 * pointers, filled on waking, lets the audio system find the sources without owning them.
 */
#include "AudioSource.h"

#include <algorithm>
#include <cmath>

#include "../Debug.h"
#include "../GameObject.h"
#include "../Time.h"
#include "AudioEvents.h"

namespace engine {

namespace {
std::vector<std::weak_ptr<AudioSource>>& Registry() {
    static std::vector<std::weak_ptr<AudioSource>> sources;
    return sources;
}
}  // namespace

std::vector<std::shared_ptr<AudioSource>> AudioSource::AllSources() {
    auto& all = Registry();
    std::vector<std::shared_ptr<AudioSource>> out;
    // Dead entries are dropped first, so the pointers collected below are to live sources.
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& w) { return !IsAlive(w.lock()); }), all.end());
    for (const auto& w : all) out.push_back(w.lock());
    return out;
}

void AudioSource::Awake() { Registry().push_back(std::static_pointer_cast<AudioSource>(shared_from_this())); }

void AudioSource::OnDestroy() {
    auto& all = Registry();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [this](const auto& w) {
                                 auto p = w.lock();
                                 return !p || p.get() == this;
                             }),
              all.end());
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == m_clip) return;
    if (m_playing) {
        // Recorded while m_clip is still the old clip, so the event carries that clip's name.
        Record(AudioEventKind::Stop, m_clip, m_volume);
        m_playing = false;
        m_time = 0;
    }
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float v) { m_volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void AudioSource::SetPitch(float p) {
    Sync();  // what played so far played at the old pitch
    m_pitch = std::isnan(p) ? 1.0f : std::clamp(p, -3.0f, 3.0f);
}

void AudioSource::Sync() {
    // An idle source only moves its mark. Without that, a sound started after 10 silent seconds
    // would be advanced by those 10 seconds at the next update.
    if (isPlaying()) Advance();
    else m_lastTick = Time::unscaledTime();
}

bool AudioSource::CanPlay() {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning("Can not play a disabled audio source");
    return false;
}

void AudioSource::Play() {
    if (!m_clip || !CanPlay()) return;
    // Syncing first lets a clip that has already run out log its End; only one still playing after
    // that logs a Stop.
    Sync();
    if (m_playing) Record(AudioEventKind::Stop, m_clip, m_volume);
    m_playing = true;
    m_time = 0;
    Record(AudioEventKind::Play, m_clip, m_volume);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !CanPlay()) return;
    Sync();
    m_oneShots.push_back({clip, clip->length()});
    Record(AudioEventKind::PlayOneShot, clip, m_volume * std::max(0.0f, volumeScale));
}

void AudioSource::Stop() {
    if (m_playing) Record(AudioEventKind::Stop, m_clip, m_volume);
    for (const auto& shot : m_oneShots) Record(AudioEventKind::Stop, shot.clip, m_volume);
    m_playing = false;
    m_time = 0;
    m_oneShots.clear();
}

bool AudioSource::isPlaying() const { return m_playing || !m_oneShots.empty(); }

void AudioSource::Advance() {
    const float now = Time::unscaledTime();
    // The sign of the pitch is dropped: 0.5 seconds at pitch -2 is a step of 1. Pitch 0 freezes
    // playback, yet the mark below still moves, so the frozen time is not made up later.
    const float step = (now - m_lastTick) * std::fabs(m_pitch);
    m_lastTick = now;
    if (step <= 0) return;
    if (m_playing && m_clip) {
        m_time += step;
        const float length = m_clip->length();
        if (m_time >= length) {
            if (loop && length > 0) {
                // Keeps the overshoot: a 2 second clip at 1.9 with a step of 0.3 continues at 0.2.
                // Wrapping logs no event, and a looping clip of zero length ends instead.
                m_time = std::fmod(m_time, length);
            } else {
                m_playing = false;
                m_time = 0;
                Record(AudioEventKind::End, m_clip, m_volume);
            }
        }
    }
    for (auto it = m_oneShots.begin(); it != m_oneShots.end();) {
        it->left -= step;
        if (it->left > 0) {
            ++it;
            continue;
        }
        Record(AudioEventKind::End, it->clip, m_volume);
        // Erasing gives the next element, so the loop moves on only in the branch that keeps a
        // shot.
        it = m_oneShots.erase(it);
    }
}

void AudioSource::Update() {
    if (isPlaying()) Advance();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Record(AudioEventKind kind, const std::shared_ptr<AudioClip>& clip, float volume) const {
    AudioEvent e;
    e.kind = kind;
    auto go = gameObject();
    e.source = go ? go->GetName() : std::string();
    e.clip = clip ? clip->GetName() : std::string();
    e.volume = volume;
    e.pitch = m_pitch;
    e.loop = loop;
    e.mute = mute;
    e.frame = Time::frameCount();
    AudioEvents::Record(std::move(e));
}

}  // namespace engine
