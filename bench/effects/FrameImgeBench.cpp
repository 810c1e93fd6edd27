// One engine frame of 1,000 flip-books beside a plain loop setting the same images' sprites.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "presentation/EffectHelpers.h"

namespace {

constexpr int kBooks = 1000;

std::vector<std::shared_ptr<engine::Sprite>> Sprites() {
    auto tex = std::make_shared<engine::Texture2D>(16, 16);
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(engine::Sprite::Create(tex, engine::Rect{0, 0, 16, 16}, engine::Vector2{0.5f, 0.5f}));
    return out;
}

// Flip-books at a frame rate above the engine's, so every one steps every frame.
void BM_PlayFrameOfFrameImges(benchmark::State& st) {
    testsupport::FrameDriver driver;
    const auto sprites = Sprites();
    std::vector<std::shared_ptr<Orv::FrameImge>> books;
    for (int i = 0; i < kBooks; ++i) {
        auto go = engine::GameObject::Create("Book", true);
        go->AddComponent<engine::ui::Image>();
        auto b = go->AddComponent<Orv::FrameImge>();
        b->fps = 1000;
        for (const auto& s : sprites) b->AddSprite(s);
        b->SetUp();
        b->Play();
        books.push_back(b);
    }
    driver.Step();
    for (auto _ : st) driver.Step(1.0f / 60);
}
BENCHMARK(BM_PlayFrameOfFrameImges)->Unit(benchmark::kMicrosecond);

// Baseline: the same 1,000 images, a loop setting each one's next sprite before the frame.
void BM_PlayFrameSettingSpritesDirectly(benchmark::State& st) {
    testsupport::FrameDriver driver;
    const auto sprites = Sprites();
    std::vector<std::shared_ptr<engine::ui::Image>> images;
    for (int i = 0; i < kBooks; ++i)
        images.push_back(engine::GameObject::Create("Image", true)->AddComponent<engine::ui::Image>());
    driver.Step();
    std::size_t n = 0;
    for (auto _ : st) {
        ++n;
        for (auto& im : images) im->SetSprite(sprites[n % sprites.size()]);
        driver.Step(1.0f / 60);
    }
}
BENCHMARK(BM_PlayFrameSettingSpritesDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
