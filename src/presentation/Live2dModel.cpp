/*
 * Loads layered characters, drives their motions and shows one of them through a private camera
 * and render texture. The model half prepares textures first, then the model and its motion queue,
 * and on each render callback advances the motion before updating and drawing. The player half
 * builds its camera on waking, holds requests back until it has started, and then swaps template
 * instances in and forwards motion names to the current one. Both halves rely on the engine
 * calling Awake before Start.
 */
#include "presentation/Live2dModel.h"

#include <algorithm>
#include <stdexcept>

#include "assets/AssetsUtils.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "layered2d/Model.h"
#include "layered2d/Motion.h"
#include "widgets/TransformExtensions.h"

namespace Orv {

namespace {
std::string ObjectName(const engine::Component& c) {
    auto go = c.gameObject();
    return go ? go->GetName() : std::string();
}
}  // namespace

// ---- Live2dModel ------------------------------------------------------------------------

Live2dModel::Live2dModel() = default;
// Defined here because the unique_ptr to MotionQueue needs the complete type, which the header
// only declares.
Live2dModel::~Live2dModel() = default;

std::string Live2dModel::Where() const { return "Live2dModel on '" + ObjectName(*this) + "'"; }

void Live2dModel::Awake() {
    if (texturePathes.empty()) return;
    // One slot per path, so a texture that fails to load leaves a null at its index and the later
    // ones keep their numbers.
    m_textureFiles.assign(texturePathes.size(), nullptr);
    for (std::size_t i = 0; i < texturePathes.size(); ++i) m_textureFiles[i] = AssetsUtils::LoadTexture2D(texturePathes[i]);
}

void Live2dModel::Start() {
    layered2d::Initialise();
    // A missing file is a set-up error and throws, while a file that cannot be parsed is only
    // logged below.
    if (!mocFile) throw std::runtime_error(Where() + " has no mocFile");
    std::string error;
    auto model = layered2d::Model::Load(mocFile->bytes(), &error);
    if (!model) {
        // Drawn as a model without a file: nothing, and motions still load.
        engine::Debug::LogError(Where() + ": " + error);
        return;
    }
    m_live2DModel = model;
    for (std::size_t i = 0; i < m_textureFiles.size(); ++i)
        if (m_textureFiles[i]) m_live2DModel->SetTexture(static_cast<int>(i), m_textureFiles[i]);
    // The longer side scales both axes, which keeps the proportions. For a 1000 by 1500 canvas s
    // is 1500: y 0 maps to 1, y 1500 to -1, and x 1000 to about 0.33.
    const float s = std::max(m_live2DModel->canvasWidth(), m_live2DModel->canvasHeight());
    // The canvas square onto -1..1, canvas y growing downwards.
    m_live2DCanvasPos = engine::Matrix4x4::Ortho(0, s, s, 0, -50, 50);
    m_motionMgr = std::make_unique<layered2d::MotionQueue>();
}

void Live2dModel::OnRenderObject() {
    // Start creates the queue only after a model has loaded, so this check also covers
    // m_motionMgr.
    if (!m_live2DModel) return;
    auto t = transform();
    const engine::Matrix4x4 world = t ? t->localToWorldMatrix() : engine::Matrix4x4::identity();
    // The canvas mapping applies first, then the object's placement, so moving or scaling the
    // object moves the drawn character.
    m_live2DModel->SetMatrix(world * m_live2DCanvasPos);
    // The order matters: refill an empty queue, let the motion write its parameters, then have the
    // model take them in before it is drawn.
    if (m_motionMgr->IsFinished() && m_motion) m_motionMgr->StartMotion(m_motion, false);
    m_motionMgr->UpdateParam(*m_live2DModel);
    m_live2DModel->Update();
    m_live2DModel->Draw();
}

void Live2dModel::UpdateMotion(const std::string& path) {
    if (auto hit = m_motionCache.find(path); hit != m_motionCache.end()) {
        m_motion = hit->second;  // starts when the running motion has finished
        return;
    }
    // Cleared before loading, so on either failure below OnRenderObject has nothing to restart.
    m_motion = nullptr;
    auto asset = AssetsUtils::LoadTextAsset(path);
    if (!asset) return;
    std::string error;
    auto motion = layered2d::Motion::Load(asset->bytes(), &error);
    if (!motion) {
        engine::Debug::LogError(Where() + ": '" + path + "': " + error);
        return;
    }
    m_motion = motion;
    // Before Start there is no queue; the motion then waits in m_motion and the first draw starts
    // it.
    if (m_motionMgr) m_motionMgr->StartMotion(motion, false);
    // Only motions that loaded are cached, so a failed path is tried again on the next call.
    m_motionCache[path] = std::move(motion);
}

// ---- Live2dPlayer -----------------------------------------------------------------------

std::string Live2dPlayer::Where() const { return "Live2dPlayer on '" + ObjectName(*this) + "'"; }

void Live2dPlayer::Awake() {
    auto main = engine::Camera::main();
    if (!engine::IsAlive(main)) throw std::runtime_error(Where() + ": there is no main camera");
    // Kept for two uses: the new camera's view size and the scale of each placed character.
    m_orthographicSize = main->orthographicSize;
    auto go = engine::GameObject::Create("Live2dCamera");
    m_camera = go->AddComponent<engine::Camera>();
    m_camera->orthographic = true;
    // With the default depths, camera at -1500 and character at -1335, the distance is 165, inside
    // this limit. A changed cameraDepth, modelPosition or modelOffset has to stay within it.
    m_camera->farClipPlane = 200;
    m_camera->orthographicSize = m_orthographicSize;
    m_renderTexture = std::make_shared<engine::RenderTexture>(textureSize, textureSize, 0, engine::RenderTextureFormat::ARGB32);
    m_camera->SetTargetTexture(m_renderTexture);
    // Set last, so a wake that threw leaves Start with nothing to do and later Play calls are
    // merely remembered.
    m_woke = true;
}

void Live2dPlayer::Start() {
    if (!m_woke) return;
    if (engine::IsAlive(m_camera))
        TransformExtensions::SetLocalPositionXYZ(m_camera->transform(), modelPosition.x, modelPosition.y, cameraDepth);
    // Must be set before the replay below, since Play and UpdateMotion would otherwise just store
    // their arguments again.
    m_start = true;
    if (m_playBeforeStart) {
        Play(m_tempPath);
        UpdateMotion(m_tmpFileName);
    }
}

void Live2dPlayer::Play(const std::string& path) {
    if (!m_start) {
        // A later call before the start replaces the earlier one; only the last path is played.
        m_tempPath = path;
        m_playBeforeStart = true;
        return;
    }
    auto go = gameObject();
    auto raw = go ? go->GetComponent<engine::ui::RawImage>() : nullptr;
    if (!engine::IsAlive(raw)) throw std::runtime_error(Where() + " has no RawImage to show the character in");
    // Done before the same-path check, so even a repeated Play reattaches the texture to the
    // image.
    raw->SetTexture(m_renderTexture);
    if (path == m_lastLive2dPath) return;
    if (engine::IsAlive(m_simpleModel)) engine::Object::Destroy(m_simpleModel->gameObject());
    // Going, even before the frame's end takes it: nothing is on show until a new one is placed.
    m_simpleModel = nullptr;
    auto tmpl = AssetsUtils::Load(path);
    if (!tmpl) return;
    auto instance = AssetsUtils::NewGameObject(tmpl, true);
    auto model = instance ? instance->GetComponent<Live2dModel>() : nullptr;
    if (!model) throw std::runtime_error(Where() + ": the template '" + path + "' has no Live2dModel on its root");
    // The model draws into -1..1, and an orthographic size is half the view height. Scaling by
    // that size, say 3.75, stretches the square to -3.75..3.75, which exactly fills the square
    // texture.
    TransformExtensions::SetLocalScale(instance->transform(), m_orthographicSize);
    const engine::Vector3 at = modelPosition + model->modelOffset;
    TransformExtensions::SetLocalPositionXYZ(instance->transform(), at.x, at.y, at.z);
    m_lastLive2dPath = path;
    m_simpleModel = model;
}

void Live2dPlayer::UpdateMotion(const std::string& path) {
    if (!m_start) {
        m_tmpFileName = path;
        return;
    }
    // With no living character the request is dropped, not remembered.
    if (engine::IsAlive(m_simpleModel)) m_simpleModel->UpdateMotion(path);
}

void Live2dPlayer::OnDestroy() {
    // The camera and the character live on objects of their own, so they must be destroyed
    // explicitly. The camera is null when the wake failed early.
    if (m_camera) engine::Object::Destroy(m_camera->gameObject());
    if (engine::IsAlive(m_simpleModel)) engine::Object::Destroy(m_simpleModel->gameObject());
    // Nothing else draws into it once its camera is gone: give its pixels back.
    if (m_renderTexture) m_renderTexture->Release();
}

namespace {
// Registration runs during static initialisation, before any template needs these types by name;
// the variable exists only to trigger it.
[[maybe_unused]] const bool kRegistered = [] {
    engine::ComponentRegistry::Register<Live2dModel>("Live2dModel")
        .Field("modelOffset", &Live2dModel::modelOffset)
        .Field("mocFile", &Live2dModel::mocFile)
        .Field("texturePathes", &Live2dModel::texturePathes);
    engine::ComponentRegistry::Register<Live2dPlayer>("Live2dPlayer")
        .Field("cameraDepth", &Live2dPlayer::cameraDepth)
        .Field("textureSize", &Live2dPlayer::textureSize)
        .Field("modelPosition", &Live2dPlayer::modelPosition);
    return true;
}();
}  // namespace

}  // namespace Orv
