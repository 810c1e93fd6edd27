#include "FirstScene.h"

#include "app/GameApplication.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "widgets/UIRoot2d.h"

namespace orvplayer {

void BuildFirstScene() {
    auto app = engine::GameObject::Create("GameApplication");
    app->AddComponent<Orv::KelGameApplication>();

    auto ui = engine::GameObject::Create("UIRoot", true);
    ui->AddComponent<engine::Canvas>();
    auto scaler = ui->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1334, 750};
    auto root = ui->AddComponent<Orv::UIRoot2d>();
    auto layer = [&](const char* name) {
        auto go = engine::GameObject::Create(name, true);
        go->transform()->SetParent(ui->transform(), false);
        return go;
    };
    root->rootLayer = layer("rootLayer");
    root->lowPriorityLayer = layer("lowPriority");
    root->midPriorityLayer = layer("midPriority");
    root->highPriorityLayer = layer("highPriority");
    root->highestPriorityLayer = layer("highestPriority");
    layer("2dUICanvas");  // where loading views go
}

}  // namespace orvplayer
