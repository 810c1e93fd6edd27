/*
 * Loads a GIF, from a text asset or through a web request, and plays its frames on a raw image.
 * Both loads take the same path: BeginLoad claims the component, the bytes are fetched, Clear
 * drops the old frames, and Decode hands the new ones to OnDecoded. m_nowState gates everything: a
 * load is refused while another runs, Play needs Ready, and Update advances frames only in
 * Playing. The routines can outlive the component, so they check that it is alive before they
 * touch it again after fetching.
 */
#include "UniGifImage.h"

#include <utility>

#include "assets/AssetsUtils.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/web/WebRequest.h"
#include "gif/GifAspectFitter.h"

using engine::Debug;

namespace {

bool Empty(const std::optional<std::string>& s) { return !s || s->empty(); }

// The address of a url: as it is when it begins with "http", else below the streaming-assets
// folder (an absolute path unchanged).
std::string AddressOf(const std::string& url) {
    // Only the prefix is tested. front() needs a non-empty url, which BeginLoad has ensured by the
    // time UrlRoutine calls this. With the root "/data", "gifs/a.gif" becomes "/data/gifs/a.gif".
    if (url.rfind("http", 0) == 0 || url.front() == '/') return url;
    std::string root = engine::Application::streamingAssetsPath();
    if (!root.empty() && root.back() != '/') root += '/';
    return root + url;
}

// Ends the download however the routine ends, a stop included.
struct DownloadGuard {
    std::shared_ptr<engine::WebRequest> request;
    ~DownloadGuard() {
        // The request is null once UrlRoutine has released it, so a finished download is not
        // aborted a second time here.
        if (request) request->Abort();
    }
};

}  // namespace

// Runs the load on this component. The Coroutine variants below return the routine instead, for
// the caller to run.
void UniGifImage::SetGifFromAssetbundle(const std::optional<std::string>& bundle, bool autoPlay) {
    StartCoroutine(SetGifFromAssetbundleCoroutine(bundle, autoPlay));
}

void UniGifImage::SetGifFromUrl(const std::optional<std::string>& url, bool autoPlay) {
    StartCoroutine(SetGifFromUrlCoroutine(url, autoPlay));
}

std::shared_ptr<engine::IEnumerator> UniGifImage::SetGifFromAssetbundleCoroutine(const std::optional<std::string>& bundle,
                                                                                 bool autoPlay) {
    return std::make_shared<engine::Coroutine>(BundleRoutine(bundle, autoPlay));
}

std::shared_ptr<engine::IEnumerator> UniGifImage::SetGifFromUrlCoroutine(const std::optional<std::string>& url,
                                                                         bool autoPlay) {
    return std::make_shared<engine::Coroutine>(UrlRoutine(url, autoPlay));
}

// The name is taken by value because the routine's frame must own it: the caller's string may be
// gone when the routine resumes.
engine::Coroutine UniGifImage::BundleRoutine(std::optional<std::string> bundle, bool autoPlay) {
    // The routine may run on another behaviour: it holds the component weakly and ends once
    // the component is gone.
    std::weak_ptr<engine::Object> weak = weak_from_this();
    if (!BeginLoad(bundle, "bundle is nothing.")) co_return;
    auto asset = Orv::AssetsUtils::LoadTextAsset(*bundle);
    if (!engine::IsAlive(weak.lock())) co_return;
    if (!engine::IsAlive(asset)) {
        Debug::LogError("bundle resource is nothing.");
        m_nowState = State::None;
        co_return;
    }
    // Clear sets the state to None, so Loading has to be set again after it. Otherwise a second
    // load would pass BeginLoad during decoding and the loading spin in Update would stop.
    Clear();
    m_nowState = State::Loading;
    engine::Yield decode = engine::Yield::Routine(Decode(asset->bytes(), autoPlay));
    co_yield decode;
}

engine::Coroutine UniGifImage::UrlRoutine(std::optional<std::string> url, bool autoPlay) {
    std::weak_ptr<engine::Object> weak = weak_from_this();
    if (!BeginLoad(url, "URL is nothing.")) co_return;
    // The guard lives in the routine's frame, so the request is aborted even when the routine is
    // destroyed while it waits below.
    DownloadGuard download{engine::WebRequest::Get(AddressOf(*url))};
    download.request->SendWebRequest();
    {
        engine::Yield wait = engine::Yield::Operation(download.request);
        co_yield wait;
    }
    // Must come before the error branch, which writes m_nowState.
    if (!engine::IsAlive(weak.lock())) co_return;
    if (!download.request->error().empty()) {
        Debug::LogError("File load error.\n" + download.request->error());
        m_nowState = State::None;
        co_return;
    }
    Clear();
    m_nowState = State::Loading;
    // The bytes are moved to a local of the routine before the request is released, because
    // decoding goes on without it.
    std::vector<uint8_t> bytes = download.request->data();
    download.request->Abort();
    download.request.reset();
    engine::Yield decode = engine::Yield::Routine(Decode(std::move(bytes), autoPlay));
    co_yield decode;
}

// The state becomes Loading before anything is fetched, so a second load is refused during the
// download too. An empty name returns first and leaves the state alone, so a running playback goes
// on.
bool UniGifImage::BeginLoad(const std::optional<std::string>& what, const char* nothing) {
    if (Empty(what)) {
        Debug::LogError(nothing);
        return false;
    }
    if (m_nowState == State::Loading) {
        Debug::LogWarning("Already loading.");
        return false;
    }
    m_nowState = State::Loading;
    return true;
}

std::shared_ptr<engine::IEnumerator> UniGifImage::Decode(std::vector<uint8_t> bytes, bool autoPlay) {
    std::weak_ptr<engine::Object> weak = weak_from_this();
    // The callback holds the component weakly, since the decoder may finish after it is destroyed.
    auto done = [weak, autoPlay](std::optional<std::vector<gif::GifTexture>> frames, int loops, int w, int h) {
        auto self = std::static_pointer_cast<UniGifImage>(weak.lock());
        if (!engine::IsAlive(self)) {
            // Nobody is left to own the decoded textures, so they are destroyed here instead of
            // leaking.
            if (frames)
                for (auto& f : *frames) engine::Object::DestroyImmediate(f.texture2d);
            return;
        }
        self->OnDecoded(std::move(frames), loops, w, h, autoPlay);
    };
    return gif::GetTextureListCoroutine(std::move(bytes), std::move(done), m_filterMode, m_wrapMode, m_outputDebugLog);
}

void UniGifImage::OnDecoded(std::optional<std::vector<gif::GifTexture>> frames, int loops, int w, int h, bool autoPlay) {
    // No list means that decoding failed, and None lets a new load begin. A list that is present
    // but empty passes as Ready, and Play refuses it later.
    if (!frames) {
        Debug::LogError("Gif texture get error.");
        m_nowState = State::None;
        return;
    }
    m_gifTextureList = std::move(*frames);
    m_loopCount = loops;
    m_width = w;
    m_height = h;
    // Has to be set before Play is called below, which refuses any other state.
    m_nowState = State::Ready;
    if (engine::IsAlive(m_imgAspectCtrl)) m_imgAspectCtrl->FitTo(w, h);
    // Undoes the spin of Update by setting the identity, not the rotation the object had before
    // the load.
    if (m_rotateOnLoading) transform()->SetLocalRotation(engine::Quaternion{});
    if (autoPlay) Play();
}

// The component owns the frame textures, so they are destroyed explicitly; emptying the list alone
// would not do that.
void UniGifImage::Clear() {
    for (auto& f : m_gifTextureList)
        if (f.texture2d) engine::Object::DestroyImmediate(f.texture2d);
    m_gifTextureList.clear();
    m_gifTextureList.shrink_to_fit();
    m_nowState = State::None;
}

// The index must lie within the list; Play and Update check that it is not empty. m_delayTime is a
// point in time, not a length: a frame of 0.1 s shown at 10.0 is due to change at 10.1.
void UniGifImage::Show(int index) {
    m_rawImage->SetTexture(m_gifTextureList[static_cast<std::size_t>(index)].texture2d);
    m_delayTime = engine::Time::time() + m_gifTextureList[static_cast<std::size_t>(index)].delaySec;
}

void UniGifImage::Play() {
    if (m_nowState != State::Ready) {
        Debug::LogWarning("State is not READY.");
        return;
    }
    if (!engine::IsAlive(m_rawImage) || m_gifTextureList.empty()) {
        Debug::LogError("Raw Image or GIF Texture is nothing.");
        return;
    }
    // Playback starts over from the first frame with no loops counted, also after a Stop. Resume
    // is the way to go on from the current frame.
    m_nowState = State::Playing;
    m_gifTextureIndex = 0;
    m_nowLoopCount = 0;
    Show(0);
}

void UniGifImage::Pause() {
    if (m_nowState != State::Playing) {
        Debug::LogWarning("State is not Playing.");
        return;
    }
    m_nowState = State::Pause;
}

// The frame's deadline is not moved by a pause. If it passed meanwhile, the next Update goes
// straight to the following frame.
void UniGifImage::Resume() {
    if (m_nowState != State::Pause) {
        Debug::LogWarning("State is not Pause.");
        return;
    }
    m_nowState = State::Playing;
}

void UniGifImage::Stop() {
    if (m_nowState != State::Playing && m_nowState != State::Pause) {
        Debug::LogWarning("State is not Playing and Pause.");
        return;
    }
    // Back to Ready with the frames kept, so Play works again without a load. The current frame
    // stays on the image.
    m_nowState = State::Ready;
}

void UniGifImage::Start() {
    // An image already assigned wins; otherwise one is looked up through GetComponent.
    if (!engine::IsAlive(m_rawImage)) m_rawImage = GetComponent<engine::ui::RawImage>();
    if (m_loadOnStart) SetGifFromAssetbundle(m_loadOnStartBundlePath, true);
}

void UniGifImage::Update() {
    if (m_nowState == State::Playing) {
        if (!engine::IsAlive(m_rawImage) || m_gifTextureList.empty()) return;
        // At most one frame is advanced per Update, and Show counts the next delay from now.
        // Frames of 0.02 s with an Update every 0.05 s therefore play slower rather than being
        // skipped.
        if (engine::Time::time() < m_delayTime) return;
        ++m_gifTextureIndex;
        if (m_gifTextureIndex >= static_cast<int>(m_gifTextureList.size())) {
            m_gifTextureIndex = 0;
            // A loop count below 1 plays endlessly. With 2 loops of 3 frames the indices run 0, 1,
            // 2, 0, 1, 2, and the next wrap stops playback.
            if (m_loopCount >= 1) {
                ++m_nowLoopCount;
                if (m_nowLoopCount >= m_loopCount) {
                    Stop();
                    // Returning before Show leaves the last frame on the image instead of jumping
                    // back to the first.
                    return;
                }
            }
        }
        Show(m_gifTextureIndex);
    } else if (m_nowState == State::Loading && m_rotateOnLoading) {
        auto t = transform();
        // 30 degrees per second whatever the frame rate, a full turn in 12 seconds.
        t->SetLocalRotation(t->localRotation() * engine::Quaternion::Euler(0, 0, 30.0f * engine::Time::deltaTime()));
    }
}

void UniGifImage::OnDestroy() { Clear(); }

void UniGifImage::RegisterType() {
    // The initialiser of a local static runs on the first call only, so repeated calls register
    // nothing twice.
    static const bool registered = [] {
        gif::GifAspectFitter::RegisterType();
        engine::RegisterEnumNames<engine::FilterMode>(
            {{"Point", engine::FilterMode::Point}, {"Bilinear", engine::FilterMode::Bilinear}, {"Trilinear", engine::FilterMode::Trilinear}});
        engine::RegisterEnumNames<engine::TextureWrapMode>({{"Repeat", engine::TextureWrapMode::Repeat},
                                                            {"Clamp", engine::TextureWrapMode::Clamp},
                                                            {"Mirror", engine::TextureWrapMode::Mirror},
                                                            {"MirrorOnce", engine::TextureWrapMode::MirrorOnce}});
        // The bundle path is an optional, so it goes through a string property: an absent path
        // reads as "", and writing that back stores an empty string. Empty treats both alike, so
        // the load behaves the same.
        engine::ComponentRegistry::Register<UniGifImage>("UniGifImage")
            .Field("m_rawImage", &UniGifImage::m_rawImage)
            .Field("m_imgAspectCtrl", &UniGifImage::m_imgAspectCtrl)
            .Field("m_filterMode", &UniGifImage::m_filterMode)
            .Field("m_wrapMode", &UniGifImage::m_wrapMode)
            .Field("m_loadOnStart", &UniGifImage::m_loadOnStart)
            .Property<std::string>(
                "m_loadOnStartBundlePath", [](const UniGifImage& g) { return g.m_loadOnStartBundlePath.value_or(""); },
                [](UniGifImage& g, const std::string& v) { g.m_loadOnStartBundlePath = v; })
            .Field("m_rotateOnLoading", &UniGifImage::m_rotateOnLoading)
            .Field("m_outputDebugLog", &UniGifImage::m_outputDebugLog);
        return true;
    }();
    (void)registered;
}
