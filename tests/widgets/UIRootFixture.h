#pragma once
// A first scene with the UI root as the application has it: the canvas scaler (reference
// 1334 x 750, 100 pixels per unit), the UI root with its five layers, black cover and debug
// console, the camera sizer, the UI camera and the event system (their own root objects).
#include <memory>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "widgets/CameraSize.h"
#include "widgets/UIRoot2d.h"
#include "widgets/WidgetTypes.h"

namespace testsupport {

struct UIRootScene {
    std::shared_ptr<engine::GameObject> ui;
    std::shared_ptr<Orv::UIRoot2d> root;
    std::shared_ptr<Orv::CameraSize> sizer;
    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<engine::EventSystem> events;

    // Builds the scene; with withSizer false the root has no camera sizer.
    void Build(bool withSizer = true, bool orthographic = true) {
        auto child = [&](const char* name) {
            auto go = engine::GameObject::Create(name, true);
            go->transform()->SetParent(ui->transform(), false);
            return go;
        };
        auto camObject = engine::GameObject::Create("UICamera");
        camera = camObject->AddComponent<engine::Camera>();
        camera->orthographic = orthographic;
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        ui = engine::GameObject::Create("UIRoot", true);
        auto scaler = ui->AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {1334, 750};
        scaler->referencePixelsPerUnit = 100;
        root = ui->AddComponent<Orv::UIRoot2d>();
        root->uiCamera = camera;
        root->eventSystem = events;
        if (withSizer) {
            sizer = ui->AddComponent<Orv::CameraSize>();
            sizer->camera = camera;
        }
        root->rootLayer = child("rootLayer");
        root->lowPriorityLayer = child("lowPriority");
        root->midPriorityLayer = child("midPriority");
        root->highPriorityLayer = child("highPriority");
        root->highestPriorityLayer = child("highestPriority");
        root->black = child("Black");
        root->black->SetActive(false);
        root->debugConsole = child("DebugConsole");
        root->debugConsole->SetActive(false);
    }
};

}  // namespace testsupport
