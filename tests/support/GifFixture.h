/*
 * Turns a plain description of a picture into the bytes of a GIF file held in memory. A test fills
 * a GifPicture with GifImageSpec entries, and MakeGif writes the screen, the optional loop
 * extension and then each image in list order. A failing giflib call ends in an exception, so a
 * returned vector is a complete file.
 */
#pragma once
// GIF files made in code with giflib's encoder, for the decoder's and the GIF image's tests
// (link GIF::GIF). Pictures are given as colour indices, rows from the top; interlaced images
// are written in the format's pass order.
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

using Rgb = std::array<uint8_t, 3>;

struct GifImageSpec {
    int left = 0, top = 0, width = 0, height = 0;
    // Has to hold all width x height entries: MakeGif copies whole rows out of it without checking
    // the size.
    std::vector<uint8_t> indices;  // width x height, rows from the top
    int delayHundredths = 0;
    int disposal = 0;      // 0/1 leave, 2 background, 3 previous
    int transparent = -1;  // -1: none
    bool interlaced = false;
    std::vector<Rgb> localMap;  // empty: use the global one
    bool control = true;        // write a graphics-control extension
};

struct GifPicture {
    int width = 0, height = 0;
    std::vector<Rgb> globalMap;
    int loopCount = -1;  // -1: no looping extension
    std::vector<GifImageSpec> images;
};

// An image of one colour index.
inline GifImageSpec FlatImage(int left, int top, int w, int h, uint8_t index, int delay = 10) {
    GifImageSpec s;
    s.left = left;
    s.top = top;
    s.width = w;
    s.height = h;
    s.indices.assign(static_cast<std::size_t>(w) * h, index);
    s.delayHundredths = delay;
    return s;
}

// giflib accepts only colour counts that are powers of two, so the list is filled up with black: 3
// colours give a map of 4, 5 give 8. An empty list gives null, which means no map. The caller
// frees the result.
inline ColorMapObject* MakeGifMap(const std::vector<Rgb>& colours) {
    if (colours.empty()) return nullptr;
    int n = 2;
    while (n < static_cast<int>(colours.size())) n *= 2;
    std::vector<GifColorType> c(static_cast<std::size_t>(n), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i) c[i] = GifColorType{colours[i][0], colours[i][1], colours[i][2]};
    return GifMakeMapObject(n, c.data());
}

inline std::vector<uint8_t> MakeGif(const GifPicture& picture) {
    std::vector<uint8_t> out;
    // giflib takes a plain function pointer, so the lambda can't capture the output; it reaches
    // the vector through UserData, set by EGifOpen.
    auto write = [](GifFileType* f, const GifByteType* data, int n) -> int {
        static_cast<std::vector<uint8_t>*>(f->UserData)->insert(static_cast<std::vector<uint8_t>*>(f->UserData)->end(), data,
                                                                data + n);
        return n;
    };
    int err = 0;
    GifFileType* f = EGifOpen(&out, write, &err);
    if (!f) throw std::runtime_error("EGifOpen failed");
    // Closes the encoder before throwing, since nothing else would release it.
    auto check = [&](int rc, const char* what) {
        if (rc == GIF_ERROR) {
            EGifCloseFile(f, &err);
            throw std::runtime_error(std::string("giflib: ") + what);
        }
    };
    // Selects the 89a format, which the extensions written below belong to.
    EGifSetGifVersion(f, true);
    ColorMapObject* global = MakeGifMap(picture.globalMap);
    check(EGifPutScreenDesc(f, picture.width, picture.height, 8, 0, global), "screen");
    // giflib keeps its own copy of the map, so this one can go at once. The same holds for the
    // local maps.
    GifFreeMapObject(global);
    if (picture.loopCount >= 0) {
        check(EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE), "app");
        check(EGifPutExtensionBlock(f, 11, "NETSCAPE2.0"), "app");
        // The sub-block holds its id 1 and the loop count, low byte first: 300 becomes 44, 1. A
        // count of 0 is written too; only a negative one leaves the extension out.
        const uint8_t sub[3] = {1, static_cast<uint8_t>(picture.loopCount & 0xff), static_cast<uint8_t>(picture.loopCount >> 8)};
        check(EGifPutExtensionBlock(f, 3, sub), "app");
        check(EGifPutExtensionTrailer(f), "app");
    }
    for (const GifImageSpec& img : picture.images) {
        if (img.control) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = img.disposal;
            gcb.DelayTime = img.delayHundredths;
            gcb.TransparentColor = img.transparent;
            gcb.UserInputFlag = false;
            GifByteType ext[4];
            const auto len = EGifGCBToExtension(&gcb, ext);
            check(EGifPutExtension(f, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext), "control");
        }
        ColorMapObject* local = MakeGifMap(img.localMap);
        check(EGifPutImageDesc(f, img.left, img.top, img.width, img.height, img.interlaced, local), "image");
        GifFreeMapObject(local);
        std::vector<int> order;
        if (img.interlaced) {
            // Four passes over the rows: a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3,
            // 5, 7, 9. giflib only marks the image as interlaced, so the rows must be handed over
            // in this order.
            const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = starts[p]; y < img.height; y += steps[p]) order.push_back(y);
        } else {
            for (int y = 0; y < img.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine wants a writable row, and the picture is const, so each row is copied.
            std::vector<GifPixelType> row(img.indices.begin() + static_cast<std::ptrdiff_t>(y) * img.width,
                                          img.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * img.width);
            check(EGifPutLine(f, row.data(), img.width), "line");
        }
    }
    // Closing writes the end of the file, so the bytes are complete only after this call.
    if (EGifCloseFile(f, &err) == GIF_ERROR) throw std::runtime_error("EGifCloseFile failed");
    return out;
}

}  // namespace testsupport
