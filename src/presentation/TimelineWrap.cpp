// The timeline unit and control as scripts see them (global table), and the director, track
// and output binding of the engine module.
#include "engine/PlayableDirector.h"
#include "lua/Bind.h"
#include "presentation/TimelineUnit.h"
#include "scripting/Wraps.h"

namespace {
using engine::PlayableDirector;
// The state goes to scripts as a bare integer, so they compare numbers and need no enum type
// registered.
int32_t State(PlayableDirector& d) { return static_cast<int32_t>(d.state()); }
// A free function taking the director by reference can be handed to lua::Getter just like a
// member, which is how State, Duration and Kind become variables.
double Duration(PlayableDirector& d) { return d.duration(); }
// Returns a copy of the string, so a script holds no reference into the track.
std::string Kind(engine::TrackAsset& t) { return t.kind; }
}  // namespace

// BeginClass opens the class and EndClass closes it, so each registration must stand between the
// two. The second template argument names the base class.
void Engine_PlayableDirectorWrap::Register(lua::Registrar& r) {
    r.BeginClass<PlayableDirector, engine::Behaviour>("PlayableDirector");
    r.RegFunction("Play", lua::Method<&PlayableDirector::Play>);
    r.RegFunction("Pause", lua::Method<&PlayableDirector::Pause>);
    r.RegFunction("Resume", lua::Method<&PlayableDirector::Resume>);
    r.RegFunction("Stop", lua::Method<&PlayableDirector::Stop>);
    r.RegFunction("SetGenericBinding", lua::Method<&PlayableDirector::SetGenericBinding>);
    r.RegFunction("GetGenericBinding", lua::Method<&PlayableDirector::GetGenericBinding>);
    // The asset and the time take a setter as well. State and duration below pass nullptr in its
    // place, which leaves them readable only.
    r.RegVar("playableAsset", lua::Getter<&PlayableDirector::playableAsset>, lua::Setter<&PlayableDirector::playableAsset>);
    r.RegVar("time", lua::Getter<&PlayableDirector::time>, lua::Setter<&PlayableDirector::time>);
    r.RegVar("state", lua::Getter<&State>, nullptr);
    r.RegVar("duration", lua::Getter<&Duration>, nullptr);
    r.EndClass();
}

void Engine_TrackAssetWrap::Register(lua::Registrar& r) {
    r.BeginClass<engine::TrackAsset, engine::Object>("TrackAsset");
    r.RegVar("kind", lua::Getter<&Kind>, nullptr);
    r.EndClass();
}

// Both members are bound without a setter: scripts can look up a stream's name and source object
// but cannot change them through this class.
void Engine_PlayableBindingWrap::Register(lua::Registrar& r) {
    r.BeginClass<engine::PlayableBinding, engine::Object>("PlayableBinding");
    r.RegVar("streamName", lua::Getter<&engine::PlayableBinding::streamName>, nullptr);
    r.RegVar("sourceObject", lua::Getter<&engine::PlayableBinding::sourceObject>, nullptr);
    r.EndClass();
}

void TimelineUnitWrap::Register(lua::Registrar& r) {
    // No base class is given here, unlike the engine types above and the control below.
    r.BeginClass<TimelineUnit>("TimelineUnit");
    // The constructor type lists no arguments, so a script makes an empty unit with New and fills
    // it afterwards. CreateInstance is bound as a plain function, called without a unit.
    r.RegFunction("New", lua::New<lua::Ctor<TimelineUnit>>);
    r.RegFunction("CreateInstance", lua::Function<&TimelineUnit::CreateInstance>);
    r.RegFunction("Init", lua::Method<&TimelineUnit::Init>);
    r.RegFunction("Switch", lua::Method<&TimelineUnit::Switch>);
    r.RegFunction("Remove", lua::Method<&TimelineUnit::Remove>);
    r.RegFunction("SetBinding", lua::Method<&TimelineUnit::SetBinding>);
    r.RegFunction("Play", lua::Method<&TimelineUnit::Play>);
    // Registered in lower case, as the C++ method is spelled. Scripts must write pause, although
    // Play, Stop and Resume are capitalised.
    r.RegFunction("pause", lua::Method<&TimelineUnit::pause>);
    r.RegFunction("Stop", lua::Method<&TimelineUnit::Stop>);
    r.RegFunction("Resume", lua::Method<&TimelineUnit::Resume>);
    // From here on each field has a getter and a setter, so a script can replace a whole value
    // without going through Init or SetBinding.
    r.RegVar("name", lua::Getter<&TimelineUnit::name>, lua::Setter<&TimelineUnit::name>);
    r.RegVar("director", lua::Getter<&TimelineUnit::director>, lua::Setter<&TimelineUnit::director>);
    r.RegVar("asset", lua::Getter<&TimelineUnit::asset>, lua::Setter<&TimelineUnit::asset>);
    r.RegVar("bindings", lua::Getter<&TimelineUnit::bindings>, lua::Setter<&TimelineUnit::bindings>);
    r.RegVar("clips", lua::Getter<&TimelineUnit::clips>, lua::Setter<&TimelineUnit::clips>);
    r.RegVar("playables", lua::Getter<&TimelineUnit::playables>, lua::Setter<&TimelineUnit::playables>);
    r.EndClass();
}

// No New is registered for the control, in contrast to the unit.
void TimelineCtrlWrap::Register(lua::Registrar& r) {
    r.BeginClass<TimelineCtrl, engine::Behaviour>("TimelineCtrl");
    r.RegFunction("Switch", lua::Method<&TimelineCtrl::Switch>);
    r.RegFunction("Rebind", lua::Method<&TimelineCtrl::Rebind>);
    r.RegFunction("Play", lua::Method<&TimelineCtrl::Play>);
    r.RegVar("playables", lua::Getter<&TimelineCtrl::playables>, lua::Setter<&TimelineCtrl::playables>);
    r.EndClass();
}
