/*
 * Keeps a tree of transforms: a parent owns its children in order and a child refers back weakly.
 * Local values are what is stored; world values are worked out on each call by walking up the
 * parents, so a change to a parent shows in its descendants at once. Reparenting converts between
 * the two and tells the World when the object's activity changes. Rectangles add a size and pivot
 * on top of the local position.
 */
#include "Transform.h"

#include <algorithm>

#include "GameObject.h"
#include "World.h"

namespace engine {

namespace {
Vector3 Divide(const Vector3& a, const Vector3& b) {
    // A zero divisor gives 0 instead of infinity, so an axis flattened by scale maps back to 0.
    auto safe = [](float n, float d) { return d == 0 ? 0.0f : n / d; };
    return {safe(a.x, b.x), safe(a.y, b.y), safe(a.z, b.z)};
}
}  // namespace

std::shared_ptr<Transform> Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

std::shared_ptr<Transform> Transform::Find(const std::string& path) const {
    const Transform* at = this;
    std::shared_ptr<Transform> found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Only the first match at each level is followed, with no going back to a later child of
        // the same name. A trailing slash searches for a child with an empty name.
        found.reset();
        for (auto& c : at->m_children)
            // By the object's name, which may have changed since the transform was made.
            if (auto go = c->gameObject(); !c->IsDestroyed() && (go ? go->GetName() : c->GetName()) == part) {
                found = c;
                break;
            }
        if (!found) return nullptr;
        at = found.get();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return found;
}

int Transform::GetSiblingIndex() const {
    auto p = parent();
    if (!p) return 0;
    for (size_t i = 0; i < p->m_children.size(); ++i)
        if (p->m_children[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto p = parent();
    if (!p) return;
    auto& v = p->m_children;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c.get() == this; });
    if (it == v.end()) return;
    auto self = *it;
    v.erase(it);
    // The bound is taken after the erase: in a, b, c, moving a to 3 clamps to 2 and gives b, c, a.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, self);
}

void Transform::SetAsLastSibling() {
    auto p = parent();
    if (p) SetSiblingIndex(static_cast<int>(p->m_children.size()));
}

std::shared_ptr<Transform> Transform::root() const {
    auto self = std::static_pointer_cast<Transform>(std::const_pointer_cast<Object>(shared_from_this()));
    while (auto p = self->parent()) self = p;
    return self;
}

// Counts a transform as its own child, which SetParent relies on to refuse the transform itself as
// well as its descendants.
bool Transform::IsChildOf(const std::shared_ptr<Transform>& other) const {
    if (!other) return false;
    for (const Transform* t = this; t; t = t->parent().get())
        if (t == other.get()) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (auto p = parent()) {
        auto& v = p->m_children;
        v.erase(std::remove_if(v.begin(), v.end(), [&](auto& c) { return c.get() == this; }), v.end());
    }
    m_parent.reset();
}

void Transform::SetParent(const std::shared_ptr<Transform>& newParent, bool worldPositionStays) {
    if (newParent.get() == parent().get()) return;
    if (newParent && newParent->IsChildOf(std::static_pointer_cast<Transform>(shared_from_this()))) return;  // no cycles
    auto go = gameObject();
    const bool wasActive = go && go->activeInHierarchy();
    // The world pose must be read before the detach, since it depends on the old parent.
    const Vector3 pos = position();
    const Quaternion rot = rotation();
    const Vector3 scale = lossyScale();
    DetachFromParent();
    if (newParent) {
        newParent->m_children.push_back(std::static_pointer_cast<Transform>(shared_from_this()));
        m_parent = newParent;
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        auto p = parent();
        // Divides out the new parent's scale per axis: world scale 2 under a parent of 4 is stored
        // as 0.5.
        m_localScale = p ? Divide(scale, p->lossyScale()) : scale;
    }
    // Activity is refreshed before it is compared; the callbacks then run with the new parent and
    // pose already in place.
    if (go) go->RefreshHierarchyActivity();
    const bool nowActive = go && go->activeInHierarchy();
    if (go && wasActive != nowActive) World::Get().ActivationChanged(*go, nowActive);
}

Vector3 Transform::position() const {
    auto p = parent();
    if (!p) return m_localPosition;
    return p->TransformPoint(m_localPosition);
}

void Transform::SetPosition(const Vector3& world) {
    auto p = parent();
    m_localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    auto p = parent();
    return p ? p->rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const Quaternion& world) {
    auto p = parent();
    m_localRotation = p ? p->rotation().Inverse() * world : world;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    auto p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

Vector3 Transform::lossyScale() const {
    auto p = parent();
    return p ? Vector3::Scale(p->lossyScale(), m_localScale) : m_localScale;
}

// Scale, then rotate, then move; InverseTransformPoint undoes these in the opposite order. At
// position 10 with scale 2 and no rotation, local 3 becomes 16, and (16 - 10) / 2 gives 3 back.
Vector3 Transform::TransformPoint(const Vector3& local) const {
    return position() + rotation().Rotate(Vector3::Scale(lossyScale(), local));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Divide(rotation().Inverse().Rotate(world - position()), lossyScale());
}

Vector2 RectTransform::offsetMin() const {
    const Vector2 a = anchoredPosition();
    return {a.x - sizeDelta.x * pivot.x, a.y - sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    // With position 10, size 100 and pivot 0.5 the corners are -40 and 60. Setting -20 gives
    // change 20, size 80 and position 20, so the upper corner stays at 60.
    const Vector2 change = v - offsetMin();
    sizeDelta = sizeDelta - change;
    const Vector2 a = anchoredPosition();
    SetAnchoredPosition({a.x + change.x * (1 - pivot.x), a.y + change.y * (1 - pivot.y)});
}

Vector2 RectTransform::offsetMax() const {
    const Vector2 a = anchoredPosition();
    return {a.x + sizeDelta.x * (1 - pivot.x), a.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    // From the start used in SetOffsetMin, setting 80 gives change 20, size 120 and position 20,
    // and the lower corner stays at -40.
    const Vector2 change = v - offsetMax();
    sizeDelta = sizeDelta + change;
    const Vector2 a = anchoredPosition();
    SetAnchoredPosition({a.x + change.x * pivot.x, a.y + change.y * pivot.y});
}

Rect RectTransform::rect() const {
    Vector2 parentSize{0, 0};
    if (auto p = std::dynamic_pointer_cast<RectTransform>(parent())) {
        Rect pr = p->rect();
        parentSize = {pr.width, pr.height};
    }
    // Anchors 0 and 1 in a parent 800 wide with sizeDelta -20 give 780; equal anchors, or a parent
    // that is not a RectTransform, leave just sizeDelta.
    const float w = (anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x;
    const float h = (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y;
    return Rect{-pivot.x * w, -pivot.y * h, w, h};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    const Rect r = rect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    corners[0] = TransformPoint({x0, y0, 0});
    corners[1] = TransformPoint({x0, y1, 0});
    corners[2] = TransformPoint({x1, y1, 0});
    corners[3] = TransformPoint({x1, y0, 0});
}

}  // namespace engine
