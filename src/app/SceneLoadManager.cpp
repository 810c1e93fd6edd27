/*
 * Runs scene switches as one coroutine on a manager component. A request stops the routine held in
 * m_switch and starts LoadScene, which polls the engine's load operation once per frame and
 * reports through the two callbacks. Awake stores the component that Instance hands out.
 */
#include "SceneLoadManager.h"

#include <algorithm>

#include "app/Manager.h"
#include "engine/SceneManager.h"

std::shared_ptr<SceneLoadManager> SceneLoadManager::s_instance;

namespace {
constexpr float kProgressShare = 0.5f;
}

std::shared_ptr<SceneLoadManager> SceneLoadManager::Instance() {
    return Orv::ManagerInstance(s_instance, "SceneLoadManager");
}

void SceneLoadManager::Awake() { s_instance = std::static_pointer_cast<SceneLoadManager>(shared_from_this()); }

void SceneLoadManager::OnDestroy() {
    StopAllCoroutines();
    // Another component may have registered since, so only the registered one clears the pointer.
    if (s_instance.get() == this) s_instance = nullptr;
}

void SceneLoadManager::LoadAsyncScene(const std::string& strSceneName, std::shared_ptr<ProcessCallback> processCallback,
                                      std::shared_ptr<EndCallBack> endCallBack) {
    if (m_switch) StopCoroutine(m_switch);
    m_switch = StartCoroutine(LoadScene(strSceneName, std::move(processCallback), std::move(endCallBack)));
}

// The name and callbacks are taken by value because the coroutine outlives the call that started
// it.
engine::Coroutine SceneLoadManager::LoadScene(std::string strSceneName, std::shared_ptr<ProcessCallback> processCallback,
                                              std::shared_ptr<EndCallBack> endCallBack) {
    engine::Yield endOfFrame = engine::Yield::EndOfFrame();
    if (engine::SceneManager::GetActiveScene().name == strSceneName) {
        engine::InvokeIfSet(endCallBack);
        co_yield endOfFrame;
        co_return;
    }
    auto operation = engine::SceneManager::LoadSceneAsync(strSceneName);
    if (!operation) co_return;  // the engine has logged why
    while (!operation->isDone()) {
        // Engine progress 0.8 is reported as 0.4.
        const float progress = std::clamp(operation->progress(), 0.0f, 1.0f) * kProgressShare;
        engine::InvokeIfSet(processCallback, progress);
        co_yield endOfFrame;
    }
    engine::InvokeIfSet(processCallback, kProgressShare);
    co_yield endOfFrame;
    engine::InvokeIfSet(endCallBack);
    operation = nullptr;
    co_yield endOfFrame;
}
