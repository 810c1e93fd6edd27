#pragma once
// Small components that content puts on UI images, sprites and particle effects: material
// writers an animation clip drives through a float field, a spinner, drawing-order fixes for
// renderers and particles, the rewind of pooled particle effects, the self-destruction of
// finished ones, and a flip-book of sprites on a UI image. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Material;
class Shader;
class ParticleSystem;
class ParticleSystemRenderer;
class Sprite;
class Transform;
namespace ui {
class Image;
}
}  // namespace engine

// Writes `value` into the float property `parameterName` of `targetMaterial` every frame.
class MatAni : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "MatAni"; }
    std::shared_ptr<engine::Material> targetMaterial;
    std::string parameterName;
    float value = 0;

protected:
    void Update() override;
};

// "_Size" and "_Color" of the image's material (the shared default one when the image has
// none of its own, changing every image that shares it).
class UIChangeBlurValue : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIChangeBlurValue"; }
    float value = 0;
    engine::Color m_color = engine::Color::white();
    std::shared_ptr<engine::Material> m_Material;
    bool IsSetValue = true;

protected:
    void Start() override;
    void Update() override;
};

// "_BlurFactor" of the image's material, the field clamped into [0, 1].
class UIEffectBlur : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIEffectBlur"; }
    float blurFactor = 0;
    std::shared_ptr<engine::Material> uiEffectBlur;

protected:
    void Start() override;
    void Update() override;
};

// Gives the image on its object a material of its own made from `shader` (once, on the first
// frame the image is there) and writes "_Size" = size clamped into [0, 2] every frame. Without
// a shader it does nothing.
class ShaderController : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ShaderController"; }
    std::shared_ptr<engine::Shader> shader;
    float size = 0;
    // The material it made (null before the first frame with an image).
    const std::shared_ptr<engine::Material>& madeMaterial() const { return m_material; }

protected:
    void Update() override;

private:
    std::shared_ptr<engine::Material> m_material;
};

// Turns its object about its own axes by direction x speed degrees a second.
class Rotator : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Rotator"; }
    float speed = 1;
    engine::Vector3 direction{1, 0, 0};

protected:
    void Update() override;
};

// Gives its object's renderer this sorting order when it starts.
class RendererSorting : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "RendererSorting"; }
    int32_t sortingOrder = 0;

protected:
    void Start() override;
};

// When it starts, the particle renderers of its object and active children take zOrder
// (unless it is 0). Later changes of zOrder take effect only on a new object.
class ParticleRenderSortingOrder : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ParticleRenderSortingOrder"; }
    std::vector<std::shared_ptr<engine::ParticleSystemRenderer>> particleSystems;
    int32_t zOrder() const { return m_zOrder; }
    void SetZOrder(int32_t z) { m_zOrder = z; }

protected:
    void Start() override;

private:
    int32_t m_zOrder = 0;
};

// Rewinds the particle systems of its object and active children when the pool takes the
// object back ("OnDespawned").
class ParticleReseter : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ParticleReseter"; }
    std::shared_ptr<engine::Transform> m_trans;

protected:
    void Awake() override;
};

// Destroys its object once every particle system of it and its active children (collected at
// start) has stopped; at once when there are none.
class ParticleAutoDestruction : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ParticleAutoDestruction"; }
    std::vector<std::shared_ptr<engine::ParticleSystem>> particleSystems;

protected:
    void Start() override;
    void Update() override;
};

// No behaviour: fields that content may carry.
class CMD360 : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "CMD360"; }
    std::map<std::string, std::string> dicInfo;
};
class ShowFPS : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ShowFPS"; }
    float UpdateInterval = 0.5f;
};
class ShowUILine : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ShowUILine"; }
};
class TestEnum {
public:
    void Test(int32_t) {}
};

namespace Orv {

// A flip-book of sprites on a UI image at fps frames a second; each step lasts at least one
// rendered frame. With playOnce it stops after the last sprite, which stays on screen.
class FrameImge : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "FrameImge"; }

    float fps = 30;
    bool playOnAwake = false;
    std::shared_ptr<engine::ui::Image> img;
    bool playOnce = false;
    std::vector<std::shared_ptr<engine::Sprite>> m_sprites;
    float m_curTime = 0;
    int32_t m_frameLength = 0;
    bool m_isPlaying = false;
    int32_t m_curIndex = 0;

    void SetUp() { m_frameLength = static_cast<int32_t>(m_sprites.size()); }
    void Play() { m_isPlaying = true; }
    void Pause() { m_isPlaying = false; }
    void Stop();
    void AddSprite(const std::shared_ptr<engine::Sprite>& sprite) { m_sprites.push_back(sprite); }

protected:
    void Start() override;
    void Update() override;

private:
    void Show(int32_t index);
};

}  // namespace Orv

// Registers the component types above for templates (once).
void RegisterEffectHelperTypes();
