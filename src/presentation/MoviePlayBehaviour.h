#pragma once
// Plays a full-screen movie on the camera of its own object: a video clip handed to it
// (inputClip) or a movie file of the installed package by name. The end of the movie (or a
// skip) runs the end routine: at the end of that frame a movie that does not loop stops and the
// object is destroyed, then endMovieCallback fires. While that routine is pending for a movie
// that does not loop, a further end or skip starts nothing, so the callback fires once per
// ending; a looping movie fires it at every pass and keeps playing.
#include <memory>

#include "engine/Component.h"
#include "engine/video/VideoPlayer.h"
#include "scripting/PlatformCallbackTypes.h"

namespace engine {
class Camera;
class VideoClip;
}  // namespace engine

class MoviePlayBehaviour : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "MoviePlayBehaviour"; }

    // The camera on this object and the player added to it, taken when it wakes (null when
    // the object has no camera).
    std::shared_ptr<engine::Camera> cam;
    std::shared_ptr<engine::VideoPlayer> videoPlayer;
    std::shared_ptr<Std::Action0> endMovieCallback;
    // Applied to the player when the component wakes.
    engine::VideoAspectRatio aspe = engine::VideoAspectRatio::FitHorizontally;
    std::shared_ptr<engine::VideoClip> inputClip;

    // The player raise (std::runtime_error) when the wake found no camera.
    void PlayByUrl(const std::string& fileName);
    void Play();
    void Skip();
    void Loop();
    void StopAndDestroy();
    void Stop();

    // For checks: an end routine of a movie that does not loop is waiting for the frame end.
    bool endPending() const { return m_endPending; }

protected:
    void Awake() override;

private:
    engine::VideoPlayer& Player() const;
    void StartEndRoutine();
    engine::Coroutine EndRoutine();

    bool m_endPending = false;
};
