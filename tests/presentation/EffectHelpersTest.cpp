// The material, sprite and particle helpers and the particle stand-in they drive.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "presentation/EffectHelpers.h"

namespace {

using engine::GameObject;

// The looping system wraps its clock at the duration, while the one-shot holds its clock there and
// keeps playing until the last particles can have died, which is duration plus start lifetime: 1 +
// 0.5 = 1.5 s.
TEST(ParticleSystem, LoopsWrapAndAOneShotStopsAfterItsDurationAndLifetime) {
    testsupport::FrameDriver driver;
    auto looping = GameObject::Create("Loop")->AddComponent<engine::ParticleSystem>();
    looping->duration = 1;
    auto once = GameObject::Create("Once")->AddComponent<engine::ParticleSystem>();
    once->loop = false;
    once->duration = 1;
    once->startLifetime = 0.5f;
    EXPECT_TRUE(looping->isPlaying() && once->isPlaying());  // play on wake
    // Twelve steps make 1.2 s, so the loop has wrapped to 0.2 and the one-shot is past its
    // duration but still inside the 1.5 s.
    driver.Steps(12, 0.1f);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_NEAR(looping->time(), 0.2f, 1e-4);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_FLOAT_EQ(once->time(), 1.0f);
    // Sixteen steps in all reach 1.6 s, just beyond the end of the one-shot's last particle
    // lifetime.
    driver.Steps(4, 0.1f);
    EXPECT_TRUE(once->isStopped());
    once->SetTime(0);
    once->Play();
    driver.Steps(3, 0.1f);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.3f, 1e-4);
}

// The two helpers on one object write to the default UI material, so an unrelated image that has
// no material of its own must show the same values.
TEST(EffectHelpers, MaterialWritersClampAndWriteTheSharedDefaultMaterial) {
    testsupport::FrameDriver driver;
    auto a = GameObject::Create("A", true);
    a->AddComponent<engine::ui::Image>();
    auto other = GameObject::Create("Other", true)->AddComponent<engine::ui::Image>();
    auto blur = a->AddComponent<UIEffectBlur>();
    auto change = a->AddComponent<UIChangeBlurValue>();
    change->value = 2.5f;
    change->m_color = engine::Color{1, 0, 0, 1};
    // There is no Image on this object, so the helper finds nothing to write to and its flag has
    // to stay false.
    auto noImage = GameObject::Create("Bare", true)->AddComponent<UIChangeBlurValue>();
    auto mat = std::make_shared<engine::Material>("UI/Anim");
    auto ani = GameObject::Create("Ani")->AddComponent<MatAni>();
    ani->targetMaterial = mat;
    ani->parameterName = "_Fade";
    ani->value = 0.25f;
    auto shared = engine::ui::Graphic::defaultGraphicMaterial();
    // 1.4 becomes 1, -0.2 becomes 0 and 0.6 passes as it is. The clamped number is also written
    // back into the component's own field.
    for (float in : {1.4f, -0.2f, 0.6f}) {
        blur->blurFactor = in;
        driver.Step();
        const float want = std::clamp(in, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(blur->blurFactor, want);
        EXPECT_FLOAT_EQ(other->materialForRendering()->GetFloat("_BlurFactor"), want);
    }
    EXPECT_EQ(blur->uiEffectBlur, shared);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Size"), 2.5f);
    EXPECT_EQ(shared->GetColor("_Color"), (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(noImage->IsSetValue);
    EXPECT_FLOAT_EQ(mat->GetFloat("_Fade"), 0.25f);
    // The null confirms that the values read above came from the fallback material and not from
    // one assigned to this image.
    EXPECT_EQ(other->material(), nullptr);
}

TEST(EffectHelpers, RotatorTurnsADegreeASecondAboutItsOwnX) {
    testsupport::FrameDriver driver;
    auto go = GameObject::Create("Spin");
    go->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
    go->AddComponent<Rotator>();
    driver.Steps(60, 1.0f / 60.0f);
    // Multiplying the extra degree on the right turns about the object's own X axis, which the 90
    // degree start has swung away from the world's X.
    const auto want = engine::Quaternion::Euler(0, 90, 0) * engine::Quaternion::Euler(1, 0, 0);
    const auto got = go->transform()->localRotation();
    // The absolute dot product is used because q and -q are the same rotation. One degree of error
    // gives cos 0.5° = 0.99996, about 4e-5 short of 1, so the tolerance still catches a rotator
    // that did not turn.
    EXPECT_NEAR(std::abs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1.0, 1e-5);
}

TEST(EffectHelpers, SortingOrdersForRenderersAndParticleRenderers) {
    testsupport::FrameDriver driver;
    auto sprite = GameObject::Create("Sprite");
    auto sr = sprite->AddComponent<engine::SpriteRenderer>();
    sprite->AddComponent<RendererSorting>()->sortingOrder = 12;
    // An order of 0 leaves the root's own renderer at its 3, while 7 overrides it. The active
    // child ends at the given order in both rounds and does not take over the root's 3.
    for (int z : {0, 7}) {
        auto root = GameObject::Create("Fx");
        auto own = root->AddComponent<engine::ParticleSystemRenderer>();
        own->sortingOrder = 3;
        auto child = GameObject::Create("Child");
        child->transform()->SetParent(root->transform());
        auto active = child->AddComponent<engine::ParticleSystemRenderer>();
        auto hidden = GameObject::Create("Hidden");
        hidden->transform()->SetParent(root->transform());
        auto off = hidden->AddComponent<engine::ParticleSystemRenderer>();
        // Deactivated before the sorting helper is added, so the helper passes it by and it keeps
        // order 0 even when z is 7.
        hidden->SetActive(false);
        root->AddComponent<ParticleRenderSortingOrder>()->SetZOrder(z);
        driver.Step();
        EXPECT_EQ(own->sortingOrder, z ? z : 3) << z;
        EXPECT_EQ(active->sortingOrder, z) << z;
        EXPECT_EQ(off->sortingOrder, 0) << z;
    }
    EXPECT_EQ(sr->sortingOrder, 12);
}

// The first system needs 0.5 + 0.5 = 1 s to finish and the child's needs 1 + 1 = 2 s, which leaves
// a window where only one of them is done.
TEST(EffectHelpers, ReseterRewindsOnDespawnAndAutoDestructionWaitsForEverySystem) {
    testsupport::FrameDriver driver;
    auto fx = GameObject::Create("Fx");
    auto ps = fx->AddComponent<engine::ParticleSystem>();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->startLifetime = 0.5f;
    auto child = GameObject::Create("Child");
    child->transform()->SetParent(fx->transform());
    auto longer = child->AddComponent<engine::ParticleSystem>();
    longer->loop = false;
    longer->duration = 1;
    longer->startLifetime = 1;
    fx->AddComponent<ParticleReseter>();
    driver.Steps(3, 0.1f);
    // The message is sent to the root alone, yet the child's system must be rewound as well. Both
    // had run for 0.3 s.
    fx->SendMessage("OnDespawned");
    EXPECT_FLOAT_EQ(ps->time(), 0);
    EXPECT_FLOAT_EQ(longer->time(), 0);

    fx->AddComponent<ParticleAutoDestruction>();
    // Counted from the rewind, this reaches 1.5 s, between the two ends at 1 s and 2 s. The ten
    // steps after it reach 2.5 s and let the object go.
    driver.Steps(15, 0.1f);  // the first system is done, the child's is not
    EXPECT_TRUE(engine::IsAlive(fx));
    driver.Steps(10, 0.1f);
    EXPECT_FALSE(engine::IsAlive(fx));

    // With no particle system to wait for, the object counts as finished on its first frame.
    auto empty = GameObject::Create("Empty");
    empty->AddComponent<ParticleAutoDestruction>();
    driver.Step();
    EXPECT_FALSE(engine::IsAlive(empty));
}

TEST(EffectHelpers, FrameImgePlaysOnceAndStopsOnTheLastSprite) {
    testsupport::FrameDriver driver;
    auto tex = std::make_shared<engine::Texture2D>(4, 1);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < 4; ++i) sprites.push_back(engine::Sprite::Create(tex, engine::Rect{static_cast<float>(i), 0, 1, 1}, {0.5f, 0.5f}));
    auto go = GameObject::Create("Book", true);
    auto image = go->AddComponent<engine::ui::Image>();
    auto book = go->AddComponent<Orv::FrameImge>();
    // The flags and sprites are set after AddComponent, so the test relies on the component
    // reading them no earlier than its first frame.
    book->playOnce = true;
    book->playOnAwake = true;
    for (auto& s : sprites) book->AddSprite(s);
    // 1/30 s per step at 1/60 s frames: each sprite shows for two or three frames.
    std::vector<std::pair<std::shared_ptr<engine::Sprite>, int>> shown;
    for (int i = 0; i < 40; ++i) {
        driver.Step(1.0f / 60.0f);
        // Collapses the frames into runs of one sprite with a frame count, so a skipped, repeated
        // or wrapped sprite would change the number of runs.
        if (shown.empty() || shown.back().first != image->sprite()) shown.push_back({image->sprite(), 0});
        ++shown.back().second;
    }
    ASSERT_EQ(shown.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[static_cast<std::size_t>(i)].first, sprites[static_cast<std::size_t>(i)]);
        // Only a lower bound is checked, because the last sprite stays up for the rest of the 40
        // frames.
        EXPECT_GE(shown[static_cast<std::size_t>(i)].second, 2);
    }
    EXPECT_FALSE(book->m_isPlaying);
    // The index is back at 0 while the image still shows the last sprite, which is why a later
    // Play starts from the first one.
    EXPECT_EQ(book->m_curIndex, 0);
    EXPECT_EQ(image->sprite(), sprites[3]);
    book->Play();
    driver.Step();
    EXPECT_EQ(image->sprite(), sprites[0]);
    book->Stop();
    EXPECT_EQ(image->sprite(), sprites[0]);
    // Sprites added after SetUp wait for the next one.
    book->AddSprite(sprites[1]);
    EXPECT_EQ(book->m_frameLength, 4);
    book->SetUp();
    EXPECT_EQ(book->m_frameLength, 5);
}

}  // namespace
