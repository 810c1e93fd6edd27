// The video player as scripts see it (module Engine.Video); its four callback types are in
// the class table Engine.Video.VideoPlayer. Modes cross as their numbers.
#include "engine/Camera.h"
#include "engine/assets/DataAssets.h"
#include "engine/video/VideoPlayer.h"
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using engine::VideoPlayer;

namespace {
// Exposes the video player to scripts by registering one class whose members read and write a
// native VideoPlayer. The small free functions give the binding templates a plain function address
// for each accessor, taking the player as first argument. A script read or write enters through
// the getter or setter registered under that name and reaches the player directly. The functions
// hold no state of their own, so what a script sees is whatever the player reports at that moment.
int AspectRatio(VideoPlayer& p) { return static_cast<int>(p.aspectRatio); }
void SetAspectRatio(VideoPlayer& p, int mode) {
    // Stretch serves as the upper bound, so it has to stay the highest enumerator; a mode numbered
    // above it would be refused here. A mode of -1 throws with the text "VideoPlayer.aspectRatio:
    // no mode -1" and leaves the player's current mode untouched.
    if (mode < 0 || mode > static_cast<int>(engine::VideoAspectRatio::Stretch))
        throw std::runtime_error("VideoPlayer.aspectRatio: no mode " + std::to_string(mode));
    p.aspectRatio = static_cast<engine::VideoAspectRatio>(mode);
}
int Source(VideoPlayer& p) { return static_cast<int>(p.source()); }
std::shared_ptr<engine::VideoClip> Clip(VideoPlayer& p) { return p.clip(); }
// The pointer arrives by value and is moved on, so the call hands over its own reference instead
// of taking another.
void SetClip(VideoPlayer& p, std::shared_ptr<engine::VideoClip> c) { p.SetClip(std::move(c)); }
std::string Url(VideoPlayer& p) { return p.url(); }
void SetUrl(VideoPlayer& p, const std::string& u) { p.SetUrl(u); }
bool IsPlaying(VideoPlayer& p) { return p.isPlaying(); }
bool IsPaused(VideoPlayer& p) { return p.isPaused(); }
bool IsPrepared(VideoPlayer& p) { return p.isPrepared(); }
double Time(VideoPlayer& p) { return p.time(); }
void SetTime(VideoPlayer& p, double t) { p.SetTime(t); }
int64_t Frame(VideoPlayer& p) { return p.frame(); }
void SetFrame(VideoPlayer& p, int64_t f) { p.SetFrame(f); }
double Length(VideoPlayer& p) { return p.length(); }
double FrameRate(VideoPlayer& p) { return p.frameRate(); }
// The cast gives the count the same signed type as Frame, so both numbers reach scripts in one
// form.
int64_t FrameCount(VideoPlayer& p) { return static_cast<int64_t>(p.frameCount()); }
}  // namespace

void Engine_Video_VideoPlayerWrap::Register(lua::Registrar& r) {
    // Behaviour is named as the base class; the registrations that follow belong to this class
    // until EndClass closes it.
    r.BeginClass<VideoPlayer, engine::Behaviour>("VideoPlayer");
    r.RegFunction("Play", lua::Method<&VideoPlayer::Play>);
    r.RegFunction("Pause", lua::Method<&VideoPlayer::Pause>);
    r.RegFunction("Stop", lua::Method<&VideoPlayer::Stop>);
    // Goes through the two functions above rather than the field itself, because the enum has to
    // cross as a number and be range checked on the way in.
    r.RegVar("aspectRatio", lua::Getter<&AspectRatio>, lua::Setter<&SetAspectRatio>);
    r.RegVar("targetCameraAlpha", lua::Getter<&VideoPlayer::targetCameraAlpha>, lua::Setter<&VideoPlayer::targetCameraAlpha>);
    r.RegVar("targetCamera", lua::Getter<&VideoPlayer::targetCamera>, lua::Setter<&VideoPlayer::targetCamera>);
    r.RegVar("playOnAwake", lua::Getter<&VideoPlayer::playOnAwake>, lua::Setter<&VideoPlayer::playOnAwake>);
    r.RegVar("isLooping", lua::Getter<&VideoPlayer::isLooping>, lua::Setter<&VideoPlayer::isLooping>);
    r.RegVar("sendFrameReadyEvents", lua::Getter<&VideoPlayer::sendFrameReadyEvents>,
             lua::Setter<&VideoPlayer::sendFrameReadyEvents>);
    // A null setter makes the property read-only for scripts.
    r.RegVar("source", lua::Getter<&Source>, nullptr);
    r.RegVar("clip", lua::Getter<&Clip>, lua::Setter<&SetClip>);
    r.RegVar("url", lua::Getter<&Url>, lua::Setter<&SetUrl>);
    r.RegVar("isPlaying", lua::Getter<&IsPlaying>, nullptr);
    r.RegVar("isPaused", lua::Getter<&IsPaused>, nullptr);
    r.RegVar("isPrepared", lua::Getter<&IsPrepared>, nullptr);
    r.RegVar("time", lua::Getter<&Time>, lua::Setter<&SetTime>);
    r.RegVar("frame", lua::Getter<&Frame>, lua::Setter<&SetFrame>);
    r.RegVar("frameCount", lua::Getter<&FrameCount>, nullptr);
    r.RegVar("frameRate", lua::Getter<&FrameRate>, nullptr);
    r.RegVar("length", lua::Getter<&Length>, nullptr);
    // This and the five callbacks after it bind the player's fields directly, so assigning one
    // from a script replaces the field's whole value.
    r.RegVar("prepareCompleted", lua::Getter<&VideoPlayer::prepareCompleted>, lua::Setter<&VideoPlayer::prepareCompleted>);
    r.RegVar("started", lua::Getter<&VideoPlayer::started>, lua::Setter<&VideoPlayer::started>);
    r.RegVar("loopPointReached", lua::Getter<&VideoPlayer::loopPointReached>, lua::Setter<&VideoPlayer::loopPointReached>);
    r.RegVar("errorReceived", lua::Getter<&VideoPlayer::errorReceived>, lua::Setter<&VideoPlayer::errorReceived>);
    r.RegVar("frameReady", lua::Getter<&VideoPlayer::frameReady>, lua::Setter<&VideoPlayer::frameReady>);
    r.RegVar("clockResyncOccurred", lua::Getter<&VideoPlayer::clockResyncOccurred>,
             lua::Setter<&VideoPlayer::clockResyncOccurred>);
    r.EndClass();
}
