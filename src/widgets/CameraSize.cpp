/*
 * Fits the whole reference frame into the camera's view and covers the rest with images. Awake
 * copies the resolution and pixels per unit from the UI root's canvas scaler, and Start runs
 * ResizeOrthographicSize on those copies, so it must come after Awake. The resize compares the
 * aspects, has MakePair replace the border pair for the uncovered sides and then sets the camera
 * size. The four border fields may be empty or hold destroyed objects, which Show and
 * DestroyBorder tolerate.
 */
#include "CameraSize.h"

#include <charconv>
#include <stdexcept>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/LayerMask.h"
#include "engine/Screen.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "native/DeviceUtil.h"
#include "widgets/UIRoot2d.h"

namespace Orv {

namespace {

// A float as the log writes it: the shortest text that reads back as the same value.
std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the text ends at r.ptr; 32 characters are enough for
    // the shortest form of any float.
    return std::string(buf, r.ptr);
}

void Show(const std::shared_ptr<engine::GameObject>& go, bool show) {
    if (engine::IsAlive(go)) go->SetActive(show);
}

// Takes the field itself by reference and empties it, so no destroyed object stays behind in the
// component.
void DestroyBorder(std::shared_ptr<engine::GameObject>& go) {
    if (engine::IsAlive(go)) engine::Object::Destroy(go);
    go.reset();
}

}  // namespace

void CameraSize::Awake() {
    engine::Debug::Log(std::string("CPU=") + DeviceUtil::CpuTypeName(DeviceUtil::CPU()));
    auto root = UIRoot2d::GetInstance();
    auto scaler = root ? root->GetComponent<engine::CanvasScaler>() : nullptr;
    if (!scaler) throw std::runtime_error("CameraSize: the UI root UIRoot2d with its canvas scaler does not exist");
    // Read here only: a later change of the scaler does not reach ResizeOrthographicSize until
    // these copies are set again.
    m_referenceResolution = scaler->referenceResolution;
    m_referencePixelsPerUnit = scaler->referencePixelsPerUnit;
}

void CameraSize::Start() { ResizeOrthographicSize(); }

void CameraSize::ResizeOrthographicSize() {
    // With both edges off the camera is neither needed nor changed; borders made earlier are only
    // hidden.
    if (!enableLeftRightBlackEdge && !enableTopBottomBlackEdge) {
        for (auto* go : {&m_leftObj, &m_rightObj, &m_topObj, &m_bottomObj}) Show(*go, false);
        return;
    }
    if (!engine::IsAlive(camera)) throw std::runtime_error("CameraSize: the camera is not set");
    const float refX = m_referenceResolution.x, refY = m_referenceResolution.y, ppu = m_referencePixelsPerUnit;
    // Written as negated comparisons so that NaN is refused along with zero and negative values,
    // before the divisions below.
    if (!(refX > 0) || !(refY > 0) || !(ppu > 0))
        throw std::runtime_error("CameraSize: the canvas scaler's reference resolution and pixels per unit must be positive");
    // Single precision throughout, as the sizes are specified.
    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    const float screenAspect = W / H;
    float height;
    if (refX / refY < screenAspect) {
        // Wider than the frame: half the uncovered width, in reference units, on each side.
        if (enableLeftRightBlackEdge) {
            // With a 1000 x 500 reference on a 3000 x 1000 screen, the frame covers 2000 pixels,
            // 500 stay free on each side, and at 2 pixels per unit the thickness is 250.
            MakePair(true, ((W - (refX / (refY * screenAspect)) * W) * 0.5f) / (H / refY));
        } else {
            Show(m_leftObj, false);
            Show(m_rightObj, false);
        }
        height = refY;
    } else {
        // Equal aspects also come here; the thickness is then about 0, and MakePair makes no
        // images for 0 or less.
        if (enableTopBottomBlackEdge) {
            MakePair(false, ((H - (refY / (refX / screenAspect)) * H) * 0.5f) / (W / refX));
        } else {
            Show(m_topObj, false);
            Show(m_bottomObj, false);
        }
        height = refX / screenAspect;
    }
    // Half the view height, turned from reference units into world units: 750 at 100 pixels per
    // unit gives 3.75.
    camera->orthographicSize = height / (ppu + ppu);
    engine::Debug::Log(FloatText(camera->orthographicSize));
    if (!camera->orthographic) camera->farClipPlane = 2000;
}

void CameraSize::SetFieldOfView(float degrees) {
    if (engine::IsAlive(camera)) camera->fieldOfView = degrees;
}

void CameraSize::DisplayLeftImage(bool show) {
    Show(m_leftObj, show);
    Show(m_rightObj, show);
}

void CameraSize::DisplayTopImage(bool show) {
    Show(m_topObj, show);
    Show(m_bottomObj, show);
}

void CameraSize::MakePair(bool leftRight, float t) {
    // Also stops on NaN. The return comes before the old pair is destroyed, so existing images
    // stay as they are.
    if (!(t > 0)) return;
    auto root = UIRoot2d::GetInstance();
    using V2 = engine::Vector2;
    using V3 = engine::Vector3;
    if (leftRight) {
        DestroyBorder(m_leftObj);
        DestroyBorder(m_rightObj);
        auto layer = root ? root->lowPriorityLayer : nullptr;
        // The anchors stretch the image along the left edge and the pivot is its middle, so moving
        // it inwards by half its thickness puts its outer side on the edge: 250 thick, centred at
        // 125, it covers 0 to 250.
        m_leftObj = MakeBorder("border_left", V2{0, 0}, V2{0, 1}, V2{t, 0}, V3{t / 2, 0, 0}, layer);
        m_rightObj = MakeBorder("border_right", V2{1, 0}, V2{1, 1}, V2{t, 0}, V3{-t / 2, 0, 0}, layer);
    } else {
        DestroyBorder(m_topObj);
        DestroyBorder(m_bottomObj);
        auto layer = root ? root->highestPriorityLayer : nullptr;
        m_topObj = MakeBorder("border_top", V2{0, 1}, V2{1, 1}, V2{0, t}, V3{0, -t / 2, 0}, layer);
        m_bottomObj = MakeBorder("border_bottom", V2{0, 0}, V2{1, 0}, V2{0, t}, V3{0, t / 2, 0}, layer);
    }
}

std::shared_ptr<engine::GameObject> CameraSize::MakeBorder(const std::string& name, const engine::Vector2& anchorMin,
                                                           const engine::Vector2& anchorMax, const engine::Vector2& size,
                                                           const engine::Vector3& offset,
                                                           const std::shared_ptr<engine::GameObject>& parent) {
    auto go = engine::GameObject::Create(name, true);
    auto image = go->AddComponent<engine::ui::Image>();
    // From the application's built-in resources; a missing sprite leaves the image without one.
    image->SetSprite(engine::Resources::Load<engine::Sprite>("Border/" + name));
    image->SetColor(engine::Color::white());
    auto rect = std::static_pointer_cast<engine::RectTransform>(go->transform());
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = size;
    rect->SetAnchoredPosition3D(offset);
    // The low-priority layer stands in when the requested one is absent or destroyed. If that
    // fails too, the image is still returned, but without a parent.
    std::shared_ptr<engine::GameObject> under = parent;
    if (!engine::IsAlive(under))
        if (auto root = UIRoot2d::GetInstance()) under = root->lowPriorityLayer;
    if (engine::IsAlive(under)) rect->SetParent(under->transform(), false);
    engine::SetLayer(*go, engine::LayerMask::NameToLayer("UI"));
    return go;
}

}  // namespace Orv
