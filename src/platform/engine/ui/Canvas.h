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
    // How far in front of its camera a screen-space-camera canvas stands.
    float planeDistance = 100;
    // Shader channels passed beyond the position, colour and first texture coordinate.
    enum AdditionalCanvasShaderChannels { None = 0, TexCoord1 = 1, TexCoord2 = 2, TexCoord3 = 4, Normal = 8, Tangent = 16 };
    int additionalShaderChannels = None;

    // The canvas drawing this one's objects: the top-most enabled canvas from here up (this one
    // when none is above it).
    std::shared_ptr<Canvas> rootCanvas() const;
    // UI units per screen pixel's worth of canvas: the canvas scaler's factor on this object
    // (1 without one) for the screen or, for a camera canvas, the camera's viewport.
    float scaleFactor() const;
    // A screen-space-camera root canvas with a live camera stands planeDistance in front of it,
    // turned as the camera, sized to its viewport in UI units and scaled so that one UI unit
    // times scaleFactor covers one pixel: a point of the canvas drawn at screen pixel p is the
    // point the camera's ray through p meets. Other canvases are left as they are.
    void PlaceInCameraView();
    // Places every enabled screen-space-camera root canvas (done before each raycast, at each
    // enable and by ForceUpdateCanvases).
    static void PlaceCameraCanvases();

    // Rebuilds the meshes of every dirty UI graphic now (this happens by itself before each
    // frame is drawn).
    static void ForceUpdateCanvases();

protected:
    void OnEnable() override;
    void OnDisable() override;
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
    // ConstantPixelSize's factor.
    float scaleFactor = 1;

    // The factor for a screen (or viewport) of the given size in pixels.
    float FactorFor(float width, float height) const;
};

}  // namespace engine
