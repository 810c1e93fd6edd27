/*
 * Plays a movie through a video player that Awake adds beside the camera on the component's own
 * object. Playback calls reach that player through one checked accessor, so a component without a
 * live player raises an error. The player's end event and Skip lead to the same coroutine, which
 * waits for the end of the frame before it stops, destroys and reports. The pending flag joins the
 * two sides: it is set when an ending starts and cleared just before the callback.
 */
#include "presentation/MoviePlayBehaviour.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"

namespace {
// Gives an empty name when the object is gone, so the error messages can still be built.
std::string NameOf(const engine::Component& c) {
    auto go = c.gameObject();
    return go ? go->GetName() : std::string();
}
}  // namespace

void MoviePlayBehaviour::Awake() {
    auto go = gameObject();
    cam = go ? go->GetComponent<engine::Camera>() : nullptr;
    if (!cam) throw std::runtime_error("MoviePlayBehaviour on '" + NameOf(*this) + "' has no camera on its object");
    videoPlayer = go->AddComponent<engine::VideoPlayer>();
    videoPlayer->aspectRatio = aspe;
    videoPlayer->targetCameraAlpha = 1;
    videoPlayer->SetFrame(0);
    videoPlayer->isLooping = false;
    // The handler is stored in the player, which this component owns, so a strong pointer here
    // would form a cycle that keeps both alive.
    std::weak_ptr<MoviePlayBehaviour> weak = std::static_pointer_cast<MoviePlayBehaviour>(shared_from_this());
    videoPlayer->loopPointReached = engine::VideoPlayer::EventHandler::Combine(
        videoPlayer->loopPointReached, engine::VideoPlayer::EventHandler::FromFunction([weak](std::shared_ptr<engine::VideoPlayer>) {
            if (auto self = weak.lock(); engine::IsAlive(self)) self->StartEndRoutine();
        }));
}

engine::VideoPlayer& MoviePlayBehaviour::Player() const {
    if (!engine::IsAlive(videoPlayer))
        throw std::runtime_error("MoviePlayBehaviour on '" + NameOf(*this) + "' has no video player");
    return *videoPlayer;
}

void MoviePlayBehaviour::PlayByUrl(const std::string& fileName) {
    auto& p = Player();
    if (p.isPlaying()) p.Stop();
    p.SetUrl(engine::Application::streamingAssetsPath() + "/" + fileName);
    p.Play();
}

void MoviePlayBehaviour::Play() {
    auto& p = Player();
    if (p.isPlaying()) p.Stop();
    if (!inputClip) {
        engine::Debug::LogError("Movie loaded failure!");
        return;
    }
    p.SetClip(inputClip);
    p.Play();
}

void MoviePlayBehaviour::Skip() {
    // Called for its check alone: without a live player the skip throws before any routine starts.
    Player();
    StartEndRoutine();
}

void MoviePlayBehaviour::Loop() { Player().isLooping = true; }

void MoviePlayBehaviour::StopAndDestroy() {
    Player().Stop();
    engine::Object::Destroy(gameObject());
}

void MoviePlayBehaviour::Stop() { Player().Stop(); }

void MoviePlayBehaviour::StartEndRoutine() {
    // One ending of a movie that does not loop ends it once, however many ends or skips
    // arrive before the frame's end.
    if (m_endPending) return;
    // A looping movie leaves the flag clear, so the end of each pass can start its own routine.
    if (!Player().isLooping) m_endPending = true;
    StartCoroutine(EndRoutine());
}

engine::Coroutine MoviePlayBehaviour::EndRoutine() {
    co_yield engine::Yield::EndOfFrame();
    // Looping is read again after the wait, so a Loop call made in the meantime keeps the movie
    // and its object.
    if (engine::IsAlive(videoPlayer) && !videoPlayer->isLooping) {
        videoPlayer->Stop();
        engine::Object::Destroy(gameObject());
    }
    // Cleared before the callback, so a skip made from inside it can start a new ending.
    m_endPending = false;
    if (endMovieCallback) endMovieCallback->Invoke();
}

namespace {
[[maybe_unused]] const bool kRegistered = [] {
    engine::ComponentRegistry::Register<MoviePlayBehaviour>("MoviePlayBehaviour")
        .Field("aspe", &MoviePlayBehaviour::aspe)
        .Field("inputClip", &MoviePlayBehaviour::inputClip);
    return true;
}();
}  // namespace
