/*
 * Starts the game once per process and rebuilds its script runtime after an update. Waking
 * prepares the update manager, the assets and the script host in that order. The update manager
 * later calls OnPostUpdateFinish, which drops the old host and runs a coroutine that starts a new
 * one at the end of the frame. A pending flag joins the two halves: the handler sets it, and it is
 * cleared when the routine finishes or did not get to run. The derived class adds device settings
 * and passes host messages on to scripts.
 */
#include "GameApplication.h"

#include <stdexcept>

#include "LuaEngine.h"
#include "Runloop.h"
#include "assets/AssetsUtils.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThreadContext.h"
#include "engine/Screen.h"
#include "engine/ThreadPool.h"
#include "files/FileUtils.h"
#include "native/BorderManager.h"
#include "native/FilterWord.h"
#include "native/Lang.h"
#include "native/NativeBridge.h"
#include "update/UpdateManager.h"

namespace Orv {

std::shared_ptr<GameApplication> GameApplication::m_instance;
std::optional<std::string> GameApplication::s_defaultCanvasName = "midPriority";

// ---- restart routine ------------------------------------------------------------------

bool SwitchLuaEngineRoutine::MoveNext() {
    if (m_step == 0) {
        m_step = 1;
        return true;
    }
    if (m_step != 1) return false;
    // Marked finished before the work, so a step that throws is not run again by a later MoveNext.
    m_step = -1;
    // The destructor runs on return and on an exception alike, so a failed reload still calls the
    // callback and lets its owner clear the pending flag.
    struct Finish {
        std::function<void()>& cb;
        ~Finish() {
            if (cb) cb();
        }
    } finish{m_onFinished};
    AssetsUtils::UnloadAll();
    AssetsUtils::InitManifest();
    LuaEngine::Instance()->Init();
    return false;
}

engine::Yield SwitchLuaEngineRoutine::Current() const {
    return m_step == 1 ? engine::Yield::EndOfFrame() : engine::Yield{};
}

void SwitchLuaEngineRoutine::Reset() { throw std::logic_error("Specified method is not supported."); }

// ---- root -----------------------------------------------------------------------------

namespace {
// Runs one step of the start-up; a failure is recorded as the start-up's and goes on to end
// the step, as before.
template <class F>
void StartupStep(std::optional<std::string>& failure, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        // The first failure is kept: if Start fails after a failed wake, the wake's message stays.
        if (!failure) failure = e.what();
        throw;
    }
}
}  // namespace

std::optional<std::string> GameApplication::s_startupFailure;

void GameApplication::Awake() {
    static bool s_woken = false;  // the start-up sequence runs once per process
    if (s_woken) return;
    // Set before the work, so a start-up that throws is not tried again by another wake.
    s_woken = true;
    StartupStep(s_startupFailure, [this] { Wake(); });
}

void GameApplication::Wake() {
    m_instance = std::static_pointer_cast<GameApplication>(shared_from_this());
    // The derived class applies its settings here, before the update manager, the assets or the
    // script host start.
    OnApplicationAwake();
    UpdateManager::Instance()->Init();
    // The callback holds a weak reference, so it does not itself keep the component alive and does
    // nothing once the component is gone.
    std::weak_ptr<GameApplication> self = m_instance;
    UpdateManager::Instance()->OnPostUpdateFinishCallback = UpdateManager::OnPostUpdateFinish::FromFunction([self] {
        if (auto app = self.lock()) app->OnPostUpdateFinish();
    });
    AssetsUtils::Instance()->Init(nullptr);
    Initialize();
}

void GameApplication::Initialize() {
    // The run loop exists before any script runs, so work a script starts can always queue.
    Runloop::Instance();
    LuaEngine::Instance()->Init();
    NativeBridge::Init();
    Runloop::Instance();
    FilterWord::CreateInstance();
}

void GameApplication::Start() {
    StartupStep(s_startupFailure, [this] {
        OnApplicationStart();
        BorderManager::Init();
        engine::DontDestroyOnLoad(gameObject());
    });
}

std::shared_ptr<engine::IEnumerator> GameApplication::SwitchLuaEngine() {
    // Made without a callback, so running this routine leaves m_restartPending alone.
    return std::make_shared<SwitchLuaEngineRoutine>();
}

void GameApplication::OnPostUpdateFinish() {
    if (m_restartPending) {
        engine::Debug::LogWarning("GameApplication: a restart is already pending; this request is ignored");
        return;
    }
    m_restartPending = true;
    bool routineRunning = false;
    try {
        // This empties the host instance, so the routine's Instance() call makes a new host; the
        // old one would refuse a second Init while its runtime is open.
        LuaEngine::PurgeInstance();
        FileUtils::Instance()->PurgeCachedEntries();
        Lang::Unload();
        std::weak_ptr<GameApplication> self = std::static_pointer_cast<GameApplication>(shared_from_this());
        auto routine = std::make_shared<SwitchLuaEngineRoutine>([self] {
            if (auto app = self.lock()) app->m_restartPending = false;
        });
        // A routine waiting for the end of the frame counts as running and clears the flag itself
        // later.
        routineRunning = StartCoroutine(routine)->IsRunning();
        FilterWord::CreateInstance()->Init();
    } catch (...) {
        // The handler ends at the failing step; without a running routine nothing would clear
        // the pending flag, so the next request may try again.
        if (!routineRunning) m_restartPending = false;
        throw;
    }
    if (!routineRunning) m_restartPending = false;
}

// ---- product --------------------------------------------------------------------------

void KelGameApplication::Awake() {
    // Registered before the base wake, so messages have a handler even if the start-up throws. An
    // argument that is neither a string nor a C string is delivered as empty text.
    RegisterMessage("OnHostMessage", [this](const std::any& arg) {
        if (const auto* s = std::any_cast<std::string>(&arg)) OnHostMessage(*s);
        else if (const auto* c = std::any_cast<const char*>(&arg)) OnHostMessage(*c);
        else OnHostMessage(std::string());
    });
    GameApplication::Awake();
}

void KelGameApplication::OnApplicationAwake() {
    auto& settings = engine::Application::settings();
    settings.httpConnectionLimit = 512;
    settings.zipEntryCodePage = 65001;
    engine::Application::SetRunInBackground(true);
    engine::Application::SetTargetFrameRate(60);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    engine::Screen::autorotateToLandscapeLeft = false;
    engine::Screen::autorotateToLandscapeRight = false;
    engine::Screen::autorotateToPortrait = false;
    engine::Screen::autorotateToPortraitUpsideDown = false;
    settings.maxWorkerThreads = 5;
    settings.maxIoThreads = 5;
    engine::ThreadPool::SetMaxThreads(5, 5);
}

void KelGameApplication::OnHostMessage(const std::string& text) {
    if (!m_hostMessageCallback) {
        m_hostMessageCallback = [](const std::string& message) {
            // The host is looked up for each message, so texts sent after a restart reach the new
            // one. CallFunction drops the text when no runtime is open or the global is missing.
            LuaEngine::Instance()->CallFunction("OnHostMessage", {std::any(message)});
        };
    }
    // The posted work owns copies of the callback and the text, so it does not touch this
    // component when it runs later.
    auto callback = m_hostMessageCallback;
    engine::MainThreadContext::Post([callback, text] { callback(text); });
}

}  // namespace Orv
