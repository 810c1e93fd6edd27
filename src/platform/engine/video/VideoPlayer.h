#pragma once
// The video player: plays a video clip or a movie file named by a url on the unscaled game
// clock. Nothing is decoded or drawn headless: a movie is its description (length, size,
// frame rate), and the player's time, frame and events follow the clock as a real playback
// would. Main thread only.
//
// A url names a local file: "<package>!/<entry>" an entry of the installed package (the form
// of Application::streamingAssetsPath()), anything else a path. The file holds a video
// description in the ".video.json" form: {"length": 3, "width": 64, "height": 32,
// "frameRate": 30}. A url that does not read or describe a movie is one error line and an
// errorReceived event; nothing plays.
//
// At the movie's end (time reaching its length) loopPointReached fires: a looping player wraps
// to the start and plays on, any other stops.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "../Component.h"
#include "../Delegate.h"

namespace engine {

class Camera;
class VideoClip;

enum class VideoAspectRatio { NoScaling = 0, FitVertically = 1, FitHorizontally = 2, FitInside = 3, FitOutside = 4, Stretch = 5 };
enum class VideoSource { VideoClip = 0, Url = 1 };
enum class VideoRenderMode { CameraFarPlane = 0, CameraNearPlane = 1, RenderTexture = 2, MaterialOverride = 3, APIOnly = 4 };
enum class VideoAudioOutputMode { None = 0, AudioSource = 1, Direct = 2, APIOnly = 3 };

class VideoPlayer : public Behaviour {
public:
    ORV_CALLBACK_TYPE(EventHandler, "Engine.Video.VideoPlayer.EventHandler", void(std::shared_ptr<VideoPlayer> source));
    ORV_CALLBACK_TYPE(ErrorEventHandler, "Engine.Video.VideoPlayer.ErrorEventHandler",
                      void(std::shared_ptr<VideoPlayer> source, std::optional<std::string> message));
    ORV_CALLBACK_TYPE(TimeEventHandler, "Engine.Video.VideoPlayer.TimeEventHandler",
                      void(std::shared_ptr<VideoPlayer> source, double seconds));
    ORV_CALLBACK_TYPE(FrameReadyEventHandler, "Engine.Video.VideoPlayer.FrameReadyEventHandler",
                      void(std::shared_ptr<VideoPlayer> source, int64_t frameIdx));

    std::string GetTypeName() const override { return "VideoPlayer"; }

    VideoAspectRatio aspectRatio = VideoAspectRatio::FitHorizontally;
    float targetCameraAlpha = 1;
    // Added to a camera's object, the player draws on that camera's far plane.
    VideoRenderMode renderMode = VideoRenderMode::CameraFarPlane;
    std::shared_ptr<Camera> targetCamera;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    bool playOnAwake = true;
    bool isLooping = false;
    // frameReady goes out for each new frame only while this is set.
    bool sendFrameReadyEvents = false;

    VideoSource source() const { return m_source; }
    const std::shared_ptr<VideoClip>& clip() const { return m_clip; }
    // Setting a clip (or a url) makes it the source; the movie playing stops.
    void SetClip(std::shared_ptr<VideoClip> clip);
    const std::string& url() const { return m_url; }
    void SetUrl(const std::string& url);

    // Starts (or resumes) the source from its current time. A source that does not load: one
    // error line, errorReceived, nothing plays.
    void Play();
    void Pause();
    // Stops and rewinds to the start.
    void Stop();
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }
    bool isPrepared() const { return m_prepared; }

    // Seconds from the movie's start, on the unscaled clock.
    double time() const { return m_time; }
    void SetTime(double seconds);
    // The frame shown: time x frame rate, whole; -1 before anything is prepared.
    int64_t frame() const;
    void SetFrame(int64_t frame);
    uint64_t frameCount() const;
    double length() const;
    double frameRate() const;

    // Events: callbacks that subscribers combine into (null: none). `started` goes out each
    // time playback begins, a resume after Pause included. One that throws is logged
    // the engine's way and playback goes on.
    std::shared_ptr<EventHandler> prepareCompleted;
    std::shared_ptr<EventHandler> started;
    std::shared_ptr<EventHandler> loopPointReached;
    std::shared_ptr<ErrorEventHandler> errorReceived;
    std::shared_ptr<FrameReadyEventHandler> frameReady;
    // Never raised headless: the clock cannot drift from itself.
    std::shared_ptr<TimeEventHandler> clockResyncOccurred;

    // Advances every playing player by the unscaled frame time; the frame driver calls it once
    // a frame, after Update.
    static void StepAll(float unscaledDt);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool Prepare();
    void Step(double dt);
    void Fail(const std::string& message);
    std::shared_ptr<VideoPlayer> Self();

    VideoSource m_source = VideoSource::VideoClip;
    std::shared_ptr<VideoClip> m_clip;
    std::string m_url;
    // The movie in force: the clip, or the description read from the url.
    std::shared_ptr<VideoClip> m_movie;
    bool m_prepared = false;
    bool m_playing = false;
    bool m_paused = false;
    double m_time = 0;
    int64_t m_lastFrame = -1;
};

}  // namespace engine
