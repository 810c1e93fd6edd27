#pragma once
// A GIF87a/GIF89a decoder that works in slices: each Step decodes about a given number of
// pixels and returns, so a caller can spread a large file over many frames. It reads the file
// record by record through giflib and composes every image over the previous picture by its
// disposal, giving one whole RGBA picture (rows from the top) per image.
//
// Memory and time stay bounded before anything is allocated: the logical screen must be 1 to
// maxSide pixels a side, images are clipped to the screen (their rectangle is still decoded
// row by row), and both the decoded rectangles and the composed pictures count against
// maxPixels in all.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gif {

struct Limits {
    int maxSide = 8192;
    uint64_t maxPixels = uint64_t{64} * 1024 * 1024;
};

struct Frame {
    std::vector<uint8_t> rgba;  // width x height x 4 bytes of the logical screen
    float delaySeconds = 0;
};

class Decoder {
public:
    enum class Status { Running, Done, Failed };

    explicit Decoder(std::vector<uint8_t> bytes, Limits limits = {});
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Decodes until about `pixelBudget` pixels were handled (at least one row), the file ends
    // or it fails. Once Done or Failed, further steps change nothing.
    Status Step(uint64_t pixelBudget);
    // Steps until the end.
    Status Run();

    Status status() const { return m_status; }
    const std::string& error() const { return m_error; }
    // The logical screen (0 until the header is read).
    int width() const { return m_width; }
    int height() const { return m_height; }
    // From the looping application extension, as stored; 0 when the file has none.
    int loopCount() const { return m_loopCount; }
    // Pictures finished since the last call.
    std::vector<Frame> TakeFrames();

private:
    struct Image;
    bool Open();
    bool ReadRecord();
    bool ReadExtension();
    bool BeginImage();
    bool DecodeRows(uint64_t& budget);
    void FinishImage();
    bool Fail(std::string why);

    struct Source {
        std::vector<uint8_t> bytes;
        std::size_t pos = 0;
    };
    Source m_source;
    Limits m_limits;
    void* m_gif = nullptr;  // GifFileType*
    Status m_status = Status::Running;
    std::string m_error;
    int m_width = 0;
    int m_height = 0;
    int m_loopCount = 0;
    uint64_t m_decodedPixels = 0;
    uint64_t m_composedPixels = 0;
    int m_imageCount = 0;

    // From the graphics-control extension in force for the next image.
    int m_disposal = 0;
    int m_transparent = -1;
    int m_delayHundredths = 0;

    std::unique_ptr<Image> m_image;  // the image being decoded
    std::vector<uint8_t> m_canvas;
    std::vector<Frame> m_ready;
};

}  // namespace gif
