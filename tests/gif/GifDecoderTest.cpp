// The sliced GIF decoder: composition by disposal, transparency, colour maps, interlacing,
// delays and loop counts, clipping, caps and hostile files.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GifFixture.h"
#include "gif/GifDecoder.h"

namespace {

using gif::Decoder;
using testsupport::FlatImage;
using testsupport::GifImageSpec;
using testsupport::GifPicture;
using testsupport::MakeGif;
using Px = std::array<uint8_t, 4>;

// Builds small GIF files in memory, runs them through the decoder and compares composed pixels,
// delays and counts with what each file asked for. DecodeAll covers the plain path: run to the
// end, check the status, take the frames. Tests that need slices, limits, loop counts or failures
// drive a Decoder themselves, the failing ones mostly with patched bytes of a good file. Pictures
// are filled with indices into this map, so 1, 2 and 3 mean red, green and blue.
const std::vector<testsupport::Rgb> kMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr Px kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// The buffer holds the whole screen row by row, 4 bytes to a pixel, so w has to be the screen's
// width even if the image drawn was narrower. At(f, 4, 1, 2) reads from byte (2 * 4 + 1) * 4 = 36.
// x and y must lie on the screen.
Px At(const gif::Frame& f, int w, int x, int y) {
    const auto* p = &f.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A wrong status is recorded without stopping and the frames go back either way, which is why
// callers assert the frame count before they index.
std::vector<gif::Frame> DecodeAll(const std::vector<uint8_t>& bytes, Decoder::Status expect = Decoder::Status::Done) {
    Decoder d(bytes);
    EXPECT_EQ(d.Run(), expect) << d.error();
    return d.TakeFrames();
}

TEST(GifDecoder, ComposesEachImageOverTheLastByItsDisposal) {
    struct Case {
        int disposal;
        Px atOverlap;  // what the third picture shows where the second image was
    } cases[] = {{0, kGreen}, {1, kGreen}, {2, kClear}, {3, kRed}};
    // Red fills the screen, green covers (1,1) to (2,2) and blue then touches only (0,0), so pixel
    // (2,2) of the third picture shows what the green image left: 0 and 1 keep it, 2 clears it, 3
    // brings back the red from before it.
    for (const Case& c : cases) {
        GifPicture picture{4, 4, kMap, -1, {}};
        picture.images.push_back(FlatImage(0, 0, 4, 4, 1));
        GifImageSpec second = FlatImage(1, 1, 2, 2, 2);
        second.disposal = c.disposal;
        picture.images.push_back(second);
        picture.images.push_back(FlatImage(0, 0, 1, 1, 3));
        const auto frames = DecodeAll(MakeGif(picture));
        ASSERT_EQ(frames.size(), 3u) << c.disposal;
        // A disposal acts only when the next image is composed, so the second picture shows its
        // green in all four cases.
        EXPECT_EQ(At(frames[1], 4, 1, 1), kGreen) << c.disposal;
        EXPECT_EQ(At(frames[1], 4, 0, 0), kRed) << c.disposal;
        EXPECT_EQ(At(frames[2], 4, 2, 2), c.atOverlap) << c.disposal;
        EXPECT_EQ(At(frames[2], 4, 0, 0), kBlue) << c.disposal;
        EXPECT_EQ(At(frames[2], 4, 3, 3), kRed) << c.disposal;
    }
}

TEST(GifDecoder, TransparentIndexLocalMapAndRowsFromTheTop) {
    GifPicture picture{3, 2, kMap, -1, {}};
    picture.images.push_back(FlatImage(0, 0, 3, 2, 1));
    GifImageSpec over;
    over.width = 3;
    over.height = 2;
    over.indices = {0, 2, 0, 3, 3, 0};  // index 0 is transparent; the local map swaps green and blue
    over.transparent = 0;
    over.localMap = {{9, 9, 9}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
    picture.images.push_back(over);
    const auto frames = DecodeAll(MakeGif(picture));
    ASSERT_EQ(frames.size(), 2u);
    // Row 0 holds 0, 2, 0: the zeros let the red below through, and 2 is blue in the local map.
    // Row 1 begins with 3, green here; rows read from the bottom up would fail at (1,0) and (0,1).
    EXPECT_EQ(At(frames[1], 3, 0, 0), kRed);
    EXPECT_EQ(At(frames[1], 3, 1, 0), kBlue);
    EXPECT_EQ(At(frames[1], 3, 2, 0), kRed);
    EXPECT_EQ(At(frames[1], 3, 0, 1), kGreen);
    EXPECT_EQ(At(frames[1], 3, 2, 1), kRed);
    // Without a transparent index, the first image starts from a transparent screen only
    // where it draws nothing: here it covers all.
    EXPECT_EQ(At(frames[0], 3, 2, 1), kRed);
}

TEST(GifDecoder, InterlacedRowsLandInPlace) {
    // The four passes start at rows 0, 4, 2 and 1, so the height decides which of them have rows:
    // 1 uses just the first, 2 adds the last, 3 the third, 5 the second, and 9 gives the first
    // pass another row.
    for (int h : {1, 2, 3, 5, 8, 9, 17}) {
        GifPicture picture{1, h, kMap, -1, {}};
        GifImageSpec img;
        img.width = 1;
        img.height = h;
        img.interlaced = true;
        for (int y = 0; y < h; ++y) img.indices.push_back(static_cast<uint8_t>(1 + y % 3));
        picture.images.push_back(img);
        const auto frames = DecodeAll(MakeGif(picture));
        ASSERT_EQ(frames.size(), 1u);
        for (int y = 0; y < h; ++y) {
            const Px want = y % 3 == 0 ? kRed : y % 3 == 1 ? kGreen : kBlue;
            EXPECT_EQ(At(frames[0], 1, 0, y), want) << "height " << h << " row " << y;
        }
    }
}

TEST(GifDecoder, DelaysInSecondsAndTheLoopCountAsStored) {
    struct Case {
        int loop;
        int want;
    } loops[] = {{-1, 0}, {0, 0}, {1, 1}, {5, 5}, {65535, 65535}};
    for (const Case& c : loops) {
        GifPicture picture{2, 2, kMap, c.loop, {}};
        for (int delay : {0, 7, 250}) picture.images.push_back(FlatImage(0, 0, 2, 2, 1, delay));
        Decoder d(MakeGif(picture));
        ASSERT_EQ(d.Run(), Decoder::Status::Done);
        EXPECT_EQ(d.loopCount(), c.want);
        EXPECT_EQ(d.width(), 2);
        EXPECT_EQ(d.height(), 2);
        const auto frames = d.TakeFrames();
        ASSERT_EQ(frames.size(), 3u);
        // Delays are stored in hundredths of a second, so 7 becomes 0.07; a delay of 0 stays 0 and
        // is not raised to a minimum.
        EXPECT_FLOAT_EQ(frames[0].delaySeconds, 0.0f);
        EXPECT_FLOAT_EQ(frames[1].delaySeconds, 0.07f);
        EXPECT_FLOAT_EQ(frames[2].delaySeconds, 2.5f);
    }
}

TEST(GifDecoder, ImagesOutsideOrLargerThanTheScreenAreClipped) {
    GifPicture picture{4, 4, kMap, -1, {}};
    picture.images.push_back(FlatImage(2, 2, 8, 8, 2));    // runs off the bottom right
    picture.images.push_back(FlatImage(100, 0, 5, 5, 3));  // wholly outside
    const auto frames = DecodeAll(MakeGif(picture));
    ASSERT_EQ(frames.size(), 2u);
    // Of the 8 x 8 image only columns and rows 2 and 3 lie on the screen; (1,1) stays transparent
    // because nothing has drawn there.
    EXPECT_EQ(At(frames[0], 4, 1, 1), kClear);
    EXPECT_EQ(At(frames[0], 4, 2, 2), kGreen);
    EXPECT_EQ(At(frames[0], 4, 3, 3), kGreen);
    EXPECT_EQ(frames[1].rgba, frames[0].rgba);
}

TEST(GifDecoder, StepsSpreadTheWorkAndGiveTheSamePictures) {
    GifPicture picture{16, 16, kMap, 2, {}};
    for (int i = 0; i < 5; ++i) picture.images.push_back(FlatImage(i, i, 8, 8, static_cast<uint8_t>(1 + i % 3)));
    const auto bytes = MakeGif(picture);
    const auto whole = DecodeAll(bytes);
    Decoder d(bytes);
    std::vector<gif::Frame> sliced;
    int steps = 0;
    // TakeFrames hands over what was finished since the last call; a frame returned twice would
    // break the size check below. The counter takes in just the calls that ended with work left.
    while (d.Step(16) == Decoder::Status::Running) {
        for (auto& f : d.TakeFrames()) sliced.push_back(std::move(f));
        ++steps;
    }
    // The call that ends the loop may itself have finished a frame, so the rest is fetched once
    // more.
    for (auto& f : d.TakeFrames()) sliced.push_back(std::move(f));
    ASSERT_EQ(d.status(), Decoder::Status::Done);
    EXPECT_GT(steps, 10);
    ASSERT_EQ(sliced.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(sliced[i].rgba, whole[i].rgba) << i;
}

// Offsets of the fixture's fields, for patching by hand: the logical screen at 6, the
// first image descriptor after the header, the global map and one control extension.
std::vector<uint8_t> OneImage(int w = 4, int h = 4) {
    GifPicture picture{w, h, kMap, -1, {}};
    picture.images.push_back(FlatImage(0, 0, w, h, 1));
    return MakeGif(picture);
}
// The scan starts behind the 13 bytes of header and screen and the 4 colours of 3 bytes each,
// since a colour byte could also be 0x2C. A result of 0 means none was found, as a real hit is at
// 25 or later.
std::size_t DescriptorAt(const std::vector<uint8_t>& g) {
    for (std::size_t i = 13 + 12; i < g.size(); ++i)
        if (g[i] == 0x2C) return i;
    return 0;
}
// GIF numbers are stored low byte first: 8193, or 0x2001, is written as 01 20.
void Put16(std::vector<uint8_t>& g, std::size_t at, int v) {
    g[at] = static_cast<uint8_t>(v & 0xff);
    g[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(GifDecoder, HostileFilesFailWithoutPictures) {
    const auto good = OneImage();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not a GIF", std::vector<uint8_t>{'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    auto zeroWide = good;
    Put16(zeroWide, 6, 0);
    cases.push_back({"screen 0 wide", zeroWide});
    auto huge = good;
    Put16(huge, 8, 8193);
    cases.push_back({"screen 8193 high", huge});
    auto giant = good;
    // Width and height sit 5 and 7 bytes into the descriptor. Their product here is 4294836225,
    // more than a signed 32-bit number can hold.
    Put16(giant, DescriptorAt(giant) + 5, 65535);
    Put16(giant, DescriptorAt(giant) + 7, 65535);
    cases.push_back({"image of 65535 x 65535", giant});
    auto codeSize = good;
    codeSize[DescriptorAt(codeSize) + 10] = 12;
    cases.push_back({"code size 12", codeSize});
    // The global map's flag cleared and its 4 colours cut out; the image has no map of its own.
    std::vector<uint8_t> noMap(good.begin(), good.begin() + 13);
    // The flag is the top bit of byte 10. Cutting the colours as well keeps the blocks behind them
    // readable, so the missing map is the only thing wrong with the file.
    noMap[10] &= 0x7F;
    noMap.insert(noMap.end(), good.begin() + 13 + 12, good.end());
    cases.push_back({"no colour map", noMap});
    GifPicture noImage{4, 4, kMap, 3, {}};
    cases.push_back({"no image", MakeGif(noImage)});
    for (const auto& [name, bytes] : cases) {
        Decoder d(bytes);
        EXPECT_EQ(d.Run(), Decoder::Status::Failed) << name;
        EXPECT_FALSE(d.error().empty()) << name;
        EXPECT_TRUE(d.TakeFrames().empty()) << name;
    }
}

TEST(GifDecoder, EveryTruncationFails) {
    GifPicture picture{8, 8, kMap, 1, {}};
    picture.images.push_back(FlatImage(0, 0, 8, 8, 1));
    GifImageSpec inter = FlatImage(1, 1, 6, 6, 2);
    inter.interlaced = true;
    inter.disposal = 3;
    picture.images.push_back(inter);
    const auto full = MakeGif(picture);
    // Prefixes run from no byte at all to the file short of its last byte, so even a missing end
    // fails. Decoding the whole file afterwards shows that the cuts cause the failures.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        Decoder d(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(d.Run(), Decoder::Status::Failed) << "cut at " << cut;
    }
    Decoder whole(full);
    EXPECT_EQ(whole.Run(), Decoder::Status::Done);
}

TEST(GifDecoder, TheCapsCountDecodedAndComposedPixels) {
    GifPicture picture{64, 64, kMap, -1, {}};
    for (int i = 0; i < 4; ++i) picture.images.push_back(FlatImage(0, 0, 64, 64, 1));
    const auto bytes = MakeGif(picture);
    // Four pictures of 4096 pixels: 16384 in all passes, one fewer fails.
    Decoder fits(bytes, gif::Limits{8192, 16384});
    EXPECT_EQ(fits.Run(), Decoder::Status::Done);
    Decoder over(bytes, gif::Limits{8192, 16383});
    EXPECT_EQ(over.Run(), Decoder::Status::Failed);
    // A small screen with a large clipped image: the decoded rectangle counts.
    GifPicture clipped{4, 4, kMap, -1, {FlatImage(0, 0, 200, 200, 1)}};
    // The image decodes 200 x 200 = 40000 pixels, one over the limit, though the screen shows only
    // 16 of them.
    Decoder rect(MakeGif(clipped), gif::Limits{8192, 39999});
    EXPECT_EQ(rect.Run(), Decoder::Status::Failed);
}

}  // namespace
