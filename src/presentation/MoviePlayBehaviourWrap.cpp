// The movie component as scripts see it (global table). `aspe` crosses as the video player's
// aspect-ratio number.
#include "engine/assets/DataAssets.h"
#include "lua/Bind.h"
#include "presentation/MoviePlayBehaviour.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

namespace {
int Aspe(MoviePlayBehaviour& m) { return static_cast<int>(m.aspe); }
// Accepts 0 through the value of Stretch; -1, for example, throws and leaves aspe as it was. The
// check comes before the cast, so no number outside that range is stored from a script. A write
// after the component has woken changes this field but not the player, which took its copy in
// Awake.
void SetAspe(MoviePlayBehaviour& m, int mode) {
    if (mode < 0 || mode > static_cast<int>(engine::VideoAspectRatio::Stretch))
        throw std::runtime_error("MoviePlayBehaviour.aspe: no aspect-ratio mode " + std::to_string(mode));
    m.aspe = static_cast<engine::VideoAspectRatio>(mode);
}
}  // namespace

void MoviePlayBehaviourWrap::Register(lua::Registrar& r) {
    r.BeginClass<MoviePlayBehaviour, engine::Behaviour>("MoviePlayBehaviour");
    r.RegFunction("PlayByUrl", lua::Method<&MoviePlayBehaviour::PlayByUrl>);
    r.RegFunction("Play", lua::Method<&MoviePlayBehaviour::Play>);
    r.RegFunction("Skip", lua::Method<&MoviePlayBehaviour::Skip>);
    r.RegFunction("Loop", lua::Method<&MoviePlayBehaviour::Loop>);
    r.RegFunction("StopAndDestroy", lua::Method<&MoviePlayBehaviour::StopAndDestroy>);
    // Readable as well as writable, so a script can fetch the current callback before replacing
    // it.
    r.RegVar("endMovieCallback", lua::Getter<&MoviePlayBehaviour::endMovieCallback>,
             lua::Setter<&MoviePlayBehaviour::endMovieCallback>);
    r.RegVar("aspe", lua::Getter<&Aspe>, lua::Setter<&SetAspe>);
    r.RegVar("inputClip", lua::Getter<&MoviePlayBehaviour::inputClip>, lua::Setter<&MoviePlayBehaviour::inputClip>);
    r.EndClass();
}
