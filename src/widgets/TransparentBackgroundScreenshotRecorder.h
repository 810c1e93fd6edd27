#pragma once
// A development tool: renders numbered frames of the camera on its object, with a transparent
// background, as PNG files "<folder>/0000 shot.png", "0001 shot.png", ... The camera draws into
// its target render texture; the game's clocks advance 1 / frameRate s per frame while it
// records, so the frames are evenly spaced in game time whatever the machine's speed.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {
class Camera;
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace Orv {

class TransparentBackgroundScreenshotRecorder : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TransparentBackgroundScreenshotRecorder"; }

    // Editor fields.
    std::string folderBaseName = "Screenshots";
    int32_t frameRate = 24;
    int32_t framesToCapture = 24;

    // Working state.
    std::string folderName;
    std::shared_ptr<engine::Camera> renderCamera;
    int32_t renderFrame = 0;
    bool done = false;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<engine::RenderTexture> renderTexture;
    std::shared_ptr<engine::Texture2D> outputTexture;
    // The time scale when it woke.
    float originalTimescaleTime = 1;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void CaptureFrame();
    bool m_ready = false;
};

// Registers the component type with its editor fields.
void RegisterScreenshotRecorderType();

}  // namespace Orv
