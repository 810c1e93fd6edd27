// The engine's audio classes as scripts see them (module "Engine"): clips and sources.
#include "engine/audio/AudioSource.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using namespace engine;

namespace {
float Length(AudioClip& c) { return c.length(); }
int Channels(AudioClip& c) { return c.channels(); }
int Frequency(AudioClip& c) { return c.frequency(); }
// The count is handed over as a double, which holds whole numbers exactly up to 2^53.
double Samples(AudioClip& c) { return static_cast<double>(c.samples()); }

std::shared_ptr<AudioClip> Clip(AudioSource& s) { return s.clip(); }
// The pointer arrives by value and is moved on, which saves one change of the reference count.
void SetClip(AudioSource& s, std::shared_ptr<AudioClip> c) { s.SetClip(std::move(c)); }
float Volume(AudioSource& s) { return s.volume(); }
// The value goes on as given; if there is a limit on volume, it is applied in
// AudioSource::SetVolume.
void SetVolume(AudioSource& s, float v) { s.SetVolume(v); }
float Pitch(AudioSource& s) { return s.pitch(); }
void SetPitch(AudioSource& s, float v) { s.SetPitch(v); }
float PlaybackTime(AudioSource& s) { return s.time(); }
bool IsPlaying(AudioSource& s) { return s.isPlaying(); }
// A function pointer carries no default arguments, so the call without a scale needs a function of
// its own beside OneShotScaled.
void OneShot(AudioSource& s, std::shared_ptr<AudioClip> c) { s.PlayOneShot(c); }
void OneShotScaled(AudioSource& s, std::shared_ptr<AudioClip> c, float scale) { s.PlayOneShot(c, scale); }
}  // namespace

void Engine_AudioClipWrap::Register(lua::Registrar& r) {
    r.BeginClass<AudioClip, Object>("AudioClip");
    r.RegVar("length", lua::Getter<&Length>, nullptr);
    r.RegVar("channels", lua::Getter<&Channels>, nullptr);
    r.RegVar("frequency", lua::Getter<&Frequency>, nullptr);
    r.RegVar("samples", lua::Getter<&Samples>, nullptr);
    r.EndClass();
}

void Engine_AudioSourceWrap::Register(lua::Registrar& r) {
    r.BeginClass<AudioSource, Behaviour>("AudioSource");
    r.RegFunction("Play", lua::Method<&AudioSource::Play>);
    r.RegFunction("Stop", lua::Method<&AudioSource::Stop>);
    // Joins both forms under one script name: a clip alone reaches OneShot, a clip and a scale
    // reach OneShotScaled.
    r.RegFunction("PlayOneShot", lua::ExtensionOverloads<&OneShot, &OneShotScaled>);
    r.RegVar("clip", lua::Getter<&Clip>, lua::Setter<&SetClip>);
    r.RegVar("volume", lua::Getter<&Volume>, lua::Setter<&SetVolume>);
    r.RegVar("pitch", lua::Getter<&Pitch>, lua::Setter<&SetPitch>);
    // Loop and mute are read and written directly on the class member, while clip, volume and
    // pitch are assigned through the source's setter methods.
    r.RegVar("loop", lua::Getter<&AudioSource::loop>, lua::Setter<&AudioSource::loop>);
    r.RegVar("mute", lua::Getter<&AudioSource::mute>, lua::Setter<&AudioSource::mute>);
    // Time and isPlaying have no setter, so a script can't seek by assigning time, and starts or
    // stops the source through Play and Stop.
    r.RegVar("time", lua::Getter<&PlaybackTime>, nullptr);
    r.RegVar("isPlaying", lua::Getter<&IsPlaying>, nullptr);
    r.EndClass();
}
