// Animated GIFs, each beside a baseline: a 100-frame 256 x 256 file decoded through
// UniGifImage (stepped frame by frame until Ready) beside giflib's whole-file decode and the
// same composition in a plain loop; one engine frame of 1,000 playing UniGifImage beside a
// loop that sets the same textures on 1,000 raw images.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "GifFixture.h"
#include "TempDir.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "presentation/UniGifImage.h"

namespace {

constexpr int kSide = 256;
constexpr int kFrames = 100;

// The file is encoded on the first call and kept in a function-local static, so both decode
// benchmarks read the same bytes.
const std::vector<uint8_t>& Movie() {
    static const std::vector<uint8_t> bytes = [] {
        testsupport::GifPicture picture{kSide, kSide, {}, 0, {}};
        for (int i = 0; i < 16; ++i)
            picture.globalMap.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>(i * 7)});
        for (int f = 0; f < kFrames; ++f) {
            // Alternate whole pictures and smaller patches with a transparent colour.
            const int side = f % 2 ? kSide : kSide / 2;
            testsupport::GifImageSpec img;
            // An even frame is a 128 px patch at offset 64, covering pixels 64 to 191 on both
            // axes; an odd frame covers the whole picture from 0.
            img.left = img.top = f % 2 ? 0 : kSide / 4;
            img.width = img.height = side;
            img.delayHundredths = 4;
            // 2 is the GIF disposal that clears the image's rectangle before the next one, and 1
            // leaves it in place. Frames 0, 3, 6 and so on clear, so the cycle of three meets the
            // cycle of two and both large and small images get cleared.
            img.disposal = f % 3 == 0 ? 2 : 1;
            // Colour 0 is transparent in the small patches, while -1 stands for no transparent
            // colour in the whole pictures.
            img.transparent = f % 2 ? -1 : 0;
            // The indices form 8 px squares in diagonal bands that shift by one colour per frame:
            // x = 20, y = 9, f = 3 gives 2 + 1 + 3 = 6. The modulo keeps every index inside the
            // 16-entry map.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) img.indices.push_back(static_cast<uint8_t>((x / 8 + y / 8 + f) % 16));
            picture.images.push_back(std::move(img));
        }
        return testsupport::MakeGif(picture);
    }();
    return bytes;
}

void BM_UniGifImageDecode(benchmark::State& st) {
    testsupport::FrameDriver driver;
    testsupport::TempDir dir;
    dir.Write("movie.gif", std::string(Movie().begin(), Movie().end()));
    const std::string path = (dir / "movie.gif").string();
    auto go = engine::GameObject::Create("Gif", true);
    go->AddComponent<engine::ui::RawImage>();
    auto image = go->AddComponent<UniGifImage>();
    // One frame passes here so that whatever the new object does on its first frame stays out of
    // the timed loop.
    driver.Step();
    for (auto _ : st) {
        // The same component reloads the file each time. From the second iteration on, the wait
        // below depends on this call having moved the state off Ready before it returns, or it
        // would end without stepping.
        image->SetGifFromUrl(path, false);
        while (image->nowState() != UniGifImage::State::Ready) driver.Step();
        benchmark::DoNotOptimize(image->m_gifTextureList.data());
    }
    // Items are GIF frames, not files, so the reported rate is frames decoded per second and
    // compares directly with the baseline.
    st.SetItemsProcessed(st.iterations() * kFrames);
}
BENCHMARK(BM_UniGifImageDecode)->Unit(benchmark::kMillisecond);

// Baseline: giflib reads the whole file at once; the pictures are composed by the same rules
// and each copied out, as the frame textures are.
void BM_GiflibSlurpAndCompose(benchmark::State& st) {
    // The read cursor handed to giflib. It borrows the static bytes, and a new one is made per
    // iteration so that each decode starts at position 0.
    struct Src {
        const std::vector<uint8_t>* b;
        std::size_t pos = 0;
    };
    for (auto _ : st) {
        Src src{&Movie()};
        int err = 0;
        // giflib takes a plain function pointer, so the lambda can capture nothing and finds its
        // cursor through UserData.
        GifFileType* f = DGifOpen(&src, [](GifFileType* g, GifByteType* out, int n) {
            auto* s = static_cast<Src*>(g->UserData);
            // A request is cut to what is left: with 10 bytes remaining and 256 asked for, 10 are
            // copied and returned. At the end this gives 0, which giflib treats as a failed read.
            const int take = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), s->b->size() - s->pos));
            std::memcpy(out, s->b->data() + s->pos, static_cast<std::size_t>(take));
            s->pos += static_cast<std::size_t>(take);
            return take;
        }, &err);
        DGifSlurp(f);
        // RGBA, starting fully transparent, and kept across the images because each one draws over
        // what the earlier ones left.
        std::vector<uint8_t> canvas(static_cast<std::size_t>(f->SWidth) * f->SHeight * 4, 0);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < f->ImageCount; ++i) {
            const SavedImage& im = f->SavedImages[i];
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(f, i, &gcb);
            // An image's own colour map takes precedence over the file's global one.
            const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : f->SColorMap;
            const GifImageDesc& d = im.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int idx = im.RasterBits[y * d.Width + x];
                    // A transparent pixel is skipped, not written, so the colour already on the
                    // canvas shows through.
                    if (idx == gcb.TransparentColor) continue;
                    // Source rows are as wide as the image, canvas rows as wide as the screen. The
                    // first pixel of frame 0, at left 64 and top 64, lands at byte (64 * 256 + 64)
                    // * 4 = 65,792.
                    uint8_t* p = &canvas[((static_cast<std::size_t>(d.Top + y)) * f->SWidth + d.Left + x) * 4];
                    p[0] = map->Colors[idx].Red;
                    p[1] = map->Colors[idx].Green;
                    p[2] = map->Colors[idx].Blue;
                    p[3] = 255;
                }
            // The copy must come before the disposal below, which affects only what the next image
            // is drawn on.
            frames.push_back(canvas);
            // Only the image's own rectangle is cleared, row by row, back to transparent. Other
            // disposal modes leave the canvas as it is, which is enough for the modes 1 and 2 that
            // Movie() writes.
            if (gcb.DisposalMode == DISPOSE_BACKGROUND)
                for (int y = 0; y < d.Height; ++y)
                    std::memset(&canvas[((static_cast<std::size_t>(d.Top + y)) * f->SWidth + d.Left) * 4], 0,
                                static_cast<std::size_t>(d.Width) * 4);
        }
        benchmark::DoNotOptimize(frames.data());
        DGifCloseFile(f, &err);
    }
    st.SetItemsProcessed(st.iterations() * kFrames);
}
BENCHMARK(BM_GiflibSlurpAndCompose)->Unit(benchmark::kMillisecond);

constexpr int kPlayers = 1000;

// 1,000 images each playing a 3-frame GIF with delays of 0, so every engine frame advances
// every one of them.
void BM_PlayFrameOfUniGifImages(benchmark::State& st) {
    testsupport::FrameDriver driver;
    testsupport::GifPicture picture{4, 4, {{0, 0, 0}, {255, 0, 0}}, 0, {}};
    for (int i = 0; i < 3; ++i) picture.images.push_back(testsupport::FlatImage(0, 0, 4, 4, 1, 0));
    const auto gif = testsupport::MakeGif(picture);
    testsupport::TempDir dir;
    dir.Write("p.gif", std::string(gif.begin(), gif.end()));
    std::vector<std::shared_ptr<UniGifImage>> images;
    for (int i = 0; i < kPlayers; ++i) {
        auto go = engine::GameObject::Create("Gif", true);
        go->AddComponent<engine::ui::RawImage>();
        images.push_back(go->AddComponent<UniGifImage>());
    }
    driver.Step();
    for (auto& im : images) im->SetGifFromUrl((dir / "p.gif").string(), true);
    // Loading is spread over engine frames, so these ten untimed steps give the images time to
    // load and begin playing before measurement starts.
    for (int i = 0; i < 10; ++i) driver.Step();
    for (auto _ : st) driver.Step();
    // The last image to be started stands for the rest: if it isn't playing by now, the result is
    // reported as an error instead of a time.
    if (images.back()->nowState() != UniGifImage::State::Playing) st.SkipWithError("not playing");
}
BENCHMARK(BM_PlayFrameOfUniGifImages)->Unit(benchmark::kMicrosecond);

// Baseline: the engine frame with the same 1,000 raw images, a plain loop setting each one's
// next texture.
void BM_PlayFrameSettingTexturesDirectly(benchmark::State& st) {
    testsupport::FrameDriver driver;
    std::vector<std::shared_ptr<engine::Texture2D>> textures;
    for (int i = 0; i < 3; ++i) textures.push_back(std::make_shared<engine::Texture2D>(4, 4));
    std::vector<std::shared_ptr<engine::ui::RawImage>> raws;
    for (int i = 0; i < kPlayers; ++i)
        raws.push_back(engine::GameObject::Create("Raw", true)->AddComponent<engine::ui::RawImage>());
    driver.Step();
    std::size_t n = 0;
    for (auto _ : st) {
        // Counting up before use gives textures 1, 2, 0, 1 and so on, so each image gets a
        // different texture from the one it held and no call is a repeat of the same value.
        ++n;
        for (auto& r : raws) r->SetTexture(textures[n % 3]);
        driver.Step();
    }
}
BENCHMARK(BM_PlayFrameSettingTexturesDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
