/*
 * Plays sounds through a manager component, with an enable flag for each kind. Play gives every
 * sound its own child object, and a coroutine queues the object of a non-looping sound for reuse.
 * PlayEffectWithOnce and PlayBackground each keep one source in a slot, where a new clip replaces
 * the last. All of them load the clip by name and end in Configure, taking their volume from the
 * static settings.
 */
#include "SoundManager.h"

#include "app/Manager.h"
#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/audio/AudioSettings.h"

namespace Orv {

std::shared_ptr<SoundManager> SoundManager::s_instace;
// Static, so a volume set before the manager exists still applies to the first sound it plays.
float SoundManager::musicVolume = 1.0f;
float SoundManager::effectVolume = 1.0f;

namespace {
constexpr int kDeviceChangeBufferSize = 64;
}

// Makes the manager on first use and again whenever the stored one is no longer alive; a new
// manager starts with all three kinds of sound enabled.
std::shared_ptr<SoundManager> SoundManager::Instance() {
    if (!engine::IsAlive(s_instace)) {
        auto made = CreateManager<SoundManager>("SoundManager");
        made->EnableBackgound = true;
        made->EnableEffect = true;
        made->EnableEffectWithOnce = true;
        s_instace = made;
    }
    return s_instace;
}

void SoundManager::Start() {
    // Never unsubscribed; a manager that is gone no longer answers.
    std::weak_ptr<SoundManager> self = std::static_pointer_cast<SoundManager>(shared_from_this());
    engine::AudioSettings::AddConfigurationChangedHandler([self](bool deviceWasChanged) {
        if (auto manager = self.lock(); engine::IsAlive(manager)) manager->OnAudioConfigurationChanged(deviceWasChanged);
    });
}

std::shared_ptr<engine::AudioClip> SoundManager::LoadClip(const std::string& name) {
    return AssetsUtils::Loader()->Load<engine::AudioClip>(name);
}

std::shared_ptr<engine::AudioSource> SoundManager::MakeSource(const std::string& objectName) {
    auto go = engine::GameObject::Create(objectName);
    go->transform()->SetParent(transform(), true);
    return go->AddComponent<engine::AudioSource>();
}

void SoundManager::Configure(engine::AudioSource& source, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                             float pitch, bool loop) {
    source.SetClip(clip);
    source.SetVolume(volume);
    source.SetPitch(pitch);
    source.loop = loop;
    source.Play();
}

std::shared_ptr<engine::GameObject> SoundManager::TakeSoundObject(const std::string& clipName) {
    // Reuses the object queued longest. With a destroyed object followed by a live one, the first
    // is dropped and the second returned; an empty queue leads to a new object.
    while (!m_soundCache.empty()) {
        auto go = m_soundCache.front();
        m_soundCache.pop_front();
        if (!engine::IsAlive(go)) continue;  // destroyed while queued: not reusable
        go->SetName(clipName);
        go->SetActive(true);
        return go;
    }
    return engine::GameObject::Create(clipName);
}

std::shared_ptr<engine::AudioSource> SoundManager::Play(const std::string& name,
                                                        const std::shared_ptr<engine::Transform>& /*emitter*/,
                                                        float /*volume*/, float pitch, bool bLoop) {
    if (!EnableEffect || name.empty()) return nullptr;
    auto clip = LoadClip(name);
    // The clip is loaded before an object is taken, so a failed load uses up nothing from the
    // queue.
    if (!clip) return nullptr;
    auto go = TakeSoundObject(clip->GetName());
    go->transform()->SetParent(transform(), true);
    auto source = go->GetComponent<engine::AudioSource>();
    // A reused object already carries its source; a new one gets it here.
    if (!source) source = go->AddComponent<engine::AudioSource>();
    Configure(*source, clip, effectVolume, pitch, bLoop);
    // A looping sound has no end to wait for, so its object is never queued for reuse.
    if (!bLoop) StartCoroutine(TakeBack(go, clip->length()));
    return source;
}

// Holds the object weakly, so the wait does not keep it in memory; one destroyed in the meantime
// is not queued.
engine::Coroutine SoundManager::TakeBack(std::weak_ptr<engine::GameObject> object, float seconds) {
    engine::Yield wait = engine::Yield::Seconds(seconds);
    co_yield wait;
    auto go = object.lock();
    if (!engine::IsAlive(go)) co_return;
    m_soundCache.push_back(go);
    go->SetActive(false);
}

// The slot is the caller's member, passed by reference so that a newly made source is remembered
// for the next call. A failed load returns before Configure, so whatever the slot was playing is
// left alone.
std::shared_ptr<engine::AudioSource> SoundManager::PlayOnSingleSource(std::shared_ptr<engine::AudioSource>& slot,
                                                                      const char* objectName, const std::string& name,
                                                                      float volume, float pitch, bool loop) {
    if (!engine::IsAlive(slot)) slot = MakeSource(objectName);
    auto clip = LoadClip(name);
    if (!clip) return nullptr;  // the source object stays
    Configure(*slot, clip, volume, pitch, loop);
    return slot;
}

std::shared_ptr<engine::AudioSource> SoundManager::PlayEffectWithOnce(const std::string& name, float /*volume*/,
                                                                      float pitch, bool bLoop) {
    if (!EnableEffectWithOnce) return nullptr;
    return PlayOnSingleSource(m_effectAudioSource, "EffectAudio", name, effectVolume, pitch, bLoop);
}

std::shared_ptr<engine::AudioSource> SoundManager::PlayBackground(const std::string& name, float /*volume*/,
                                                                  float pitch, bool bLoop) {
    if (!EnableBackgound) return nullptr;
    return PlayOnSingleSource(m_bgAudioSource, "BgAudio", name, musicVolume, pitch, bLoop);
}

void SoundManager::StopBackground() {
    if (engine::IsAlive(m_bgAudioSource)) m_bgAudioSource->Stop();
}

// Empties the queue, drops both slots and then destroys the remaining children, which include
// sounds still playing from Play. The manager itself stays usable: with the slots null, the next
// call makes new sources.
void SoundManager::Clear() {
    for (const auto& go : m_soundCache) engine::Object::Destroy(go);
    m_soundCache.clear();
    if (engine::IsAlive(m_bgAudioSource)) engine::Object::Destroy(m_bgAudioSource->gameObject());
    m_bgAudioSource = nullptr;
    if (engine::IsAlive(m_effectAudioSource)) engine::Object::Destroy(m_effectAudioSource->gameObject());
    m_effectAudioSource = nullptr;
    for (const auto& child : transform()->children()) engine::Object::Destroy(child->gameObject());
}

float SoundManager::MusicVolume() {
    // Reads s_instace directly, since going through Instance would create a manager just to
    // answer. A live background source takes precedence over the stored value.
    if (engine::IsAlive(s_instace) && engine::IsAlive(s_instace->m_bgAudioSource))
        return s_instace->m_bgAudioSource->volume();
    return musicVolume;
}

void SoundManager::SetMusicVolume(float value) {
    if (engine::IsAlive(s_instace) && engine::IsAlive(s_instace->m_bgAudioSource))
        s_instace->m_bgAudioSource->SetVolume(value);
    // Stored in either case: 0.3 set while no source exists is applied by the next PlayBackground.
    musicVolume = value;
}

void SoundManager::OnAudioConfigurationChanged(bool deviceWasChanged) {
    engine::Debug::Log(deviceWasChanged ? "Device was changed" : "Reset was called");
    // Only a device change resets the audio system, keeping the current configuration except for
    // the buffer size.
    if (deviceWasChanged) {
        engine::AudioConfiguration config = engine::AudioSettings::GetConfiguration();
        config.dspBufferSize = kDeviceChangeBufferSize;
        engine::AudioSettings::Reset(config);
    }
    // Runs for both kinds of change; only the background source is started again, not the effects.
    if (engine::IsAlive(m_bgAudioSource)) m_bgAudioSource->Play();
}

}  // namespace Orv
