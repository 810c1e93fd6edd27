/*
 * Drives small visual components from the engine's start and per-frame calls, and registers them
 * so that templates can fill their fields. The material writers find their target once or on
 * demand, then push field values into it on each update, so an animated field reaches the shader
 * without further calls. The particle and renderer parts look up components on their own object
 * and act on those still alive. The flip-book depends on a sprite count taken before playing, and
 * its update shows the current sprite before it moves the index on.
 */
#include "EffectHelpers.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace {

// Returns the material the image renders with, or null when the object has no live image. Both
// blur components call it once from Start, so a material given to the image later is not picked
// up.
std::shared_ptr<engine::Material> ImageMaterial(const engine::Component& c) {
    auto image = c.GetComponent<engine::ui::Image>();
    return engine::IsAlive(image) ? image->materialForRendering() : nullptr;
}

}  // namespace

void MatAni::Update() {
    // The material is a shared asset that can be destroyed while this component lives, hence the
    // test on each frame.
    if (engine::IsAlive(targetMaterial)) targetMaterial->SetFloat(parameterName, value);
}

void UIChangeBlurValue::Start() {
    // Replaces whatever material the template put in the field. When no material is found,
    // IsSetValue is cleared too, which shows the off state in the field itself.
    m_Material = ImageMaterial(*this);
    if (!m_Material) IsSetValue = false;
}

void UIChangeBlurValue::Update() {
    // Clearing IsSetValue suspends the writes; the material keeps the last values it was given.
    if (!IsSetValue || !engine::IsAlive(m_Material)) return;
    m_Material->SetFloat("_Size", value);
    m_Material->SetColor("_Color", m_color);
}

void UIEffectBlur::Start() { uiEffectBlur = ImageMaterial(*this); }

void UIEffectBlur::Update() {
    if (!engine::IsAlive(uiEffectBlur)) return;
    // The clamp is stored back into the field, so a blurFactor of 1.4 reads as 1.0 after this
    // update.
    blurFactor = std::clamp(blurFactor, 0.0f, 1.0f);
    uiEffectBlur->SetFloat("_BlurFactor", blurFactor);
}

void ShaderController::Update() {
    auto image = GetComponent<engine::ui::Image>();
    if (!engine::IsAlive(image)) return;
    // The material is made only once both image and shader are alive; until then each frame tries
    // again. Once m_material is set, a later change of shader has no effect here.
    if (!m_material) {
        if (!engine::IsAlive(shader)) return;
        m_material = std::make_shared<engine::Material>(shader);
        image->SetMaterial(m_material);
    }
    // Only the written value is clamped: a size of 3 is sent as 2 while the field stays 3.
    m_material->SetFloat("_Size", std::clamp(size, 0.0f, 2.0f));
}

// Scaling by the frame time makes the turn independent of the frame rate: speed 90 with direction
// (1, 0, 0) over a 0.02 s frame gives 1.8 degrees about x.
void Rotator::Update() { transform()->RotateSelf(direction * (speed * engine::Time::deltaTime())); }

void RendererSorting::Start() {
    if (auto r = GetComponent<engine::Renderer>(); engine::IsAlive(r)) r->sortingOrder = sortingOrder;
}

void ParticleRenderSortingOrder::Start() {
    particleSystems = gameObject()->GetComponentsInChildren<engine::ParticleSystemRenderer>(false);
    // 0 means the renderers keep their own order. The list above is filled even then.
    if (m_zOrder == 0) return;
    for (auto& r : particleSystems)
        if (engine::IsAlive(r)) r->sortingOrder = m_zOrder;
}

void ParticleReseter::Awake() {
    m_trans = transform();
    // The systems are looked up when the message arrives, not here, so children added after Awake
    // are rewound too.
    RegisterMessage("OnDespawned", [this](const std::any&) {
        for (auto& ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false)) ps->SetTime(0);
    });
}

void ParticleAutoDestruction::Start() {
    particleSystems = gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false);
}

void ParticleAutoDestruction::Update() {
    // One live system that has not stopped keeps the object. Destroyed entries are skipped, so
    // they cannot hold it back.
    for (auto& ps : particleSystems)
        if (engine::IsAlive(ps) && !ps->isStopped()) return;
    engine::Object::Destroy(gameObject());
}

namespace Orv {

void FrameImge::Start() {
    img = GetComponent<engine::ui::Image>();
    if (playOnAwake) {
        // SetUp has to come before Play, because Update advances only up to the sprite count that
        // SetUp stores.
        SetUp();
        Play();
    }
}

void FrameImge::Show(int32_t index) {
    // An index outside the list, which includes any index into an empty list, leaves the current
    // sprite on screen.
    if (!engine::IsAlive(img) || index < 0 || index >= static_cast<int32_t>(m_sprites.size())) return;
    img->SetSprite(m_sprites[static_cast<std::size_t>(index)]);
}

// Unlike Pause, this goes back to the first sprite and shows it at once.
void FrameImge::Stop() {
    m_isPlaying = false;
    m_curIndex = 0;
    Show(0);
}

void FrameImge::Update() {
    if (!m_isPlaying) return;
    if (!engine::IsAlive(img)) img = GetComponent<engine::ui::Image>();
    Show(m_curIndex);
    // With a length of 0, as before SetUp, the first sprite may be shown but the index never
    // moves.
    if (m_curIndex >= m_frameLength) return;
    m_curTime += engine::Time::deltaTime();
    // At fps 10 a step needs 0.1 s: frames of 0.04 s add up to 0.04, 0.08 and 0.12, so the third
    // one steps. The extra 0.02 is dropped by the reset below, and one update moves at most one
    // sprite.
    if (m_curTime < 1.0f / fps) return;
    m_curTime = 0;
    if (++m_curIndex >= m_frameLength) {
        // The index wraps without showing sprite 0, so with playOnce the last sprite remains and a
        // later Play begins from the first.
        m_curIndex = 0;
        if (playOnce) m_isPlaying = false;
    }
}

}  // namespace Orv

void RegisterEffectHelperTypes() {
    // The static's initialiser runs on the first call only, so repeated calls register nothing
    // twice. The returned value exists just to initialise it.
    static const bool registered = [] {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<MatAni>("MatAni")
            .Field("targetMaterial", &MatAni::targetMaterial)
            .Field("parameterName", &MatAni::parameterName)
            .Field("value", &MatAni::value);
        ComponentRegistry::Register<UIChangeBlurValue>("UIChangeBlurValue")
            .Field("value", &UIChangeBlurValue::value)
            .Field("m_color", &UIChangeBlurValue::m_color)
            .Field("m_Material", &UIChangeBlurValue::m_Material)
            .Field("IsSetValue", &UIChangeBlurValue::IsSetValue);
        ComponentRegistry::Register<UIEffectBlur>("UIEffectBlur")
            .Field("blurFactor", &UIEffectBlur::blurFactor)
            .Field("uiEffectBlur", &UIEffectBlur::uiEffectBlur);
        ComponentRegistry::Register<ShaderController>("ShaderController")
            .Field("shader", &ShaderController::shader)
            .Field("size", &ShaderController::size);
        ComponentRegistry::Register<Rotator>("Rotator").Field("speed", &Rotator::speed).Field("direction", &Rotator::direction);
        ComponentRegistry::Register<RendererSorting>("RendererSorting").Field("sortingOrder", &RendererSorting::sortingOrder);
        // zOrder is a property with accessor functions because its member is private.
        ComponentRegistry::Register<ParticleRenderSortingOrder>("ParticleRenderSortingOrder")
            .Field("particleSystems", &ParticleRenderSortingOrder::particleSystems)
            .Property<int32_t>(
                "zOrder", [](const ParticleRenderSortingOrder& c) { return c.zOrder(); },
                [](ParticleRenderSortingOrder& c, const int32_t& z) { c.SetZOrder(z); });
        ComponentRegistry::Register<ParticleReseter>("ParticleReseter");
        ComponentRegistry::Register<ParticleAutoDestruction>("ParticleAutoDestruction")
            .Field("particleSystems", &ParticleAutoDestruction::particleSystems);
        ComponentRegistry::Register<CMD360>("CMD360").Field("dicInfo", &CMD360::dicInfo);
        ComponentRegistry::Register<ShowFPS>("ShowFPS").Field("UpdateInterval", &ShowFPS::UpdateInterval);
        ComponentRegistry::Register<ShowUILine>("ShowUILine");
        ComponentRegistry::Register<Orv::FrameImge>("FrameImge")
            .Field("fps", &Orv::FrameImge::fps)
            .Field("playOnAwake", &Orv::FrameImge::playOnAwake)
            .Field("img", &Orv::FrameImge::img)
            .Field("playOnce", &Orv::FrameImge::playOnce)
            .Field("m_sprites", &Orv::FrameImge::m_sprites);
        return true;
    }();
    (void)registered;
}
