#pragma once
// Position, rotation and scale relative to a parent, and the ordered children.
#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Math.h"
#include "Matrix4x4.h"

namespace engine {

class Transform : public Component {
public:
    std::string GetTypeName() const override { return "Transform"; }

    std::shared_ptr<Transform> parent() const { return m_parent.lock(); }
    // Re-parent (null: to the scene root). With worldPositionStays the world position, rotation
    // and scale are kept; otherwise the local values are kept.
    void SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays = true);

    int childCount() const { return static_cast<int>(m_children.size()); }
    std::shared_ptr<Transform> GetChild(int index) const;
    const std::vector<std::shared_ptr<Transform>>& children() const { return m_children; }
    // A child by name, or a path of names separated by '/'.
    std::shared_ptr<Transform> Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    std::shared_ptr<Transform> root() const;
    bool IsChildOf(const std::shared_ptr<Transform>& other) const;

    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& v) { m_localPosition = v; }
    Quaternion localRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q) { m_localRotation = q; }
    // Turns the transform about its own axes by Euler angles in degrees.
    void RotateSelf(const Vector3& eulerDegrees) {
        m_localRotation = m_localRotation * Quaternion::Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z);
    }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& v) { m_localScale = v; }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 lossyScale() const;

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // From this transform's local space to the world: the parents' matrices times this one's
    // translation, rotation and scale.
    Matrix4x4 localToWorldMatrix() const;

private:
    friend class World;
    friend class GameObject;
    void DetachFromParent();

    std::weak_ptr<Transform> m_parent;
    std::vector<std::shared_ptr<Transform>> m_children;
    Vector3 m_localPosition{};
    Quaternion m_localRotation{};
    Vector3 m_localScale{1, 1, 1};
};

// The transform of UI objects: anchors, pivot and size in its parent's rectangle.
class RectTransform : public Transform {
public:
    std::string GetTypeName() const override { return "RectTransform"; }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition() const { return {localPosition().x, localPosition().y}; }
    void SetAnchoredPosition(const Vector2& p) { SetLocalPosition({p.x, p.y, localPosition().z}); }
    // The anchored position with the depth.
    Vector3 anchoredPosition3D() const { return localPosition(); }
    void SetAnchoredPosition3D(const Vector3& p) { SetLocalPosition(p); }
    // The corners of the rectangle relative to the anchors: the lower-left corner from the
    // lower-left anchor, the upper-right corner from the upper-right anchor. Setting one keeps
    // the other corner where it is (the size and the anchored position change).
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);
    // The rectangle in local space, from the anchors and the parent's rectangle.
    Rect rect() const;
    // The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 (&corners)[4]) const;
};

}  // namespace engine
