#pragma once
// Image effects on cameras: a glitch transition (CombineTest), a ripple from a point
// (WaterWaveEffect), a curve-driven distortion (PassthoughEffect) and a one-shot blurred
// snapshot shown behind a dialog (UIGaussianBlurLayer). Each gets the camera's image and a
// destination once per rendered frame and copies the image through a material, with the
// per-frame values its shader reads. An effect whose material cannot be made (no shader, or
// one the device does not run) copies the image unchanged. Main thread only.
#include <cstdint>
#include <functional>
#include <random>
#include <memory>
#include <string>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "scripting/PlatformCallbackTypes.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class Shader;
class Texture;
class Transform;
namespace ui {
class RawImage;
}
}  // namespace engine
namespace tween {
class Sequence;
}

class PostEffectBase : public engine::Behaviour, public engine::ImageEffect {
public:
    std::string GetTypeName() const override { return "PostEffectBase"; }
    std::shared_ptr<engine::Shader> shader;
    std::shared_ptr<engine::Material> _material;

    // The material, made from `shader` on first use; null while it cannot be made.
    std::shared_ptr<engine::Material> _Material();
    // A new material of the shader, kept out of saved scenes and builds; null for an absent or
    // unsupported shader.
    static std::shared_ptr<engine::Material> GenerateMaterial(const std::shared_ptr<engine::Shader>& shader);

    void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                       const std::shared_ptr<engine::RenderTexture>& destination) override;

protected:
    // Writes this frame's values; the base copies through the material after it.
    virtual void SetValues(engine::Material&) {}
    // After the copy (the ripple ends itself here).
    virtual void AfterCopy() {}
};

class CombineTest : public PostEffectBase {
public:
    std::string GetTypeName() const override { return "CombineTest"; }
    float scale = 1.05f;
    float colorScale = 1.3f;
    float pixelSize = 32;
    float colorDirectionRange = 0.3f;
    float duration = 1;
    Std::Action0::Ptr callBack;

    // The length and end callback of the next run.
    void SetCustom(float time, Std::Action0::Ptr callback);
    // The random offsets' generator (seedable for tests).
    engine::RandomGenerator& random() { return m_random; }

protected:
    void OnEnable() override;
    void OnDestroy() override;
    void SetValues(engine::Material& m) override;

private:
    void Finish();
    std::shared_ptr<tween::Sequence> m_sequence;
    engine::RandomGenerator m_random{std::random_device{}()};
};

class WaterWaveEffect : public PostEffectBase {
public:
    std::string GetTypeName() const override { return "WaterWaveEffect"; }
    std::shared_ptr<engine::Transform> targetPos;
    engine::Vector4 startPos{0, 0, 0, 0};
    float distanceFactor = 60;
    float timeFactor = -30;
    float totalFactor = 1;
    float waveSpeed = 0.3f;
    float cuWaveWidth = 0;
    float waveStartTime = 0;
    int32_t screenWidth = 0, screenHeight = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetValues(engine::Material& m) override;
    void AfterCopy() override;
};

class PassthoughEffect : public PostEffectBase {
public:
    std::string GetTypeName() const override { return "PassthoughEffect"; }
    float distortFactor = 1;
    engine::Vector2 distortCenter{0.5f, 0.5f};
    std::shared_ptr<engine::Texture> NoiseTexture;
    float distortStrength = 1;
    float passThoughTime = 4;
    float currentTime = 0;
    float curveFactor = 0.2f;
    // The shape of distortFactor over the normalised time 0..1 (unset: 0).
    std::shared_ptr<engine::AnimationCurve> curve;

    // Runs the distortion for passThoughTime seconds; a second start adds a second routine.
    void StartPassThoughEffect();

protected:
    // Answers the message "StartPassThoughEffect" (an event wired in its template).
    void Awake() override;
    void SetValues(engine::Material& m) override;

private:
    engine::Coroutine Run();
};

class UIGaussianBlurLayer : public engine::Behaviour, public engine::ImageEffect {
public:
    std::string GetTypeName() const override { return "UIGaussianBlurLayer"; }
    std::shared_ptr<engine::ui::RawImage> rImg;
    std::string m_shr_name = "UI/UIGaussianBlurLayer";
    std::shared_ptr<engine::Shader> m_shr;
    int32_t DownSampleNum = 2;
    float BlurSpreadSize = 3;
    int32_t BlurIterations = 3;
    std::shared_ptr<engine::Camera> m_camera;
    std::shared_ptr<engine::RenderTexture> m_rt;
    std::shared_ptr<engine::Material> m_mat;
    engine::Color m_color = engine::Color::white();

    void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                       const std::shared_ptr<engine::RenderTexture>& destination) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Forget();
    void Snapshot(const std::shared_ptr<engine::RenderTexture>& source);
    bool m_attempted = false;
};

// Registers the component types above for templates (once).
void RegisterFullScreenEffectTypes();
