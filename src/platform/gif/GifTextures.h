#pragma once
// The decoder as a routine across engine frames: each step decodes a fixed number of pixels
// (never a time budget), turns the finished pictures into textures and waits for the next
// frame. When the file is done it calls back once, in a later frame than it started, with the
// frames, the loop count and the logical screen size; on failure with no frames and zeros.
// The routine owns the textures it made until it hands them over: a routine dropped before
// its end (its behaviour destroyed, say) destroys them and never calls back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "GifDecoder.h"
#include "engine/Routine.h"
#include "engine/assets/Texture2D.h"

namespace gif {

// A decoded frame's texture. The count of those made and not yet destroyed lets tests and
// tools see that every frame is given back.
class FrameTexture : public engine::Texture2D {
public:
    FrameTexture(int width, int height, std::vector<uint8_t> rgba);
    ~FrameTexture() override;
    // Frame textures in memory and not destroyed.
    static int LiveCount();

protected:
    void OnObjectDestroy() override;
};

struct GifTexture {
    std::shared_ptr<engine::Texture2D> texture2d;
    float delaySec = 0;
};

using TextureListCallback =
    std::function<void(std::optional<std::vector<GifTexture>> frames, int loopCount, int width, int height)>;

// Pixels decoded per engine frame.
constexpr uint64_t kPixelsPerStep = uint64_t{1} << 22;

std::shared_ptr<engine::IEnumerator> GetTextureListCoroutine(std::vector<uint8_t> bytes, TextureListCallback callback,
                                                             engine::FilterMode filterMode = engine::FilterMode::Point,
                                                             engine::TextureWrapMode wrapMode = engine::TextureWrapMode::Clamp,
                                                             bool outputDebugLog = false,
                                                             uint64_t pixelsPerStep = kPixelsPerStep, Limits limits = {});

}  // namespace gif
