#pragma once
// Plays the game's sounds: one-shot effects on reused sound objects, one effect source that
// each call restarts ("EffectAudio") and one background source for music ("BgAudio"). Clips are
// loaded by logical path through the asset facade (blocking). Every sound object is a child of
// the manager's object, a manager component on "SoundManager" under "GameApplication".
// Main thread only.
#include <deque>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"

namespace Orv {

class SoundManager : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "SoundManager"; }

    // Made on first use, with every kind of playing allowed.
    static std::shared_ptr<SoundManager> Instance();

    // A one-shot effect at effectVolume (the volume argument is not used); the emitter does not
    // affect playback. Without bLoop the object goes back to the reuse queue, deactivated, after
    // the clip's length in scaled game time. Null when effects are off, the name is empty or the
    // clip is missing.
    std::shared_ptr<engine::AudioSource> Play(const std::string& name, const std::shared_ptr<engine::Transform>& emitter,
                                              float volume, float pitch, bool bLoop);
    // The single effect source at effectVolume, cutting off what it played; null when this kind
    // is off or the clip is missing.
    std::shared_ptr<engine::AudioSource> PlayEffectWithOnce(const std::string& name, float volume, float pitch, bool bLoop);
    // The background source at musicVolume; null when background playing is off or the clip is
    // missing.
    std::shared_ptr<engine::AudioSource> PlayBackground(const std::string& name, float volume, float pitch, bool bLoop);
    void StopBackground();
    // Destroys every sound object (at the end of the phase); later plays make new ones.
    void Clear();

    // The background source's volume when it exists, else musicVolume; a write sets both.
    static float MusicVolume();
    static void SetMusicVolume(float value);
    // Only the volume of sounds started later.
    static float EffectVolume() { return effectVolume; }
    static void SetEffectVolume(float value) { effectVolume = value; }

    // The handler of the audio system's configuration-change notice.
    void OnAudioConfigurationChanged(bool deviceWasChanged);

    static float musicVolume;
    static float effectVolume;

    std::shared_ptr<engine::AudioSource> m_bgAudioSource;
    std::shared_ptr<engine::AudioSource> m_effectAudioSource;
    // Deactivated one-shot objects ready for reuse, oldest first.
    std::deque<std::shared_ptr<engine::GameObject>> m_soundCache;

    bool EnableBackgound = false;
    bool EnableEffect = false;
    bool EnableEffectWithOnce = false;

protected:
    void Start() override;

private:
    static std::shared_ptr<engine::AudioClip> LoadClip(const std::string& name);
    // The source on a new child object `objectName` of the manager's object.
    std::shared_ptr<engine::AudioSource> MakeSource(const std::string& objectName);
    // A one-shot object named after the clip: the oldest queued one, or a new one.
    std::shared_ptr<engine::GameObject> TakeSoundObject(const std::string& clipName);
    // Plays the clip on the source in `slot`, made first as a child object `objectName` when the
    // slot holds none.
    std::shared_ptr<engine::AudioSource> PlayOnSingleSource(std::shared_ptr<engine::AudioSource>& slot,
                                                            const char* objectName, const std::string& name,
                                                            float volume, float pitch, bool loop);
    static void Configure(engine::AudioSource& source, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                          float pitch, bool loop);
    engine::Coroutine TakeBack(std::weak_ptr<engine::GameObject> object, float seconds);

    static std::shared_ptr<SoundManager> s_instace;
};

}  // namespace Orv
