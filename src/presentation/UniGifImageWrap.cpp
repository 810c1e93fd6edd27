// The animated GIF image and its aspect fitter as scripts see them (global table).
#include "gif/GifAspectFitter.h"
#include "lua/Bind.h"
#include "presentation/UniGifImage.h"
#include "scripting/Wraps.h"

namespace {

// Passes the optional itself, so an absent path stays distinct from an empty one, unlike in the
// component's template property, which folds both into "".
std::optional<std::string> GetBundlePath(const UniGifImage& g) { return g.m_loadOnStartBundlePath; }
void SetBundlePath(UniGifImage& g, std::optional<std::string> path) { g.m_loadOnStartBundlePath = std::move(path); }

}  // namespace

void UniGifImageWrap::Register(lua::Registrar& r) {
    r.BeginClass<UniGifImage, engine::Behaviour>("UniGifImage");
    r.RegFunction("SetGifFromAssetbundle", lua::Method<&UniGifImage::SetGifFromAssetbundle>);
    r.RegFunction("SetGifFromUrl", lua::Method<&UniGifImage::SetGifFromUrl>);
    // The two Coroutine variants return the routine to the script, which has to run it. The two
    // calls above start it on the component themselves.
    r.RegFunction("SetGifFromAssetbundleCoroutine", lua::Method<&UniGifImage::SetGifFromAssetbundleCoroutine>);
    r.RegFunction("SetGifFromUrlCoroutine", lua::Method<&UniGifImage::SetGifFromUrlCoroutine>);
    r.RegFunction("Clear", lua::Method<&UniGifImage::Clear>);
    r.RegFunction("Play", lua::Method<&UniGifImage::Play>);
    r.RegFunction("Stop", lua::Method<&UniGifImage::Stop>);
    r.RegFunction("Pause", lua::Method<&UniGifImage::Pause>);
    r.RegFunction("Resume", lua::Method<&UniGifImage::Resume>);
    r.RegVar("m_loadOnStartBundlePath", lua::Getter<&GetBundlePath>, lua::Setter<&SetBundlePath>);
    // Without setters, the load results and the state change only through the component's own
    // methods, such as Play and Stop.
    r.RegVar("nowState", lua::Getter<&UniGifImage::nowState>, nullptr);
    r.RegVar("loopCount", lua::Getter<&UniGifImage::loopCount>, nullptr);
    r.RegVar("width", lua::Getter<&UniGifImage::width>, nullptr);
    r.RegVar("height", lua::Getter<&UniGifImage::height>, nullptr);
    r.EndClass();
}

void GifAspectFitterWrap::Register(lua::Registrar& r) {
    // Registers the type with its base but no members of its own, so scripts can handle a fitter
    // as a Behaviour.
    r.BeginClass<gif::GifAspectFitter, engine::Behaviour>("GifAspectFitter");
    r.EndClass();
}
