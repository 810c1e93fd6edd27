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
    // Shader channels passed beyond the position, colour and first texture coordinate.
    enum AdditionalCanvasShaderChannels { None = 0, TexCoord1 = 1, TexCoord2 = 2, TexCoord3 = 4, Normal = 8, Tangent = 16 };
    int additionalShaderChannels = None;

    // UI units to screen pixels: the scaler's on this object, else 1.
    float scaleFactor() const;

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
    // The factor of ConstantPixelSize.
    float scaleFactor = 1;

    // The canvas's factor for the current screen: a fixed one, or the reference resolution fitted
    // to the screen (width and height matched on a logarithmic scale, or the smaller or larger
    // of the two ratios). A reference of 0 or a non-finite result gives 1.
    float ComputeScaleFactor() const;
};

}  // namespace engine
