/*
 * Runs the playback clock of movies and raises their events. Setting a clip or url only stores the
 * source; Prepare turns it into m_movie, from which length, rate and frame are read. Play prepares
 * when needed, and StepAll then moves every enabled, playing player on by the time passed.
 * Disabling or destroying a player stops it.
 */
#include "VideoPlayer.h"

#include <cmath>

#include "../Camera.h"
#include "../Debug.h"
#include "../EnabledList.h"
#include "../GameObject.h"
#include "../World.h"
#include "../assets/AssetReaders.h"
#include "../assets/ComponentRegistry.h"
#include "../assets/DataAssets.h"

namespace engine {

namespace {
EnabledList<VideoPlayer>& Enabled() {
    static EnabledList<VideoPlayer> players;
    return players;
}

// A movie description is a few numbers; anything larger is not one.
constexpr uint64_t kMaxDescriptionBytes = 1u << 20;

// A null event has no listeners and is skipped.
template <class D, class... A>
void Raise(const std::shared_ptr<D>& d, const A&... args) {
    if (d) World::Guarded([&] { d->Invoke(args...); });
}
}  // namespace

// Needs the player to be owned by a shared_ptr already.
std::shared_ptr<VideoPlayer> VideoPlayer::Self() { return std::static_pointer_cast<VideoPlayer>(shared_from_this()); }

// Stops and drops the old movie, so the length reads 0 until the next Prepare.
void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
    Stop();
    m_clip = std::move(clip);
    m_source = VideoSource::VideoClip;
    m_prepared = false;
    m_movie = nullptr;
}

// The old clip stays in m_clip, but m_source now decides and it is not used.
void VideoPlayer::SetUrl(const std::string& url) {
    Stop();
    m_url = url;
    m_source = VideoSource::Url;
    m_prepared = false;
    m_movie = nullptr;
}

void VideoPlayer::Fail(const std::string& message) {
    // Logged first, so a failure shows even when nobody listens.
    Debug::LogError(message);
    Raise(errorReceived, Self(), std::optional<std::string>(message));
}

bool VideoPlayer::Prepare() {
    if (m_prepared) return true;
    if (m_source == VideoSource::VideoClip) {
        if (!IsAlive(m_clip)) {
            Fail("VideoPlayer on '" + (gameObject() ? gameObject()->GetName() : std::string()) + "': no video clip to play");
            return false;
        }
        m_movie = m_clip;
    } else {
        std::vector<uint8_t> bytes;
        std::string error;
        if (m_url.empty() || !ReadLocalFile(m_url, kMaxDescriptionBytes, bytes, error)) {
            Fail("VideoPlayer cannot open the movie '" + m_url + "': " + (m_url.empty() ? std::string("no url") : error));
            return false;
        }
        m_movie = ReadVideoDescription(bytes, error);
        if (!m_movie) {
            Fail("VideoPlayer cannot play the movie '" + m_url + "': " + error);
            return false;
        }
    }
    // Set before the event, so a listener calling Play from prepareCompleted passes straight
    // through Prepare. A failure above leaves it false and the next Play tries again.
    m_prepared = true;
    m_lastFrame = -1;
    Raise(prepareCompleted, Self());
    return true;
}

void VideoPlayer::Play() {
    if (IsDestroyed() || !Prepare()) return;
    // Read after Prepare, whose listener may have started playback; started is then not raised a
    // second time.
    const bool wasPlaying = m_playing;
    m_playing = true;
    m_paused = false;
    if (!wasPlaying) Raise(started, Self());
}

// The time is kept, so Play goes on from here and raises started again.
void VideoPlayer::Pause() {
    if (!m_playing) return;
    m_playing = false;
    m_paused = true;
}

// The prepared movie is kept, so Play can restart from 0 without preparing.
void VideoPlayer::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
    m_lastFrame = -1;
}

void VideoPlayer::SetTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const double len = length();
    // With a length of 10, asking for 12 gives 10; with no movie the result is 0.
    m_time = len > 0 ? std::min(seconds, len) : 0;
}

double VideoPlayer::length() const { return m_movie ? m_movie->length() : 0; }
double VideoPlayer::frameRate() const { return m_movie ? m_movie->frameRate() : 0; }
uint64_t VideoPlayer::frameCount() const { return m_movie ? static_cast<uint64_t>(std::max<int64_t>(0, m_movie->frameCount())) : 0; }

int64_t VideoPlayer::frame() const {
    if (!m_movie) return -1;
    // At 30 frames a second, 1.5 s is frame 45. At the very end of a 300-frame movie the product
    // is 300, so it is held to 299.
    const int64_t f = static_cast<int64_t>(std::floor(m_time * m_movie->frameRate()));
    const int64_t count = static_cast<int64_t>(frameCount());
    return count > 0 ? std::min(f, count - 1) : 0;
}

void VideoPlayer::SetFrame(int64_t frame) {
    const double rate = frameRate();
    SetTime(rate > 0 && frame > 0 ? static_cast<double>(frame) / rate : 0);
}

void VideoPlayer::Step(double dt) {
    if (!m_playing || !m_movie) return;
    m_time += dt;
    const double len = m_movie->length();
    if (m_time >= len) {
        if (isLooping && len > 0) {
            // Keeps the overshoot: with a length of 10, a time of 10.2 becomes 0.2. A step across
            // several loops still raises loopPointReached once.
            m_time = std::fmod(m_time, len);
        } else {
            // Held at the end while the events run, so listeners read the last frame; the rewind
            // comes after them.
            m_time = len;
            m_playing = false;
        }
        if (sendFrameReadyEvents && frame() != m_lastFrame) Raise(frameReady, Self(), m_lastFrame = frame());
        Raise(loopPointReached, Self());
        if (!m_playing && !isLooping) {
            m_time = 0;  // a movie played out rewinds, as a stop does
            m_lastFrame = -1;
        }
        return;
    }
    if (sendFrameReadyEvents && frame() != m_lastFrame) Raise(frameReady, Self(), m_lastFrame = frame());
}

void VideoPlayer::StepAll(float unscaledDt) {
    // Written this way round so that NaN is turned away too.
    if (!(unscaledDt > 0)) return;
    for (const auto& p : Enabled().Live())
        if (p->isActiveAndEnabled()) p->Step(unscaledDt);
}

void VideoPlayer::Awake() {
    if (auto go = gameObject()) targetCamera = go->GetComponent<Camera>();
}

void VideoPlayer::Start() {
    // Without a source nothing is tried, so an empty player logs no error.
    if (playOnAwake && (m_source == VideoSource::Url ? !m_url.empty() : m_clip != nullptr)) Play();
}

void VideoPlayer::OnEnable() { Enabled().Add(Self()); }
void VideoPlayer::OnDisable() {
    Enabled().Remove(this);
    // A disabled player stops, as the engine's does.
    Stop();
}
void VideoPlayer::OnDestroy() { Stop(); }

namespace {
// Registers the type during static initialisation. Both clip and url go through setters that
// change the source, so the one applied last is played.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterEnumNames<VideoAspectRatio>({{"NoScaling", VideoAspectRatio::NoScaling},
                                         {"FitVertically", VideoAspectRatio::FitVertically},
                                         {"FitHorizontally", VideoAspectRatio::FitHorizontally},
                                         {"FitInside", VideoAspectRatio::FitInside},
                                         {"FitOutside", VideoAspectRatio::FitOutside},
                                         {"Stretch", VideoAspectRatio::Stretch}});
    ComponentRegistry::Register<VideoPlayer>("VideoPlayer")
        .Field("aspectRatio", &VideoPlayer::aspectRatio)
        .Field("targetCameraAlpha", &VideoPlayer::targetCameraAlpha)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Property<std::shared_ptr<VideoClip>>(
            "clip", [](const VideoPlayer& p) { return p.clip(); },
            [](VideoPlayer& p, const std::shared_ptr<VideoClip>& c) { p.SetClip(c); })
        .Property<std::string>(
            "url", [](const VideoPlayer& p) { return p.url(); }, [](VideoPlayer& p, const std::string& u) { p.SetUrl(u); });
    return true;
}();
}  // namespace

}  // namespace engine
