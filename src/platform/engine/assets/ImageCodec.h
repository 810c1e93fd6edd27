#pragma once
// PNG and JPEG in and out of RGBA8 pixels, through libpng and libjpeg-turbo. Pixels are rows
// from the top of the image down, four bytes (red, green, blue, alpha) per pixel.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Images wider or taller than this are refused before any pixel memory is taken, so that a
// damaged or hostile header cannot ask for gigabytes.
constexpr int kMaxImageDimension = 8192;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

enum class ImageFormat { Unknown, Png, Jpeg };

// The format the first bytes announce.
ImageFormat SniffImageFormat(const uint8_t* data, std::size_t size);

// Decodes a PNG or JPEG. False with `error` set when the bytes are neither, are damaged, or
// exceed kMaxImageDimension; `out` is then left empty.
bool DecodeImage(const uint8_t* data, std::size_t size, Image& out, std::string& error);

// Encodes RGBA8 pixels as a PNG: an RGBA image, or without `alpha` an RGB image (the alpha
// bytes are left out). False with `error` set when the size is not positive or the pixel
// buffer is shorter than width x height x 4.
bool EncodePng(int width, int height, const uint8_t* rgba, std::size_t rgbaSize, std::vector<uint8_t>& out,
               std::string& error, bool alpha = true);

}  // namespace engine
