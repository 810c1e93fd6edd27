// Camera image effects: the pooled temporaries, the per-camera chain, the copies and what the
// four effects feed their shaders frame by frame.
#include <gtest/gtest.h>

#include "engine/AnimationCurve.h"

#include <memory>
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "presentation/FullScreenEffects.h"

using namespace engine;

namespace {

// Records what the chain hands it and copies through.
class Recorder : public Behaviour, public ImageEffect {
public:
    // Source and destination of each call, in order; a null destination is the screen. Holding the
    // pointers keeps them comparable after the chain has given its temporaries back.
    std::vector<std::pair<std::shared_ptr<RenderTexture>, std::shared_ptr<RenderTexture>>> calls;
    void OnRenderImage(const std::shared_ptr<RenderTexture>& s, const std::shared_ptr<RenderTexture>& d) override {
        calls.emplace_back(s, d);
        // Without this copy the next effect, or the camera's target, would not receive the image.
        Graphics::Blit(s, d);
    }
};

// Common setting for the camera tests: a fixed screen size, an orthographic camera and an empty
// copy record. The driver is declared first, so it exists before the camera object is created and
// outlives it.
struct Scene {
    testsupport::FrameDriver driver;
    std::shared_ptr<GameObject> camObject = GameObject::Create("Cam");
    std::shared_ptr<Camera> cam;
    Scene() {
        // The expected sizes below are worked out from this resolution, such as the quarter-size
        // snapshot of 333 x 187.
        Screen::SetResolution(1334, 750);
        Graphics::ClearBlitRecord();
        cam = camObject->AddComponent<Camera>();
        cam->orthographic = true;
    }
    ~Scene() {
        // The temporary pool and the image-effects switch are shared by the whole process, so both
        // are put back here to keep one test from changing the next.
        RenderTexture::ClearTemporaryPool();
        SystemInfo::SetSupportsImageEffects(true);
    }
    // The last copy that went through a material.
    const Graphics::BlitRecord* LastShaded() const {
        const auto& b = Graphics::blits();
        // Searches from the newest record back; a record with null values is a plain copy. The
        // result points into the record, so callers read it before they step the driver again.
        for (auto it = b.rbegin(); it != b.rend(); ++it)
            if (it->values) return &*it;
        return nullptr;
    }
};

TEST(RenderTexturePool, HandsOutReusesAndRefusesSizesBelowOne) {
    testsupport::FrameDriver driver;
    testsupport::LogCapture log;
    // A zero width and a negative height are each refused with a null result and one logged error,
    // hence the two errors counted next.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}}) EXPECT_EQ(RenderTexture::GetTemporary(w, h), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2);
    auto a = RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::RGB111110Float, FilterMode::Point);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->format(), RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(a->filterMode, FilterMode::Point);
    EXPECT_TRUE(a->IsCreated());
    // The first texture is still held, so this request must create another one, leaving two held.
    auto b = RenderTexture::GetTemporary(64, 32);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::temporaryHeldCount(), 2);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(a);  // twice: nothing more
    // Releasing drops the texture's contents but keeps the object in the pool, where a matching
    // request can find it.
    EXPECT_FALSE(a->IsCreated());
    EXPECT_EQ(RenderTexture::temporaryHeldCount(), 1);
    EXPECT_EQ(RenderTexture::temporaryPooledCount(), 1);
    // Size and format match the pooled texture, so the same object comes back. Its filter mode is
    // taken from the new request, whose default is Bilinear, and not left at Point.
    EXPECT_EQ(RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::RGB111110Float), a);  // reused
    EXPECT_EQ(a->filterMode, FilterMode::Bilinear);
    // A texture that did not come from the pool is ignored, so the count stays at the two still
    // held.
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(4, 4, 0));  // not a temporary
    EXPECT_EQ(RenderTexture::temporaryHeldCount(), 2);
}

// Runs the chain once to the screen and once into a texture. The first effect reads a camera-sized
// source and writes a temporary, and the second reads that same temporary and writes to the final
// target, which is null for the screen.
TEST(ImageEffects, ChainInComponentOrderThroughTemporariesToTheTarget) {
    for (bool toTexture : {false, true}) {
        Scene s;
        auto target = toTexture ? std::make_shared<RenderTexture>(320, 200, 24) : nullptr;
        s.cam->SetTargetTexture(target);
        auto first = s.camObject->AddComponent<Recorder>();
        auto second = s.camObject->AddComponent<Recorder>();
        s.driver.Step();
        ASSERT_EQ(first->calls.size(), 1u);
        ASSERT_EQ(second->calls.size(), 1u);
        const auto& [src, mid] = first->calls[0];
        ASSERT_TRUE(src && mid);
        EXPECT_EQ(src->width(), s.cam->pixelWidth());
        EXPECT_EQ(src->height(), s.cam->pixelHeight());
        EXPECT_EQ(second->calls[0].first, mid);
        EXPECT_EQ(second->calls[0].second, target);
        // The recorders still keep pointers to the temporaries, so this shows that they are handed
        // back explicitly and not when the last pointer goes.
        EXPECT_EQ(RenderTexture::temporaryHeldCount(), 0);
        // A disabled effect drops out of the chain.
        first->SetEnabled(false);
        s.driver.Step();
        // The first effect's count has not moved, and the second now reads a camera-sized source
        // and still writes to the final target.
        EXPECT_EQ(first->calls.size(), 1u);
        EXPECT_EQ(second->calls.back().second, target);
        EXPECT_EQ(second->calls.back().first->width(), s.cam->pixelWidth());
    }
}

TEST(CombineTest, SetCustomRunsOnceWithItsCallbackThenTheDefaultsReturn) {
    Scene s;
    auto effect = s.camObject->AddComponent<CombineTest>();
    // Switched off while it is being set up, because enabling starts the run and must find the
    // shader, the custom duration and the callback in place.
    effect->SetEnabled(false);
    effect->shader = std::make_shared<Shader>("Hidden/Combine");
    // A fixed seed makes the random directions and offset the same on every run.
    effect->random().Seed(7);
    int fired = 0;
    effect->SetCustom(0.5f, Std::Action0::FromFunction([&] { ++fired; }));
    effect->SetEnabled(true);
    EXPECT_FLOAT_EQ(effect->pixelSize, 32);
    // At 0.2 s of the 0.5 s run the scale has begun to fall from 1.05 and the pixel size to climb
    // from 32.
    s.driver.Steps(2, 0.1f);
    const auto* r = s.LastShaded();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shaderName, "Hidden/Combine");
    EXPECT_LT(r->values->GetFloat("_Scale"), 1.05f);
    EXPECT_GT(r->values->GetFloat("_PixelSize"), 32);
    const float range = effect->colorDirectionRange;
    for (const char* p : {"_BDirection", "_RDirection"}) {
        // The directions are random and may have either sign, so only their magnitude is bounded.
        EXPECT_LE(std::abs(r->values->GetFloat(p)), range) << p;
    }
    EXPECT_GE(r->values->GetFloat("_OffSet"), 0.35f);
    EXPECT_LE(r->values->GetFloat("_OffSet"), 0.65f);
    EXPECT_EQ(effect->_Material()->hideFlags, HideFlags::DontSave);
    // The total is now 0.6 s, past the custom 0.5 s. The effect calls back once, switches itself
    // off and drops both the custom duration and the callback.
    s.driver.Steps(4, 0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(effect->enabled());
    EXPECT_FLOAT_EQ(effect->duration, 1);
    EXPECT_EQ(effect->callBack, nullptr);
    EXPECT_FLOAT_EQ(effect->pixelSize, 256);
    // Next run: 1 s, no callback; enabled again midway, the run restarts without ending.
    effect->SetEnabled(true);
    s.driver.Steps(6, 0.1f);
    EXPECT_TRUE(effect->enabled());
    effect->SetEnabled(false);
    effect->SetEnabled(true);
    EXPECT_FLOAT_EQ(effect->scale, 1.05f);
    // Together with the 0.6 s before the restart this makes 1.2 s, so a run that had not started
    // over would have ended by now. Five more steps take the new run to 1.1 s, past its 1 s.
    s.driver.Steps(6, 0.1f);
    EXPECT_TRUE(effect->enabled());
    s.driver.Steps(5, 0.1f);
    EXPECT_FALSE(effect->enabled());
    EXPECT_EQ(fired, 1);
}

TEST(PostEffects, WithoutAUsableShaderTheImagePassesUnchanged) {
    // The first round assigns no shader at all, the second one marked as unsupported. In both no
    // material is made, and the last copy is a plain one to the screen.
    for (bool unsupported : {false, true}) {
        Scene s;
        auto effect = s.camObject->AddComponent<CombineTest>();
        if (unsupported) effect->shader = std::make_shared<Shader>("Old", 1, false);
        s.driver.Step();
        EXPECT_EQ(effect->_Material(), nullptr);
        ASSERT_FALSE(Graphics::blits().empty());
        EXPECT_EQ(Graphics::blits().back().values, nullptr);
        EXPECT_TRUE(Graphics::blits().back().toScreen);
    }
}

TEST(WaterWaveEffect, RipplesFromTheTargetsScreenPointAndEndsAfterAboutTwoSeconds) {
    Scene s;
    auto target = GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 10});  // in front of the camera: the screen centre
    auto effect = s.camObject->AddComponent<WaterWaveEffect>();
    // The ripple's centre is worked out on enabling, so the target has to be assigned before that.
    effect->SetEnabled(false);
    effect->shader = std::make_shared<Shader>("Effects/Wave");
    effect->targetPos = target->transform();
    // Already filled in although the effect has been disabled since it was added.
    EXPECT_EQ(effect->screenWidth, 1334);
    effect->SetEnabled(true);
    EXPECT_NEAR(effect->startPos.x, 0.5f, 1e-4);
    EXPECT_NEAR(effect->startPos.y, 0.5f, 1e-4);
    s.driver.Steps(10, 0.1f);
    const auto* r = s.LastShaded();
    ASSERT_TRUE(r);
    // After 1 s the width is 0.26 and after 2 s it is 0.01, a loss of 0.25 in a second. At that
    // rate it reaches zero near 2.04 s, so the effect is still on at step 20 and off at step 21.
    EXPECT_NEAR(r->values->GetFloat("_waveWidth"), 0.26f, 1e-4);
    EXPECT_NEAR(r->values->GetFloat("_curWaveDis"), 0.3f, 1e-4);
    EXPECT_NEAR(r->values->GetVector("_startPos").x, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(r->values->GetFloat("_distanceFactor"), 60);
    EXPECT_FLOAT_EQ(r->values->GetFloat("_timeFactor"), -30);
    s.driver.Steps(10, 0.1f);
    EXPECT_TRUE(effect->enabled());  // t = 2.0: still 0.01
    s.driver.Steps(1, 0.1f);
    EXPECT_FALSE(effect->enabled());
    // The width is left at exactly zero, not at the slightly negative value the last step would
    // give.
    EXPECT_FLOAT_EQ(effect->cuWaveWidth, 0);

    // Without a target the enable logs one error and leaves the centre as it was.
    testsupport::LogCapture log;
    effect->targetPos = nullptr;
    effect->SetEnabled(true);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_NEAR(effect->startPos.x, 0.5f, 1e-4);
}

TEST(PassthoughEffect, AFlatCurveGivesTheFactorForItsTimeThenZero) {
    Scene s;
    auto effect = s.camObject->AddComponent<PassthoughEffect>();
    effect->shader = std::make_shared<Shader>("Effects/Pass");
    // Both keys have the value 1, so the curve gives the same result at whatever time it is read
    // and the check depends only on the effect's own timing.
    effect->curve = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 1, 1, 1));
    effect->StartPassThoughEffect();
    s.driver.Steps(30, 0.1f);
    EXPECT_NEAR(s.LastShaded()->values->GetFloat("_DistortFactor"), 0.2f, 1e-6);
    EXPECT_EQ(s.LastShaded()->values->GetVector("_DistortCenter"), (Vector4{0.5f, 0.5f, 0, 0}));
    // By 4.5 s the distortion is over. The image still goes through the material, now with a
    // factor of 0.
    s.driver.Steps(15, 0.1f);
    EXPECT_FLOAT_EQ(s.LastShaded()->values->GetFloat("_DistortFactor"), 0);
}

// Adds a backdrop image and a bundle holding the blur shader. The bundle is loaded before the
// component is added, because no test hands the component a shader directly.
struct BlurScene : Scene {
    std::shared_ptr<AssetBundle> shaders;
    std::shared_ptr<ui::RawImage> image = GameObject::Create("Backdrop", true)->AddComponent<ui::RawImage>();
    std::shared_ptr<UIGaussianBlurLayer> blur;
    BlurScene(bool withImage = true, int downSample = 2) {
        BundleWriter w("blur-shaders");
        w.AddJson(AssetKind::Shader, "blur", {{"name", "UI/UIGaussianBlurLayer"}, {"passCount", 3}});
        shaders = testsupport::LoadBundle(w);
        // Starts opaque, so the alpha of 0.94 seen after the snapshot can only have been set by
        // the blur layer.
        image->SetColor({1, 1, 1, 1});
        blur = camObject->AddComponent<UIGaussianBlurLayer>();
        blur->DownSampleNum = downSample;
        if (withImage) blur->rImg = image;
    }
    // Runs before the base destructor, so the bundle is unloaded before the temporary pool is
    // cleared. Each scene loads a bundle of the same name, so none may be left behind.
    ~BlurScene() {
        if (shaders) shaders->Unload(true);
    }
};

TEST(UIGaussianBlurLayer, TakesOneDownSampledSnapshotThenStopsItsCamera) {
    BlurScene s;
    s.driver.Step();
    ASSERT_TRUE(s.blur->m_rt);
    // The reduction is a right shift by 2 that drops the remainder: 1334 >> 2 = 333 and 750 >> 2 =
    // 187.
    EXPECT_EQ(s.blur->m_rt->width(), 333);
    EXPECT_EQ(s.blur->m_rt->height(), 187);
    EXPECT_EQ(s.blur->m_rt->format(), RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(s.image->texture(), s.blur->m_rt);
    EXPECT_FLOAT_EQ(s.image->color().a, 0.94f);
    // The camera is switched off once the snapshot is taken, which is why the later frames add no
    // copies.
    EXPECT_FALSE(s.cam->enabled());
    std::vector<int> passes;
    for (const auto& b : Graphics::blits())
        if (b.values) passes.push_back(b.pass);
    // Pass 0 runs once, then passes 1 and 2 alternate for three rounds. Plain copies are left out
    // of the list.
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 2, 1, 2, 1, 2}));
    EXPECT_FLOAT_EQ(s.LastShaded()->values->GetFloat("_DownSampleValue"), 0.25f * 3 + 2);
    EXPECT_EQ(RenderTexture::temporaryHeldCount(), 1);  // only the snapshot
    // Later frames render nothing more; enabling again releases the snapshot.
    const auto count = Graphics::blitCount();
    s.driver.Steps(3);
    EXPECT_EQ(Graphics::blitCount(), count);
    s.blur->SetEnabled(false);
    s.blur->SetEnabled(true);
    EXPECT_EQ(s.blur->m_rt, nullptr);
    EXPECT_EQ(RenderTexture::temporaryHeldCount(), 0);
}

TEST(UIGaussianBlurLayer, ABadReductionLogsOnceAndShowsNothing) {
    // Shifting by 31 also gives 0, and shifting by a negative count is undefined in C++, so -1 has
    // to be refused before the shift is made.
    for (int n : {31, -1, 11}) {  // 11: 1334 >> 11 is 0
        BlurScene s(true, n);
        testsupport::LogCapture log;
        s.driver.Steps(4);
        // Four frames run but only one error is logged, so the complaint is not repeated every
        // frame. The camera stays on because no snapshot replaced its picture.
        EXPECT_EQ(log.Count(LogType::Error), 1) << n;
        EXPECT_EQ(s.blur->m_rt, nullptr);
        EXPECT_EQ(s.image->texture(), nullptr);
        EXPECT_TRUE(s.cam->enabled());
    }
}

TEST(UIGaussianBlurLayer, WithoutAnImageOrImageEffectsItOnlyCopies) {
    {
        // With no image to receive a snapshot the layer just copies each frame through, so the
        // camera must keep running.
        BlurScene s(false);
        s.driver.Steps(2);
        EXPECT_EQ(s.blur->m_rt, nullptr);
        EXPECT_TRUE(s.cam->enabled());
        EXPECT_EQ(s.LastShaded(), nullptr);
    }
    {
        // Set before the scene is built so that the layer sees it from the start, and it then
        // disables itself. The scene's destructor turns support back on.
        SystemInfo::SetSupportsImageEffects(false);
        BlurScene s;
        s.driver.Steps(2);
        EXPECT_FALSE(s.blur->enabled());
        EXPECT_EQ(s.blur->m_rt, nullptr);
    }
}

}  // namespace
