#pragma once
// A sound source component. It plays its clip (once or looping) and any number of one-shot
// clips over it. Sound runs in real time: playback advances by the unscaled frame time times the
// pitch's magnitude, so a clip of length L at pitch 1 ends L seconds of unscaled time after Play
// whatever the time scale; at pitch 0.5 it takes 2L. Disabling the source or deactivating its
// object stops it. Every start, stop and natural end is recorded in AudioEvents.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "../Component.h"
#include "../assets/DataAssets.h"
#include "AudioEvents.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    std::string GetTypeName() const override { return "AudioSource"; }

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // A different clip stops what the source plays of its own clip (one-shots go on).
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return m_volume; }
    void SetVolume(float v);  // clamped to [0, 1]
    float pitch() const { return m_pitch; }
    void SetPitch(float p);   // clamped to [-3, 3]
    bool loop = false;
    bool mute = false;

    // Starts the clip from its beginning, cutting off what the clip was playing. Without a clip
    // nothing happens; on a disabled source or an inactive object a warning is logged.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Plays clip once over whatever plays, at volume x volumeScale; the source's clip is left.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    // True while the clip or a one-shot sounds.
    bool isPlaying() const;
    // Playback position of the clip in seconds (0 when stopped).
    float time() const { return m_time; }

    // Every live source (the audio system's reset stops them all).
    static std::vector<std::shared_ptr<AudioSource>> AllSources();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float left;  // seconds of clip still to play
    };
    bool CanPlay();
    void Record(AudioEventKind kind, const std::shared_ptr<AudioClip>& clip, float volume) const;
    // Brings playback up to the current unscaled time.
    void Advance();
    // Advance while something plays; otherwise only moves the clock mark to now.
    void Sync();

    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1;
    float m_pitch = 1;
    bool m_playing = false;
    float m_time = 0;
    std::vector<OneShot> m_oneShots;
    float m_lastTick = 0;  // unscaled time up to which playback has advanced
};

}  // namespace engine
