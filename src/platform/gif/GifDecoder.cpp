/*
 * Decodes a GIF held in memory into full-screen RGBA frames, in steps limited by a budget of
 * roughly one unit per pixel. Step opens the file on first use, then reads records while no image
 * is open and rows while one is. Values from a control extension wait in members until BeginImage
 * takes them over. FinishImage copies the canvas into a frame and then prepares the canvas for the
 * next image. Frames wait in m_ready for TakeFrames; a failure discards those not yet taken.
 */
#include "GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace gif {

namespace {

GifFileType* G(void* p) { return static_cast<GifFileType*>(p); }

// Cost charged for a record that carries no pixels, so that a file of many small records
// still spreads over steps.
constexpr uint64_t kRecordCost = 64;

// Row of the k-th stored line of an interlaced image of height h (passes of 8, 8, 4, 2 rows
// starting at 0, 4, 2, 1).
int InterlacedRow(int k, int h) {
    // For h = 10 the passes hold 2, 1, 2 and 5 lines: rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
    // Line k = 3 is past the first two passes and lands on row 2.
    const int n0 = (h + 7) / 8;
    if (k < n0) return 8 * k;
    k -= n0;
    const int n1 = (h + 3) / 8;
    if (k < n1) return 8 * k + 4;
    k -= n1;
    const int n2 = (h + 1) / 4;
    if (k < n2) return 4 * k + 2;
    k -= n2;
    return 2 * k + 1;
}

std::string GifText(int code) {
    const char* s = GifErrorString(code);
    // giflib returns null for a code it does not know, and a std::string cannot be built from
    // null.
    return s ? s : "unknown error";
}

}  // namespace

struct Decoder::Image {
    int left = 0, top = 0, w = 0, h = 0;
    bool interlaced = false;
    // Counts lines in stored order, which for an interlaced image is not the row on the screen.
    // Decoding resumes from here in the next step.
    int rowsDone = 0;
    // 2 clears the rectangle after the frame and 3 restores it; other values leave the drawing in
    // place.
    int disposal = 0;
    // -1 matches no colour index, so nothing is transparent.
    int transparent = -1;
    float delay = 0;
    std::vector<uint8_t> palette;  // RGB triples
    // One line at the image's full width, since giflib delivers the columns beyond the screen as
    // well.
    std::vector<GifPixelType> line;
    // The clipped rectangle on the screen.
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    std::vector<uint8_t> saved;  // the clipped rectangle before drawing (disposal "previous")
};

Decoder::Decoder(std::vector<uint8_t> bytes, Limits limits) : m_limits(limits) { m_source.bytes = std::move(bytes); }

Decoder::~Decoder() {
    // The handle is null if decoding never began or the file could not be opened.
    if (m_gif) {
        int err = 0;
        DGifCloseFile(G(m_gif), &err);
    }
}

// Returns false so that callers can fail and leave in one statement. Memory is released at once,
// and the status stops further steps.
bool Decoder::Fail(std::string why) {
    m_status = Status::Failed;
    m_error = std::move(why);
    m_image.reset();
    m_ready.clear();
    m_canvas.clear();
    m_canvas.shrink_to_fit();
    return false;
}

bool Decoder::Open() {
    auto read = [](GifFileType* f, GifByteType* out, int n) -> int {
        auto* src = static_cast<Source*>(f->UserData);
        if (n <= 0) return 0;
        // `pos` never passes the size, because no more than what is left is taken, so this cannot
        // wrap.
        const std::size_t left = src->bytes.size() - src->pos;
        const std::size_t take = std::min<std::size_t>(left, static_cast<std::size_t>(n));
        if (take == 0) return 0;  // an empty file has no buffer to copy from
        std::memcpy(out, src->bytes.data() + src->pos, take);
        src->pos += take;
        return static_cast<int>(take);
    };
    int err = 0;
    // giflib keeps the address of m_source for later reads, so the decoder must stay where it is
    // in memory from here on.
    m_gif = DGifOpen(&m_source, read, &err);
    if (!m_gif) return Fail("not a GIF file: " + GifText(err));
    const GifFileType* f = G(m_gif);
    // Checked before the canvas is allocated, as the header alone decides its size.
    if (f->SWidth <= 0 || f->SHeight <= 0 || f->SWidth > m_limits.maxSide || f->SHeight > m_limits.maxSide)
        return Fail("logical screen " + std::to_string(f->SWidth) + " x " + std::to_string(f->SHeight) +
                    " is outside 1 to " + std::to_string(m_limits.maxSide) + " pixels a side");
    m_width = f->SWidth;
    m_height = f->SHeight;
    m_canvas.assign(static_cast<std::size_t>(m_width) * m_height * 4, 0);  // transparent
    return true;
}

Decoder::Status Decoder::Run() {
    // Every frame piles up in m_ready this way; use Step with TakeFrames in between to hold fewer
    // at a time.
    while (Step(UINT64_MAX) == Status::Running) {
    }
    return m_status;
}

Decoder::Status Decoder::Step(uint64_t budget) {
    if (m_status != Status::Running) return m_status;
    if (!m_gif && !Open()) return m_status;
    // Even a zero budget moves decoding forward, so a caller looping on Running comes to an end.
    if (budget == 0) budget = 1;
    // The budget is tested before a row or record, not during it. With 100 left and rows 640 wide,
    // one whole row is still decoded.
    while (budget > 0 && m_status == Status::Running) {
        if (m_image) {
            if (!DecodeRows(budget)) break;
        } else {
            budget = budget > kRecordCost ? budget - kRecordCost : 0;
            if (!ReadRecord()) break;
        }
    }
    return m_status;
}

// False means stop, either at the end of the file or on a failure; m_status tells which.
bool Decoder::ReadRecord() {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(G(m_gif), &type) == GIF_ERROR) return Fail("bad record: " + GifText(G(m_gif)->Error));
    switch (type) {
        case IMAGE_DESC_RECORD_TYPE: return BeginImage();
        case EXTENSION_RECORD_TYPE: return ReadExtension();
        case TERMINATE_RECORD_TYPE:
            if (m_imageCount == 0) return Fail("the file holds no image");
            // The canvas is no longer needed, but finished frames stay in m_ready and can still be
            // taken.
            m_status = Status::Done;
            m_canvas.clear();
            m_canvas.shrink_to_fit();
            return false;
        default: return Fail("unknown record");
    }
}

bool Decoder::ReadExtension() {
    GifFileType* f = G(m_gif);
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(f, &code, &block) == GIF_ERROR) return Fail("bad extension: " + GifText(f->Error));
    bool netscape = false;
    // block[0] is the length of the data that follows, so at least 4 is needed before bytes 1 to 4
    // are read.
    if (block && code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
        const int packed = block[1];
        // Bits 2 to 4 hold the disposal and bit 0 the transparency flag: packed 9 gives disposal 2
        // with a transparent index.
        m_disposal = (packed >> 2) & 7;
        // Low byte first: 44 and 1 make 44 + 256 = 300 hundredths, or 3 seconds.
        m_delayHundredths = block[2] | (block[3] << 8);
        m_transparent = (packed & 1) ? block[4] : -1;
    } else if (block && code == APPLICATION_EXT_FUNC_CODE && block[0] == 11 &&
               std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0) {
        netscape = true;
    }
    // Runs to the end of the extension even when nothing more is of use, or the next record would
    // be read from the middle of this one.
    while (block) {
        if (DGifGetExtensionNext(f, &block) == GIF_ERROR) return Fail("bad extension: " + GifText(f->Error));
        if (netscape && block && block[0] >= 3 && block[1] == 1) {
            m_loopCount = block[2] | (block[3] << 8);
            // Only the first loop count within an extension is taken.
            netscape = false;
        }
    }
    return true;
}

bool Decoder::BeginImage() {
    GifFileType* f = G(m_gif);
    if (DGifGetImageDesc(f) == GIF_ERROR) return Fail("bad image descriptor: " + GifText(f->Error));
    const GifImageDesc& d = f->Image;
    // An image's own colour map takes precedence over the one shared by the file.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : f->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) return Fail("image without a colour map");
    if (d.Left < 0 || d.Top < 0 || d.Width < 0 || d.Height < 0) return Fail("bad image rectangle");

    // Both caps are checked before anything is allocated for the image.
    m_decodedPixels += static_cast<uint64_t>(d.Width) * static_cast<uint64_t>(d.Height);
    // Each image yields a whole-screen frame, so it is charged the full screen as well. A 1 x 1
    // image on a 1000 x 1000 screen adds 1,000,000 here, which bounds files with many tiny images.
    m_composedPixels += static_cast<uint64_t>(m_width) * static_cast<uint64_t>(m_height);
    if (m_decodedPixels > m_limits.maxPixels || m_composedPixels > m_limits.maxPixels)
        return Fail("the images exceed " + std::to_string(m_limits.maxPixels) + " pixels in all");

    auto img = std::make_unique<Image>();
    img->left = d.Left;
    img->top = d.Top;
    img->w = d.Width;
    img->h = d.Height;
    img->interlaced = d.Interlace;
    img->disposal = m_disposal;
    img->transparent = m_transparent;
    img->delay = static_cast<float>(m_delayHundredths) / 100.0f;
    img->palette.resize(static_cast<std::size_t>(map->ColorCount) * 3);
    for (int i = 0; i < map->ColorCount; ++i) {
        img->palette[i * 3] = map->Colors[i].Red;
        img->palette[i * 3 + 1] = map->Colors[i].Green;
        img->palette[i * 3 + 2] = map->Colors[i].Blue;
    }
    // Left and top are not negative, so only the far edges need clipping. On a screen 100 wide,
    // left 90 and width 20 give columns 90 to 99; an image wholly outside gets an empty range.
    img->cx0 = std::min(img->left, m_width);
    img->cy0 = std::min(img->top, m_height);
    img->cx1 = std::min(img->left + img->w, m_width);
    img->cy1 = std::min(img->top + img->h, m_height);
    // Must be copied before the first row is drawn, as rows go straight onto the canvas.
    if (img->disposal == 3) {
        const int cw = img->cx1 - img->cx0;
        img->saved.resize(static_cast<std::size_t>(cw) * (img->cy1 - img->cy0) * 4);
        for (int y = img->cy0; y < img->cy1; ++y)
            std::memcpy(&img->saved[static_cast<std::size_t>(y - img->cy0) * cw * 4],
                        &m_canvas[(static_cast<std::size_t>(y) * m_width + img->cx0) * 4], static_cast<std::size_t>(cw) * 4);
    }
    // The control extension applies to this image only.
    m_disposal = 0;
    m_transparent = -1;
    m_delayHundredths = 0;
    // giflib keeps a record of every image it read; the decoder needs none of them.
    GifFreeSavedImages(f);
    // giflib places the next image in its list by this count, so it has to go back to 0 along with
    // the freed list.
    f->ImageCount = 0;

    if (img->w == 0 || img->h == 0) {
        // No pixels, but the coded data must still be read past.
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(f, &codeSize, &block) == GIF_ERROR) return Fail("bad image data: " + GifText(f->Error));
        while (block)
            if (DGifGetCodeNext(f, &block) == GIF_ERROR) return Fail("bad image data: " + GifText(f->Error));
        // FinishImage works on m_image, so the image is stored first even though it has no rows.
        // It still yields a frame, showing the canvas unchanged.
        m_image = std::move(img);
        FinishImage();
        return true;
    }
    img->line.resize(static_cast<std::size_t>(img->w));
    m_image = std::move(img);
    return true;
}

bool Decoder::DecodeRows(uint64_t& budget) {
    Image& img = *m_image;
    GifFileType* f = G(m_gif);
    while (img.rowsDone < img.h && budget > 0) {
        // Called for rows outside the screen too, because the compressed data can only be read in
        // sequence.
        if (DGifGetLine(f, img.line.data(), img.w) == GIF_ERROR) return Fail("bad image data: " + GifText(f->Error));
        const int row = img.interlaced ? InterlacedRow(img.rowsDone, img.h) : img.rowsDone;
        ++img.rowsDone;
        budget = budget > static_cast<uint64_t>(img.w) ? budget - img.w : 0;
        const int y = img.top + row;
        // The row has already been counted and charged, so skipping the drawing loses nothing.
        if (y >= m_height) continue;
        const int colours = static_cast<int>(img.palette.size() / 3);
        uint8_t* out = &m_canvas[(static_cast<std::size_t>(y) * m_width + img.cx0) * 4];
        for (int x = img.cx0; x < img.cx1; ++x, out += 4) {
            const int idx = img.line[static_cast<std::size_t>(x - img.left)];
            // Indices past the colour map draw nothing, like the transparent one.
            if (idx == img.transparent || idx >= colours) continue;
            out[0] = img.palette[idx * 3];
            out[1] = img.palette[idx * 3 + 1];
            out[2] = img.palette[idx * 3 + 2];
            out[3] = 255;
        }
    }
    // The budget ran out; the image stays open and the next step goes on with its next line.
    if (img.rowsDone < img.h) return true;
    // Copying the canvas into a frame costs a full screen, however small the image was.
    budget = budget > static_cast<uint64_t>(m_width) * m_height ? budget - static_cast<uint64_t>(m_width) * m_height : 0;
    FinishImage();
    return true;
}

void Decoder::FinishImage() {
    Image& img = *m_image;
    // The copy comes before the disposal, which changes the canvas only for the image that
    // follows.
    m_ready.push_back(Frame{m_canvas, img.delay});
    ++m_imageCount;
    const int cw = img.cx1 - img.cx0;
    if (img.disposal == 2) {
        for (int y = img.cy0; y < img.cy1; ++y)
            std::memset(&m_canvas[(static_cast<std::size_t>(y) * m_width + img.cx0) * 4], 0, static_cast<std::size_t>(cw) * 4);
    } else if (img.disposal == 3) {
        for (int y = img.cy0; y < img.cy1; ++y)
            std::memcpy(&m_canvas[(static_cast<std::size_t>(y) * m_width + img.cx0) * 4],
                        &img.saved[static_cast<std::size_t>(y - img.cy0) * cw * 4], static_cast<std::size_t>(cw) * 4);
    }
    // With no image open, Step goes back to reading records.
    m_image.reset();
}

std::vector<Frame> Decoder::TakeFrames() {
    std::vector<Frame> out;
    // The swap hands the frames over without copying pixels and leaves m_ready empty for the
    // following steps.
    out.swap(m_ready);
    return out;
}

}  // namespace gif
