#pragma once
// The application's root component: the start-up sequence when it wakes, the border report
// when it starts, and the restart of the script runtime after a content update.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace Orv {

// The two-step restart routine: the first step asks to be resumed at the end of the frame, the
// second unloads the bundles, reloads the bundle manifest and starts a new script host.
// Steps: 0 not begun, 1 waiting for the end of the frame, -1 finished.
class SwitchLuaEngineRoutine : public engine::IEnumerator {
public:
    explicit SwitchLuaEngineRoutine(std::function<void()> onFinished = nullptr) : m_onFinished(std::move(onFinished)) {}
    bool MoveNext() override;
    engine::Yield Current() const override;
    // Not supported: throws.
    void Reset() override;
    int Step() const { return m_step; }

private:
    int m_step = 0;
    std::function<void()> m_onFinished;
};

class GameApplication : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "GameApplication"; }

    static std::shared_ptr<GameApplication> GetInstance() { return m_instance; }

    // Canvas name handed out by GetCanvasName; scripts may read and write it, null included.
    static std::optional<std::string> s_defaultCanvasName;

    virtual std::optional<std::string> GetCanvasName() { return s_defaultCanvasName; }
    // A new, not yet started restart routine; it has an effect only when run per frame.
    std::shared_ptr<engine::IEnumerator> SwitchLuaEngine();
    // Takes a callback and does nothing; the callback is never called.
    void ReloadManifest(const std::function<void()>& callback) {}

    bool IsRestartPending() const { return m_restartPending; }

    // Why the start-up itself (the root's wake, with the script host's start and Main, and the
    // root's start) ended early; empty while it has not failed. Routines and behaviour
    // callbacks that fail on their own are not the start-up.
    static const std::optional<std::string>& StartupFailure() { return s_startupFailure; }

protected:
    virtual void OnApplicationAwake() {}
    virtual void OnApplicationStart() {}

    void Awake() override;
    void Start() override;

private:
    void Wake();
    void Initialize();
    void OnPostUpdateFinish();

    static std::shared_ptr<GameApplication> m_instance;
    static std::optional<std::string> s_startupFailure;
    bool m_restartPending = false;
};

class KelGameApplication : public GameApplication {
public:
    std::string GetTypeName() const override { return "KelGameApplication"; }

    // Entry for host messages: posts the text to the main-thread context, which hands it to the
    // script global OnHostMessage in a later pass.
    void OnHostMessage(const std::string& text);
    // Takes nothing and does nothing.
    void InitResComplete() {}

protected:
    void OnApplicationAwake() override;
    void Awake() override;

private:
    std::function<void(const std::string&)> m_hostMessageCallback;
};

}  // namespace Orv
