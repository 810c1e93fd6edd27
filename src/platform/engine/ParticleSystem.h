#pragma once
// Particle systems, headless: a system keeps its clock and whether it plays; nothing is
// emitted or drawn. It plays by the scaled frame time. A looping system runs until stopped,
// its time wrapping at the duration; a non-looping one stops by itself once it has run its
// duration plus the particles' start lifetime (the last particles have died). Setting the time
// rewinds or advances both. Main thread only.
#include "Component.h"
#include "Renderer.h"

namespace engine {

class ParticleSystem : public Behaviour {
public:
    std::string GetTypeName() const override { return "ParticleSystem"; }

    float duration = 5;
    bool loop = true;
    float startLifetime = 5;
    bool playOnAwake = true;

    float time() const { return m_time; }
    void SetTime(float t);
    bool isPlaying() const { return m_playing; }
    bool isStopped() const { return !m_playing; }
    void Play();
    void Stop();

protected:
    void Awake() override;
    void Update() override;

private:
    float m_time = 0;     // within the duration
    float m_elapsed = 0;  // since the start, for the end of a non-looping system
    bool m_playing = false;
};

// The renderer of a particle system: a renderer with its sorting settings.
class ParticleSystemRenderer : public Renderer {
public:
    std::string GetTypeName() const override { return "ParticleSystemRenderer"; }
};

}  // namespace engine
