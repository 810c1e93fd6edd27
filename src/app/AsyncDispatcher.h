#pragma once
// Runs plain actions on the worker pool or on the main thread. Made by an engine start-up hook
// after the first scene has loaded; idle frames cost one flag read.
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Component.h"

namespace Orv {

class AsyncDispatcher : public engine::Behaviour {
public:
    using Action = std::function<void()>;

    std::string GetTypeName() const override { return "AsyncDispatcher"; }

    // Makes the component by the manager convention unless it already exists.
    static void Initialize();
    static void RunAsync(Action action);
    static void RunAsync(std::function<void(std::any)> action, std::any state);
    // Any thread: runs the action in the next frame's main-thread pass.
    static void RunOnMainThread(Action action);
    static std::shared_ptr<AsyncDispatcher> instance() { return _instance; }

protected:
    void Awake() override;
    void Update() override;

private:
    static std::shared_ptr<AsyncDispatcher> _instance;
    static std::atomic<bool> _queued;
    static std::mutex _lock;
    static std::vector<Action> _backlog;
    static std::vector<Action> _actions;
};

}  // namespace Orv
