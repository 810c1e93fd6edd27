/*
 * Runs camera image effects and the state that animates them. The effects built on the shared base
 * go through one render path: obtain the material, let the subclass write its values, copy the
 * image, then let the subclass react. Their values come from tweens, elapsed time or a coroutine,
 * and two of them disable themselves when their run is over. The blur layer stands apart: it
 * passes the camera image on unchanged, takes one blurred copy per enabling, hands it to a UI
 * image and turns its camera off.
 */
#include "FullScreenEffects.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "tween/Sequence.h"

using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

// --- PostEffectBase ---

std::shared_ptr<Material> PostEffectBase::GenerateMaterial(const std::shared_ptr<engine::Shader>& shader) {
    if (!engine::IsAlive(shader) || !shader->isSupported()) return nullptr;
    auto m = std::make_shared<Material>(shader);
    m->hideFlags = engine::HideFlags::DontSave;
    return m;
}

std::shared_ptr<Material> PostEffectBase::_Material() {
    // While no material can be made, each call tries again, so a shader assigned later is still
    // picked up. A live material is kept even if the shader field changes.
    if (!engine::IsAlive(_material)) _material = GenerateMaterial(shader);
    return _material;
}

void PostEffectBase::OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                                   const std::shared_ptr<RenderTexture>& destination) {
    // The order matters: SetValues must fill the material before the copy reads it, and AfterCopy
    // may disable the component, so it comes last. Without a material neither hook runs.
    auto m = _Material();
    if (!m) {
        Graphics::Blit(source, destination);
        return;
    }
    SetValues(*m);
    Graphics::Blit(source, destination, m);
    AfterCopy();
}

// --- CombineTest ---

void CombineTest::SetCustom(float time, Std::Action0::Ptr callback) {
    // OnEnable reads the duration when it builds the tweens, so this has to be called before the
    // component is enabled. Finish puts the duration back to 1 and drops the callback, so both
    // serve one run.
    duration = time;
    callBack = std::move(callback);
}

void CombineTest::OnEnable() {
    // Enabled again while a run goes on: that run stops where it is, without its end.
    if (m_sequence) m_sequence->Kill(false);
    // The start values are set anew for each run because a finished run leaves the fields at its
    // end values: 0, 1, 1 and 256.
    colorDirectionRange = 0.3f;
    scale = 1.05f;
    colorScale = 1.3f;
    pixelSize = 32;
    // The component owns the sequence, so a strong pointer captured in the lambdas would form an
    // ownership cycle. With a weak one, a getter yields 0 and a setter does nothing once the
    // component is gone.
    std::weak_ptr<CombineTest> weak = std::static_pointer_cast<CombineTest>(shared_from_this());
    // Turns a member pointer into a getter and setter pair, so the one helper below can tween any
    // of the float fields.
    auto field = [weak](float CombineTest::*member) {
        return std::make_pair([weak, member] { auto s = weak.lock(); return s ? (*s).*member : 0.0f; },
                              [weak, member](float v) {
                                  if (auto s = weak.lock()) (*s).*member = v;
                              });
    };
    auto to = [&](float CombineTest::*member, float end, tween::Ease ease) {
        auto [get, set] = field(member);
        auto t = tween::Tween::To(get, set, end, duration);
        t->SetEase(ease);
        t->SetTarget(shared_from_this());
        return t;
    };
    auto seq = tween::Sequence::Create();
    // The first tween is appended and the others joined to it, so all four run side by side over
    // the same duration.
    seq->Append(to(&CombineTest::scale, 1, tween::Ease::Linear));
    seq->Join(to(&CombineTest::colorScale, 1, tween::Ease::Linear));
    seq->Join(to(&CombineTest::colorDirectionRange, 0, tween::Ease::Linear));
    // InQuart holds the value back and then rushes it: halfway through, pixelSize is only 32 + 224
    // x 0.0625 = 46.
    seq->Join(to(&CombineTest::pixelSize, 256, tween::Ease::InQuart));
    seq->SetTarget(shared_from_this());
    seq->OnComplete(tween::TweenCallback::FromFunction([weak] {
        if (auto s = weak.lock(); engine::IsAlive(s)) s->Finish();
    }));
    m_sequence = seq;
}

void CombineTest::Finish() {
    // The finished sequence, the callback and the duration are cleared before the callback runs,
    // so a callback that calls SetCustom sets up the next run without being overwritten here. The
    // component is disabled only after the callback returns.
    m_sequence = nullptr;
    auto cb = std::move(callBack);
    callBack = nullptr;
    duration = 1;
    if (cb) (*cb)();
    SetEnabled(false);
}

void CombineTest::OnDestroy() {
    // Killed without completing, so the end callback is not called for a component destroyed in
    // mid-run.
    if (m_sequence) m_sequence->Kill(false);
    m_sequence = nullptr;
}

void CombineTest::SetValues(Material& m) {
    m.SetFloat("_Scale", scale);
    m.SetFloat("_PixelSize", pixelSize);
    m.SetFloat("_ColorScale", colorScale);
    // These three are drawn anew for every rendered image, which makes the picture jitter. The two
    // directions shrink as the tween lowers their range: halfway through they lie within 0.15 of
    // zero, and at the end they are 0.
    m.SetFloat("_OffSet", m_random.Range(0.35f, 0.65f));
    m.SetFloat("_BDirection", m_random.Range(-colorDirectionRange, colorDirectionRange));
    m.SetFloat("_RDirection", m_random.Range(-colorDirectionRange, colorDirectionRange));
}

// --- WaterWaveEffect ---

void WaterWaveEffect::Awake() {
    // The size is taken once; OnEnable uses it to scale the centre, so a later change of
    // resolution is not followed.
    screenWidth = engine::Screen::width();
    screenHeight = engine::Screen::height();
}

void WaterWaveEffect::OnEnable() {
    if (!engine::IsAlive(targetPos)) {
        engine::Debug::LogError("WaterWaveEffect: targetPos is not set; the ripple has no centre");
        return;
    }
    const engine::Vector3 world = targetPos->position();
    auto cam = GetComponent<engine::Camera>();
    // Without a live camera on this object the world position is used as if it were in pixels.
    const engine::Vector3 screen = engine::IsAlive(cam) ? cam->WorldToScreenPoint(world) : world;
    // A size of 0 is replaced by 1 to avoid dividing by zero. The centre becomes a fraction of the
    // screen: x = 960 on a width of 1920 gives 0.5.
    const float w = screenWidth > 0 ? static_cast<float>(screenWidth) : 1.0f;
    const float h = screenHeight > 0 ? static_cast<float>(screenHeight) : 1.0f;
    startPos = {screen.x / w, screen.y / h, 0, 0};
    cuWaveWidth = 0;
    waveStartTime = engine::Time::time();
}

void WaterWaveEffect::OnDisable() { cuWaveWidth = 0; }

void WaterWaveEffect::SetValues(Material& m) {
    // The width follows h - h² + 0.01 with h as half the elapsed seconds: 0.01 at the start, 0.26
    // after 1 s, 0.01 again after 2 s and below zero from about 2.02 s. That negative value is the
    // end signal AfterCopy looks for, so changing the formula changes how long the ripple lasts.
    const double t = static_cast<double>(engine::Time::time()) - static_cast<double>(waveStartTime);
    const double half = t / 2;
    cuWaveWidth = static_cast<float>(half - half * half + 0.01);
    m.SetFloat("_distanceFactor", distanceFactor);
    m.SetFloat("_timeFactor", timeFactor);
    m.SetFloat("_totalFactor", totalFactor);
    m.SetFloat("_waveWidth", cuWaveWidth);
    m.SetFloat("_curWaveDis", static_cast<float>(t * waveSpeed));
    m.SetVector("_startPos", startPos);
}

void WaterWaveEffect::AfterCopy() {
    // Tested after the copy, so the image that ends the ripple is still delivered to the
    // destination.
    if (cuWaveWidth < 0) SetEnabled(false);
}

// --- PassthoughEffect ---

void PassthoughEffect::Awake() {
    RegisterMessage("StartPassThoughEffect", [this](const std::any&) { StartPassThoughEffect(); });
}

void PassthoughEffect::StartPassThoughEffect() {
    // Run continues from currentTime, so without this reset a second start after a finished run
    // would skip the loop at once.
    currentTime = 0;
    StartCoroutine(Run());
}

engine::Coroutine PassthoughEffect::Run() {
    // The object can be destroyed while the routine is suspended. The weak pointer lives in the
    // routine itself, so it can be tested after the yield before any member is touched.
    std::weak_ptr<engine::Object> weak = weak_from_this();
    while (currentTime < passThoughTime) {
        currentTime += engine::Time::deltaTime();
        // Time is added before the curve is read, so with a length of 4 s and a first frame of 0.5
        // s the first sample is at 0.125. The last sample can lie slightly beyond 1.
        const float at = passThoughTime > 0 ? currentTime / passThoughTime : 1.0f;
        distortFactor = (curve ? curve->Evaluate(at) : 0.0f) * curveFactor;
        co_yield engine::Yield::NextFrame();
        if (!engine::IsAlive(weak.lock())) co_return;
    }
    // Ends the distortion exactly at 0 whatever the curve's last value was.
    distortFactor = 0;
}

void PassthoughEffect::SetValues(Material& m) {
    // Any texture that is not a Texture2D turns into null here.
    auto tex = std::dynamic_pointer_cast<engine::Texture2D>(NoiseTexture);
    m.SetTexture("_NoiseTex", tex);
    m.SetFloat("_DistortFactor", distortFactor);
    m.SetVector("_DistortCenter", {distortCenter.x, distortCenter.y, 0, 0});
    m.SetFloat("_DistortStrength", distortStrength);
}

// --- UIGaussianBlurLayer ---

void UIGaussianBlurLayer::Start() {
    m_camera = GetComponent<engine::Camera>();
    m_shr = engine::Shader::Find(m_shr_name);
    if (engine::IsAlive(rImg)) {
        m_color = rImg->color();
        // The image's own tint is kept but its alpha becomes 0.94. Snapshot applies this colour
        // together with the picture.
        m_color.a = 0.94f;
    }
    if (!engine::SystemInfo::supportsImageEffects()) SetEnabled(false);
}

void UIGaussianBlurLayer::Forget() {
    if (m_mat) {
        // A material already destroyed elsewhere is only dropped, not destroyed again. Snapshot
        // makes a new one when m_mat is null.
        if (engine::IsAlive(m_mat)) engine::Object::Destroy(m_mat);
        m_mat = nullptr;
    }
    if (!engine::IsAlive(rImg) || !rImg->texture()) return;
    RenderTexture::ReleaseTemporary(m_rt);
    m_rt = nullptr;
}

void UIGaussianBlurLayer::OnEnable() {
    // Allows one new snapshot, taken when the next image is rendered after this enabling.
    m_attempted = false;
    Forget();
}

void UIGaussianBlurLayer::OnDestroy() { Forget(); }

void UIGaussianBlurLayer::OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                                        const std::shared_ptr<RenderTexture>& destination) {
    // The copy comes before every test, so the camera's picture reaches the destination on frames
    // with no snapshot as well.
    Graphics::Blit(source, destination);
    if (m_attempted || m_rt || !engine::IsAlive(rImg) || !engine::IsAlive(m_camera) || !engine::IsAlive(m_shr) ||
        !m_shr->isSupported() || !engine::IsAlive(source))
        return;
    // Set before the attempt, so a snapshot that gets no texture is not retried on every frame but
    // only after the next enabling.
    m_attempted = true;
    Snapshot(source);
}

void UIGaussianBlurLayer::Snapshot(const std::shared_ptr<RenderTexture>& source) {
    if (!m_mat) {
        m_mat = std::make_shared<Material>(m_shr);
        m_mat->hideFlags = engine::HideFlags::HideAndDontSave;
    }
    // A reduction outside 0..30 leaves nothing of the picture (and a shift that far is not
    // defined): the size is 0 and the pool refuses it.
    const bool inRange = DownSampleNum >= 0 && DownSampleNum <= 30;
    // With DownSampleNum 2 the factor is 1/4, so a spread of 3 becomes 0.75 and a 1920 x 1080
    // source is reduced to 480 x 270.
    const float f = inRange ? 1.0f / static_cast<float>(1u << DownSampleNum) : 0.0f;
    m_mat->SetFloat("_DownSampleValue", f * BlurSpreadSize);
    const int w = inRange ? source->width() >> DownSampleNum : 0;
    const int h = inRange ? source->height() >> DownSampleNum : 0;
    const auto format = engine::RenderTextureFormat::RGB111110Float;
    auto rt = RenderTexture::GetTemporary(w, h, 0, format, engine::FilterMode::Bilinear);
    // On refusal the UI image keeps what it shows and the camera stays enabled.
    if (!rt) return;
    Graphics::Blit(source, rt, m_mat, 0);
    // The offset grows by 1 per round: with a factor of 0.25 and a spread of 3 it is 0.75, 1.75
    // and 2.75. With 0 iterations the result is just the reduced copy from pass 0.
    for (int32_t i = 0; i < BlurIterations; ++i) {
        m_mat->SetFloat("_DownSampleValue", f * BlurSpreadSize + static_cast<float>(i));
        for (int pass : {1, 2}) {
            // A pass cannot read and write the same texture, so each one draws into a fresh
            // temporary and then gives the previous one back. Only the last result stays held
            // after the loop.
            auto next = RenderTexture::GetTemporary(w, h, 0, format, engine::FilterMode::Bilinear);
            Graphics::Blit(rt, next, m_mat, pass);
            RenderTexture::ReleaseTemporary(rt);
            rt = next;
        }
    }
    // This temporary is kept, not released, because the UI image goes on displaying it; Forget is
    // where it goes back.
    m_rt = rt;
    rImg->SetTexture(m_rt);
    rImg->SetColor(m_color);
    // The camera is switched off only once the picture is in place. Nothing in this class turns it
    // on again.
    m_camera->SetEnabled(false);
}

void RegisterFullScreenEffectTypes() {
    static const bool registered = [] {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<PostEffectBase>("PostEffectBase").Field("shader", &PostEffectBase::shader);
        ComponentRegistry::Register<CombineTest>("CombineTest")
            .Inherit<PostEffectBase>()
            .Field("duration", &CombineTest::duration);
        // Inherit brings in the base's shader field, so only the fields of the class itself are
        // listed. Run-time state such as startPos and cuWaveWidth is left out, since OnEnable and
        // SetValues compute it.
        ComponentRegistry::Register<WaterWaveEffect>("WaterWaveEffect")
            .Inherit<PostEffectBase>()
            .Field("targetPos", &WaterWaveEffect::targetPos)
            .Field("distanceFactor", &WaterWaveEffect::distanceFactor)
            .Field("timeFactor", &WaterWaveEffect::timeFactor)
            .Field("totalFactor", &WaterWaveEffect::totalFactor)
            .Field("waveSpeed", &WaterWaveEffect::waveSpeed);
        ComponentRegistry::Register<PassthoughEffect>("PassthoughEffect")
            .Inherit<PostEffectBase>()
            .Field("distortFactor", &PassthoughEffect::distortFactor)
            .Field("distortCenter", &PassthoughEffect::distortCenter)
            .Field("NoiseTexture", &PassthoughEffect::NoiseTexture)
            .Field("distortStrength", &PassthoughEffect::distortStrength)
            .Field("passThoughTime", &PassthoughEffect::passThoughTime)
            .Field("curveFactor", &PassthoughEffect::curveFactor)
            .Field("curve", &PassthoughEffect::curve);
        ComponentRegistry::Register<UIGaussianBlurLayer>("UIGaussianBlurLayer")
            .Field("rImg", &UIGaussianBlurLayer::rImg)
            .Field("m_shr_name", &UIGaussianBlurLayer::m_shr_name)
            .Field("DownSampleNum", &UIGaussianBlurLayer::DownSampleNum)
            .Field("BlurSpreadSize", &UIGaussianBlurLayer::BlurSpreadSize)
            .Field("BlurIterations", &UIGaussianBlurLayer::BlurIterations);
        return true;
    }();
    (void)registered;
}
