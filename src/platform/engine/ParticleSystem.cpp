/*
 * Advances two clocks while playing: one wraps or stops at the duration, the other runs on and
 * decides when a non-looping system ends.
 */
#include "ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Time.h"

namespace engine {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // Only a finished run starts over; after an earlier Stop, playing resumes where it was.
    if (!m_playing && !loop && m_elapsed >= duration + startLifetime) {
        m_time = 0;
        m_elapsed = 0;
    }
    m_playing = true;
}

void ParticleSystem::Stop() { m_playing = false; }

void ParticleSystem::SetTime(float t) {
    // Written as a negation so that NaN also becomes 0.
    if (!(t >= 0)) t = 0;
    m_elapsed = t;
    m_time = loop && duration > 0 ? std::fmod(t, duration) : std::min(t, duration);
}

void ParticleSystem::Update() {
    if (!m_playing) return;
    m_elapsed += Time::deltaTime();
    if (loop) {
        m_time = duration > 0 ? std::fmod(m_time + Time::deltaTime(), duration) : 0;
        return;
    }
    m_time = std::min(m_elapsed, duration);
    if (m_elapsed >= duration + startLifetime) m_playing = false;
}

}  // namespace engine
