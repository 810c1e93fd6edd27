#pragma once
// A texture that cameras draw into. Its size, depth-buffer bits and colour format are fixed when
// it is made; the pixels (RGBA8, rows from the bottom up, as a camera's target reads) exist from
// Create (or the first use) until Release or destruction, so a texture that is not in use holds
// no pixel memory. Nothing is drawn headless: a camera rendering into it only counts the render,
// and code that fills it (blits, effects) writes the pixels directly.
#include <cstdint>
#include <memory>
#include <vector>

#include "../Math.h"
#include "Texture.h"

namespace engine {

enum class RenderTextureFormat {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    RGB565 = 4,
    ARGB4444 = 5,
    Default = 7,
    R8 = 16,
    RGB111110Float = 22,  // packed 11-11-10 bit floating-point RGB
};

class RenderTexture : public Texture {
public:
    // Sizes are held to 1 .. kMaxSize; depth bits other than 0, 16, 24 and 32 become the next of those
    // above (32 at most), as the engine rounds them.
    static constexpr int kMaxSize = 8192;
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

    std::string GetTypeName() const override { return "RenderTexture"; }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int depth() const { return m_depth; }
    RenderTextureFormat format() const { return m_format; }

    // Makes the pixels (transparent black) when they do not exist yet; false once destroyed.
    bool Create();
    bool IsCreated() const { return !m_rgba.empty(); }
    // Gives the pixel memory back; the next use makes it again, cleared.
    void Release();

    // Transparent black outside the texture or while it is not created. (x, y) from the
    // bottom-left pixel.
    Color GetPixel(int x, int y) const;
    // Creates the texture when needed; ignored outside it.
    void SetPixel(int x, int y, const Color& color);
    const std::vector<uint8_t>& pixels() const { return m_rgba; }

    // Renders a camera drew into this texture, for tests and for code that waits for a first
    // picture.
    int renderCount() const { return m_renderCount; }
    void NoteRendered() {
        Create();
        ++m_renderCount;
    }

    // The render texture that pixel reads (Texture2D::ReadPixels) take from; null: the screen.
    static std::shared_ptr<RenderTexture> active();
    static void SetActive(const std::shared_ptr<RenderTexture>& texture);

    // Temporaries: a pool of render textures for work within a frame (image effects, blurs).
    // GetTemporary hands out a free pooled texture of the same size, depth and format, or makes
    // one; its filter mode is set to `filter`. A size below 1 is refused: null and an error
    // line. ReleaseTemporary gives it back to the pool (its pixels go); releasing null, a
    // texture not handed out, or one twice does nothing.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32,
                                                       FilterMode filter = FilterMode::Bilinear);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Temporaries handed out and not given back; free ones kept in the pool.
    static int temporaryHeldCount();
    static int temporaryPooledCount();
    // Destroys the free pooled textures.
    static void ClearTemporaryPool();

protected:
    void OnObjectDestroy() override { Release(); }

private:
    int m_width;
    int m_height;
    int m_depth;
    RenderTextureFormat m_format;
    int m_renderCount = 0;
    std::vector<uint8_t> m_rgba;
};

}  // namespace engine
