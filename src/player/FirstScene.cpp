/*
 * Assembles the opening scene in code and, separately, fills the frame buffer with a known
 * pattern. BuildFirstScene first makes sure the border images can be loaded by path, then creates
 * the application object, the camera and the event system, and lastly the UI root, whose fields
 * receive those objects and the layers made beneath it. Objects have to exist before the root's
 * fields can point at them, so the order of the blocks follows these links.
 */
#include "FirstScene.h"

#include <memory>

#include "app/GameApplication.h"
#include "engine/Camera.h"
#include "engine/FrameBuffer.h"
#include "engine/GameObject.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "native/WebViewMgr.h"
#include "widgets/CameraSize.h"
#include "widgets/UIRoot2d.h"

namespace orvplayer {

namespace {

constexpr engine::Vector2 kReferenceResolution{1334, 750};

// The application's built-in border images: plain black.
void AddBorderSprites() {
    for (const char* name : {"border_left", "border_right", "border_top", "border_bottom"}) {
        const std::string path = std::string("Border/") + name;
        // A sprite already found under this path is kept, so real content wins over the black one
        // and a repeated call adds nothing.
        if (engine::Resources::Load<engine::Sprite>(path)) continue;
        auto texture = std::make_shared<engine::Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, engine::Color(0, 0, 0, 1));
        texture->Apply();
        engine::Resources::Add(path, engine::Sprite::Create(texture, engine::Rect{0, 0, 4, 4}, {0.5f, 0.5f}));
    }
}

std::shared_ptr<engine::GameObject> Child(const std::shared_ptr<engine::GameObject>& parent, const char* name) {
    auto go = engine::GameObject::Create(name, true);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

// Spans the whole of its parent's rectangle.
void Stretch(const std::shared_ptr<engine::GameObject>& go) {
    // The cast is unchecked, so the object must carry a RectTransform. The ones stretched in this
    // scene come from Child, which passes true to Create.
    auto rect = std::static_pointer_cast<engine::RectTransform>(go->transform());
    // With the anchors on the parent's opposite corners, sizeDelta is what gets added to the
    // parent's size. Zero therefore means equal: a 1334x750 parent gives a 1334x750 child.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
}

}  // namespace

void PaintScreen() {
    // The size is read at the time of the call, so Run sets the resolution before painting. At
    // 1920x1080 the quarters meet at x 960 and y 540; y counts upwards, which makes y >= halfH the
    // top.
    const int halfW = engine::FrameBuffer::width() / 2, halfH = engine::FrameBuffer::height() / 2;
    engine::FrameBuffer::Fill([halfW, halfH](int x, int y) {
        const bool right = x >= halfW, top = y >= halfH;
        if (top) return right ? engine::Color(0, 1, 0) : engine::Color(1, 0, 0);
        return right ? engine::Color(1, 1, 1) : engine::Color(0, 0, 1);
    });
}

void BuildFirstScene() {
    AddBorderSprites();
    auto app = engine::GameObject::Create("GameApplication");
    app->AddComponent<Orv::KelGameApplication>();

    auto cameraObject = engine::GameObject::Create("UICamera");
    // The main camera: what sizes itself to the UI (3.75 at the 750-pixel reference height).
    cameraObject->tag = "MainCamera";
    auto camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // Clearing depth alone leaves the colours already drawn in place beneath the UI.
    camera->clearFlags = engine::Camera::ClearFlags::Depth;
    camera->depth = 10;
    auto events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();

    auto ui = engine::GameObject::Create("UIRoot", true);
    auto canvas = ui->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    auto scaler = ui->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = kReferenceResolution;
    scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::Expand;
    auto root = ui->AddComponent<Orv::UIRoot2d>();
    root->uiCamera = camera;
    root->eventSystem = events;
    // After the UI root, whose canvas scaler it reads when it wakes.
    ui->AddComponent<Orv::CameraSize>()->camera = camera;
    // The layers become children of UIRoot in the order of these calls, lowest priority to
    // highest, ahead of the cover and the console. Reordering the calls reorders the siblings.
    root->rootLayer = Child(ui, "rootLayer");
    root->lowPriorityLayer = Child(ui, "lowPriority");
    root->midPriorityLayer = Child(ui, "midPriority");
    root->highPriorityLayer = Child(ui, "highPriority");
    root->highestPriorityLayer = Child(ui, "highestPriority");
    Child(ui, "2dUICanvas");  // where loading views go
    for (const auto& layer : {root->rootLayer, root->lowPriorityLayer, root->midPriorityLayer, root->highPriorityLayer,
                              root->highestPriorityLayer})
        Stretch(layer);

    // The cover and the console are built completely and then switched off. They stay hidden until
    // something activates them through the root's fields.
    root->black = Child(ui, "Black");
    Stretch(root->black);
    root->black->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0, 0, 0, 1));
    root->black->SetActive(false);
    root->debugConsole = Child(ui, "DebugConsole");
    Stretch(root->debugConsole);
    root->debugConsole->AddComponent<engine::ui::Text>()->SetText("debug console");
    root->debugConsole->SetActive(false);

    // The web-view manager scripts find by this object's name, with the built-in view template.
    Orv::WebViewMgr::RegisterType();
    auto webView = Child(ui, "WebView");
    Stretch(webView);
    webView->AddComponent<Orv::WebViewMgr>()->webViewTemplate =
        engine::Resources::Load<engine::GameObject>(Orv::WebViewMgr::kTemplatePath);
}

}  // namespace orvplayer
