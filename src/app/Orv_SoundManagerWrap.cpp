/*
 * Exposes SoundManager to scripts and fills in the arguments a script leaves out. Play has four
 * hand-written forms, while the two single-source plays share a template that takes the member
 * function and its default loop flag. All forms end in the full member call, so defaults are
 * settled here before the manager runs. Volumes are written through setters, the enable flags and
 * audio sources directly.
 */
#include "app/SoundManager.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::SoundManager;

namespace {
using Source = std::shared_ptr<engine::AudioSource>;
using Emitter = std::shared_ptr<engine::Transform>;

// Left-out arguments: volume 1, pitch 1, no loop (the background loops by default).
Source Play2(SoundManager& m, const std::string& name, Emitter emitter) { return m.Play(name, emitter, 1, 1, false); }
// The digit in these names counts the script's arguments after the manager: name, emitter and
// volume make three.
Source Play3(SoundManager& m, const std::string& name, Emitter emitter, float volume) {
    return m.Play(name, emitter, volume, 1, false);
}
Source Play4(SoundManager& m, const std::string& name, Emitter emitter, float volume, float pitch) {
    return m.Play(name, emitter, volume, pitch, false);
}
// The full form adds no defaults and is the only Play form that can turn looping on.
Source Play5(SoundManager& m, const std::string& name, Emitter emitter, float volume, float pitch, bool bLoop) {
    return m.Play(name, emitter, volume, pitch, bLoop);
}
// The left-out arguments of the two single-source plays; only the loop flag's default differs.
template <Source (SoundManager::*Play)(const std::string&, float, float, bool), bool kLoop>
struct SingleSourceForms {
    // Play is a template parameter, so each instantiation is tied to one member function at
    // compile time. PlayBackground(name) becomes (name, 1, 1, true), and PlayEffectWithOnce(name)
    // becomes (name, 1, 1, false).
    static Source Name(SoundManager& m, const std::string& name) { return (m.*Play)(name, 1, 1, kLoop); }
    static Source Volume(SoundManager& m, const std::string& name, float volume) { return (m.*Play)(name, volume, 1, kLoop); }
    static Source Pitch(SoundManager& m, const std::string& name, float volume, float pitch) {
        return (m.*Play)(name, volume, pitch, kLoop);
    }
    // Here the caller's flag replaces kLoop, so PlayBackground(name, 1, 1, false) plays without
    // looping.
    static Source All(SoundManager& m, const std::string& name, float volume, float pitch, bool bLoop) {
        return (m.*Play)(name, volume, pitch, bLoop);
    }
    // Holds the four forms as one constant per instantiation, ready to pass to RegFunction.
    static constexpr lua::BoundFunction Overloads = lua::ExtensionOverloads<&Name, &Volume, &Pitch, &All>;
};
using Once = SingleSourceForms<&SoundManager::PlayEffectWithOnce, false>;
using Background = SingleSourceForms<&SoundManager::PlayBackground, true>;
}  // namespace

void Orv_SoundManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<SoundManager, engine::Behaviour>("SoundManager");
    r.RegFunction("Play", lua::ExtensionOverloads<&Play2, &Play3, &Play4, &Play5>);
    r.RegFunction("PlayEffectWithOnce", Once::Overloads);
    r.RegFunction("PlayBackground", Background::Overloads);
    r.RegFunction("StopBackground", lua::Method<&SoundManager::StopBackground>);
    r.RegFunction("Clear", lua::Method<&SoundManager::Clear>);
    // The audio source slots are writable, so a script can replace the source the manager holds.
    r.RegVar("m_bgAudioSource", lua::Getter<&SoundManager::m_bgAudioSource>, lua::Setter<&SoundManager::m_bgAudioSource>);
    r.RegVar("m_effectAudioSource", lua::Getter<&SoundManager::m_effectAudioSource>,
             lua::Setter<&SoundManager::m_effectAudioSource>);
    // The key repeats the field's spelling, and scripts must use it exactly as written.
    r.RegVar("EnableBackgound", lua::Getter<&SoundManager::EnableBackgound>, lua::Setter<&SoundManager::EnableBackgound>);
    r.RegVar("EnableEffect", lua::Getter<&SoundManager::EnableEffect>, lua::Setter<&SoundManager::EnableEffect>);
    r.RegVar("EnableEffectWithOnce", lua::Getter<&SoundManager::EnableEffectWithOnce>,
             lua::Setter<&SoundManager::EnableEffectWithOnce>);
    // Both volumes write through Set methods, unlike the flags above, so an assignment runs the
    // manager's own code.
    r.RegVar("MusicVolume", lua::Getter<&SoundManager::MusicVolume>, lua::Setter<&SoundManager::SetMusicVolume>);
    r.RegVar("EffectVolume", lua::Getter<&SoundManager::EffectVolume>, lua::Setter<&SoundManager::SetEffectVolume>);
    // No setter is given, so scripts cannot replace the shared manager through this property.
    r.RegVar("Instance", lua::Getter<&SoundManager::Instance>, nullptr);
    r.EndClass();
}
