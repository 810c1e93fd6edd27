/*
 * Drives the engine's frame loop over the global world, clock and scene list. Boot must come
 * first, since Step returns at once unless the player is running. Each Step advances the clock,
 * then runs the phases in a fixed order with destroy flushes between them, and a requested quit is
 * carried out only after the frame is complete. Render hooks are kept outside the player object,
 * so they outlast it.
 */
#include "Player.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Animator.h"
#include "Application.h"
#include "Camera.h"
#include "Debug.h"
#include "GUI.h"
#include "Input.h"
#include "MainThreadContext.h"
#include "SceneManager.h"
#include "ThreadPool.h"
#include "TimeClock.h"
#include "physics/MouseEvents.h"
#include "World.h"
#include "video/VideoPlayer.h"

namespace engine {

namespace {
Player* g_current = nullptr;
std::vector<std::pair<int64_t, std::function<void()>>> g_renderHooks;
int64_t g_nextRenderToken = 1;
}  // namespace

Player::Player() {
    g_current = this;
    MainThreadContext::BindCurrentThread();
    Input::Reset();
    GUI::Reset();
}

Player::~Player() {
    if (m_running) QuitNow();
    ThreadPool::Shutdown();
    // A newer player may have taken over as the current one; it must stay registered.
    if (g_current == this) g_current = nullptr;
}

Player* Player::Current() { return g_current; }

void Player::Boot(std::function<void()> firstScene) {
    // The flag is not cleared on quitting, so a player boots only once.
    if (m_booted) return;
    m_booted = true;
    m_running = true;
    Application::SetPlaying(true);
    if (SceneManager::sceneCountInBuildSettings() == 0) SceneManager::AddScene("Main", std::move(firstScene));
    SceneManager::BuildFirstScene();
    for (auto& hook : Application::TakeAfterFirstSceneHooks()) World::Guarded(hook);
    // Objects destroyed by the hooks are gone before the loaded notice goes out.
    World::Get().FlushDestroys();
    SceneManager::RaiseFirstSceneLoaded();
    World::Get().FlushDestroys();
}

void Player::Step(float dt) {
    if (!m_running) return;
    if (dt < 0) dt = 0;
    World& w = World::Get();
    Time::Clock& c = Time::clock();
    c.realtime += dt;
    // A capture rate of 50 makes every frame 0.02 s long whatever was passed in; realtime has
    // already advanced by the passed value.
    if (c.captureFramerate > 0) dt = 1.0f / static_cast<float>(c.captureFramerate);
    c.unscaledDeltaTime = dt;
    c.deltaTime = dt * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += dt;

    w.FlushDestroys();  // destroys asked between frames
    Input::BeginFrame();
    w.FlushDestroys();
    w.RunStarts();

    // The clamp limits how many fixed steps one long frame can cause. With a fixed step of 0.02
    // and an empty accumulator, a 0.05 frame at time scale 1 runs two steps and carries 0.01 over.
    c.fixedAccumulator += std::min(dt, c.maximumDeltaTime) * c.timeScale;
    while (c.fixedAccumulator >= c.fixedDeltaTime) {
        c.fixedAccumulator -= c.fixedDeltaTime;
        c.fixedTime += c.fixedDeltaTime;
        c.inFixed = true;
        w.RunFixedStep();
        c.inFixed = false;
    }

    w.RunStarts();
    World::Guarded([] { MouseEvents::FrameStep(); });
    w.FlushDestroys();
    w.RunUpdate();
    // Animators follow what the behaviours' Update asked of them in the same frame.
    Animator::StepAll(c.deltaTime);
    // Movies run on the unscaled clock.
    VideoPlayer::StepAll(dt);
    w.FlushDestroys();

    w.RunLateUpdate();
    ++c.frameCount;
    w.FlushDestroys();

    // Iterating a copy lets a hook add or remove hooks; the change shows from the next frame.
    auto hooks = g_renderHooks;
    for (auto& h : hooks) World::Guarded(h.second);
    w.FlushDestroys();
    Camera::RenderAll();
    w.FlushDestroys();
    GUI::RunPass();  // the immediate-mode GUI draws over what was rendered
    w.FlushDestroys();

    w.RunEndOfFrame();
    SceneManager::ProcessPendingLoads();

    if (Application::isQuitRequested()) QuitNow();
}

void Player::StepFrames(int n, float dt) {
    for (int i = 0; i < n && m_running; ++i) Step(dt);
}

void Player::QuitNow() {
    World& w = World::Get();
    w.SendQuit();
    Application::RaiseQuitting();
    w.DestroyAll(false);
    w.FlushDestroys();
    // Cleared only after the quit notices and destroys, so code run by them still sees a running
    // player. It also ends StepFrames and keeps the destructor from quitting again.
    m_running = false;
    Application::SetPlaying(false);
}

void Player::SetPaused(bool paused) { World::Get().SendPause(paused); }
void Player::SetFocused(bool focused) { World::Get().SendFocus(focused); }

int64_t Player::AddRenderHook(std::function<void()> hook) {
    int64_t t = g_nextRenderToken++;
    g_renderHooks.emplace_back(t, std::move(hook));
    return t;
}

void Player::RemoveRenderHook(int64_t token) {
    g_renderHooks.erase(std::remove_if(g_renderHooks.begin(), g_renderHooks.end(), [&](auto& h) { return h.first == token; }),
                        g_renderHooks.end());
}

}  // namespace engine
