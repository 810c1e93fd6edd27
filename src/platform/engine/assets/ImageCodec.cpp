/*
 * Turns PNG and JPEG bytes into tightly packed RGBA8 rows and packs such rows back into PNG.
 * DecodeImage picks the decoder from the leading bytes, never from a file name, and empties the
 * result before either decoder runs. Both decoders read the header first, check its size against
 * the limit and only then allocate pixels. libpng reports failure by return value, while libjpeg
 * leaves through longjmp, so the JPEG path is split in two: an inner function that the jump lands
 * in, and an outer one that builds the error string.
 */
#include "ImageCodec.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace engine {

namespace {

// Progressive JPEGs may carry any number of scans, each a full pass over the image; a damaged
// or hostile file with thousands of them would take minutes. Real encoders write a dozen.
constexpr int kMaxJpegScans = 256;

std::string TooLarge(int w, int h) {
    return "the image is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than " +
           std::to_string(kMaxImageDimension) + " in a side";
}

bool DecodePng(const uint8_t* data, std::size_t size, Image& out, std::string& error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        error = std::string("damaged PNG: ") + img.message;
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > kMaxImageDimension || img.height > kMaxImageDimension) {
        error = TooLarge(static_cast<int>(img.width), static_cast<int>(img.height));
        png_image_free(&img);
        return false;
    }
    // The format is set before the buffer is sized because PNG_IMAGE_SIZE multiplies by its
    // channel count: 100 x 50 in RGBA gives 20,000 bytes. libpng converts palette, grey and 16-bit
    // sources to this format, and a source without transparency gets alpha 255.
    img.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows packed without padding, top row first. A failure can come after
    // some rows were written, so the half-filled image is thrown away below.
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + img.message;
        png_image_free(&img);
        out = Image{};
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    png_image_free(&img);
    return true;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// the setjmp in DecodeJpegInto with the library's message.
struct JpegFailure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, failure->message);
    std::longjmp(failure->jump, 1);
}

// Warnings about recoverable damage are not failures and are not printed.
void OnJpegMessage(j_common_ptr, int) {}

// libjpeg calls this while it works through the input. Scan 256 still passes; when scan 257
// begins, decoding is abandoned through the same jump as a fatal library error.
void OnJpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxJpegScans) return;
    auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    std::snprintf(failure->message, sizeof failure->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(failure->jump, 1);
}

// Kept free of objects with destructors: a longjmp out of libjpeg lands in this frame.
bool DecodeJpegInto(const uint8_t* data, std::size_t size, Image* out, JpegFailure* failure) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    // Zeroed so that jpeg_destroy_decompress finds no memory manager to free if the jump comes
    // before jpeg_create_decompress has set one up.
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&progress, 0, sizeof progress);
    cinfo.err = jpeg_std_error(&failure->mgr);
    failure->mgr.error_exit = OnJpegError;
    failure->mgr.emit_message = OnJpegMessage;
    failure->message[0] = '\0';
    // setjmp returns 0 when first called and 1 when a callback jumps back. It has to be armed
    // before the first libjpeg call that can fail, which is the create call below.
    if (setjmp(failure->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // jpeg_create_decompress clears the struct except for its error manager, so the progress hook
    // can only be attached after it.
    progress.progress_monitor = OnJpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > kMaxImageDimension || cinfo.image_height > kMaxImageDimension) {
        std::snprintf(failure->message, sizeof failure->message, "the image is %u x %u, larger than %d in a side",
                      cinfo.image_width, cinfo.image_height, kMaxImageDimension);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // This libjpeg-turbo colour space writes four bytes a pixel with alpha 255, so no separate
    // expansion from RGB is needed. It must be chosen between reading the header and starting
    // decompression.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->rgba.resize(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_height * 4);
    // The library advances output_scanline itself. A memory source does not suspend, so each call
    // yields a row or jumps out. With a width of 100, row 2 starts at byte 800.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->rgba.data() + static_cast<std::size_t>(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The jump has already landed when control returns here, so std::string is fine in this frame. The
// image may be partly filled by then and is reset.
bool DecodeJpeg(const uint8_t* data, std::size_t size, Image& out, std::string& error) {
    JpegFailure failure;
    if (DecodeJpegInto(data, size, &out, &failure)) return true;
    error = std::string("damaged JPEG: ") + failure.message;
    out = Image{};
    return false;
}

}  // namespace

// The length is tested before any byte is read, so an empty buffer gives Unknown without `data`
// being touched.
ImageFormat SniffImageFormat(const uint8_t* data, std::size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

// `error` is written only on failure; after a success it keeps whatever the caller had in it.
bool DecodeImage(const uint8_t* data, std::size_t size, Image& out, std::string& error) {
    out = Image{};
    switch (SniffImageFormat(data, size)) {
        case ImageFormat::Png: return DecodePng(data, size, out, error);
        case ImageFormat::Jpeg: return DecodeJpeg(data, size, out, error);
        case ImageFormat::Unknown: break;
    }
    error = "not a PNG or JPEG image";
    return false;
}

bool EncodePng(int width, int height, const uint8_t* rgba, std::size_t rgbaSize, std::vector<uint8_t>& out,
               std::string& error, bool alpha) {
    out.clear();
    if (width <= 0 || height <= 0) {
        error = "the image has no pixels";
        return false;
    }
    // The factors are widened before multiplying, as an int product would overflow for large
    // images. A longer buffer is accepted and its tail ignored.
    if (rgbaSize < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the pixel buffer is shorter than the image";
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    const uint8_t* pixels = rgba;
    if (!alpha) {
        // The writer takes three bytes a pixel for an RGB image.
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        rgb.resize(count * 3);
        // Pixel 1 goes from bytes 4-6 of the source to bytes 3-5 of the copy; byte 7, its alpha,
        // is skipped.
        for (std::size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
        pixels = rgb.data();
    }
    png_alloc_size_t size = 0;
    // The first call only measures.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels, 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + img.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels, 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + img.message;
        out.clear();
        return false;
    }
    // The second call sets `size` to the bytes it wrote, and the vector is cut to that.
    out.resize(size);
    return true;
}

}  // namespace engine
