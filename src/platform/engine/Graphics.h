#pragma once
// Copies between textures, and the image effects of cameras.
//
// Blit copies a source render texture into a destination one (null: the screen) through an
// optional material and pass. Nothing is shaded headless: the pixels are copied (resampled to
// the nearest pixel when the sizes differ) and every copy is recorded with a snapshot of the
// material's values at that moment, so effects can be checked by what they fed their shaders.
//
// Image effects: after a camera has rendered, every started, enabled behaviour on the camera's
// object that is an ImageEffect gets (source, destination) in component order. The first
// source is a temporary of the camera's pixel size holding what it drew; each destination is
// a fresh temporary that becomes the next source, and the last destination is the camera's
// target texture (null for the screen). The temporaries go back to the pool afterwards.
// Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace engine {

class Camera;
class Material;
class RenderTexture;

class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                               const std::shared_ptr<RenderTexture>& destination) = 0;
};

class Graphics {
public:
    struct BlitRecord {
        std::weak_ptr<RenderTexture> source;
        std::weak_ptr<RenderTexture> destination;
        bool toScreen = false;
        int sourceWidth = 0, sourceHeight = 0;
        int destinationWidth = 0, destinationHeight = 0;
        std::string shaderName;               // empty without a material
        std::shared_ptr<const Material> values;  // the material's values at the copy; null without one
        int pass = -1;
    };
    // The number of recent copies kept for inspection.
    static constexpr std::size_t kKeptRecords = 256;

    static void Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination,
                     const std::shared_ptr<Material>& material = nullptr, int pass = -1);
    // The most recent copies, oldest first, and how many there were in all.
    static const std::deque<BlitRecord>& blits();
    static int64_t blitCount();
    static void ClearBlitRecord();

    // Runs the image effects on `camera`'s object (the render phase calls it after the
    // camera's after-render callbacks).
    static void RunImageEffects(Camera& camera);
};

}  // namespace engine
