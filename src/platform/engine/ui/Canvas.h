#pragma once
// UI roots: a canvas draws the UI objects below it; its scaler fits a reference resolution to
// the screen.
#include "../Component.h"
#include "../Math.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    std::string GetTypeName() const override { return "Canvas"; }
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    // A nested canvas draws by its own sorting order instead of its parent's.
    bool overrideSorting = false;
    // The camera that draws a screen-space-camera or world-space canvas.
    std::shared_ptr<Camera> worldCamera;

    // Rebuilds the meshes of every dirty UI graphic now (this happens by itself before each
    // frame is drawn).
    static void ForceUpdateCanvases();
};

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    std::string GetTypeName() const override { return "CanvasScaler"; }
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    // Pixels of a sprite that make one UI unit, for sprites whose own density is the default.
    float referencePixelsPerUnit = 100;
};

}  // namespace engine
