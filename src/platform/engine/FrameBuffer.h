#pragma once
// The screen's frame buffer. Nothing is drawn headless, so the player and tests put known
// content here, and screen reads (Texture2D::ReadPixels) take it from here. It always has the
// screen's size: after a change of the screen size the next access finds it resized and black.
// Pixels are addressed as screen points are, (0, 0) the bottom-left pixel; the screen is
// opaque, so every pixel's alpha reads as 1. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "Math.h"

namespace engine {

class FrameBuffer {
public:
    static int width();
    static int height();

    // Black outside the screen.
    static Color GetPixel(int x, int y);
    // Nothing outside the screen.
    static void SetPixel(int x, int y, const Color& c);
    static void Clear(const Color& c);
    // Fills the pixels of a rectangle in screen pixels (clipped to the screen).
    static void FillRect(int x, int y, int w, int h, const Color& c);
    // Sets every pixel to what `shade` answers for it.
    static void Fill(const std::function<Color(int x, int y)>& shade);

    // The pixels, RGBA8, rows from the bottom of the screen up.
    static const std::vector<uint8_t>& Pixels();
    // Gives the memory back (the next access makes a black buffer).
    static void Release();
};

}  // namespace engine
