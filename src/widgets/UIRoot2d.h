#pragma once
// The persistent UI root of the first scene: five ordered layers, the UI camera, the event
// system, a black cover and a debug console, three script timers and the screen capture. It
// registers itself when it wakes and survives scene loads, with its camera and event system.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "scripting/PlatformCallbackTypes.h"

namespace engine {
class Camera;
class EventSystem;
}  // namespace engine

namespace Orv {

class CameraSize;

class UIRoot2d : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIRoot2d"; }

    // The registered UI root; when it is absent or destroyed, the first UI root of the loaded
    // scene objects becomes the registered one. Null when there is none.
    static std::shared_ptr<UIRoot2d> GetInstance();
    static std::shared_ptr<UIRoot2d> Instance() { return GetInstance(); }
    // The reference resolution of the canvas scaler on the root's object ((0, 0) without one).
    engine::Vector2 ReferenceResolution() const;

    void SetBlack(bool on);
    // Sets both border flags of the CameraSize on this object and sizes again.
    void EnableCameraBlackEdge(bool left, bool top);
    void SetFieldOfView(float degrees);
    // Shows or hides the border images there are, without sizing again.
    void DisplayBlackImage(bool left, bool top);
    // The timers, routines of this component: the callback runs after the wait (on the main
    // thread); nil ends the wait without a call.
    void WaitForSecondCallBack(float seconds, Std::Action0::Ptr callback);
    void WaitForEndFrameCallBack(int32_t n, Std::Action0::Ptr callback);
    void WaitForFixedUpdateCallBack(int32_t n, Std::Action0::Ptr callback);
    // The debug console is shown exactly when mark is "1".
    void SetDebugMode(const std::optional<std::string>& mark);
    // Writes the screen as a PNG under the writable folder, then calls back; a file that cannot
    // be deleted or written is an error in the log and no call.
    void CaptureScreen(const std::string& fileName, Std::Action0::Ptr callback);

    std::shared_ptr<engine::GameObject> rootLayer;
    std::shared_ptr<engine::GameObject> lowPriorityLayer;
    std::shared_ptr<engine::GameObject> midPriorityLayer;
    std::shared_ptr<engine::GameObject> highPriorityLayer;
    std::shared_ptr<engine::GameObject> highestPriorityLayer;
    std::shared_ptr<engine::Camera> uiCamera;
    std::shared_ptr<engine::EventSystem> eventSystem;
    std::shared_ptr<engine::GameObject> black;
    std::shared_ptr<engine::GameObject> debugConsole;

protected:
    void Awake() override;

private:
    std::shared_ptr<CameraSize> Sizer() const;
    static std::shared_ptr<UIRoot2d> m_s_instance;
};

}  // namespace Orv
