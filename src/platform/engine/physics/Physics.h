#pragma once
// Colliders and ray casts. A 3D collider (a box or a sphere, in its object's local space, so it
// moves, turns and scales with the transform) takes part in ray casts while it is enabled and
// its object is active in the hierarchy; its object's layer is matched against the cast's layer
// mask. A ray without a usable direction (zero, not finite) hits nothing. A ray that starts
// inside a collider does not hit that collider; a box scaled to nothing
// on an axis has no volume and is never hit.
//
// The 2D colliders (box, circle, edge chain, polygon with holes) hold their shapes in their
// object's local plane and answer point tests there; UI hit tests read a polygon's points
// (PointInPolygon). Rigid bodies record their settings only: nothing is simulated.
//
//   engine::RaycastHit hit;
//   if (engine::Physics::Raycast(ray, hit)) Use(hit.collider->gameObject(), hit.point);
//
// Main thread only.
#include <limits>
#include <memory>
#include <vector>

#include "../Component.h"
#include "../Math.h"

namespace engine {

class Collider;
class Transform;

struct RaycastHit {
    Vector3 point;
    // The surface's outward normal at the point, unit length.
    Vector3 normal;
    // From the ray's origin, in world units.
    float distance = 0;
    std::shared_ptr<Collider> collider;
};

class Collider : public Component {
public:
    std::string GetTypeName() const override { return "Collider"; }

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Enabled, alive and on an object active in the hierarchy.
    bool IsLive() const;

    // This collider alone: the nearest entry of the ray within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    // Where the transform puts the object in the world.
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    static Pose WorldPose(const Transform& tf);
    // The entry distance and the world outward normal of a ray (valid, unit direction) against
    // the shape as the pose places it; false when it misses or starts inside.
    virtual bool WorldCast(const Pose& pose, const Ray& ray, float& distance, Vector3& normal) const = 0;
    // This collider alone, without checking the ray.
    bool Cast(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const;

private:
    bool m_enabled = true;
    std::size_t m_slot = 0;
    bool m_listed = false;
    friend class Physics;
};

// An axis-aligned box in local space: its centre and its full size.
class BoxCollider : public Collider {
public:
    std::string GetTypeName() const override { return "BoxCollider"; }
    Vector3 center;
    Vector3 size{1, 1, 1};

protected:
    bool WorldCast(const Pose& pose, const Ray& ray, float& distance, Vector3& normal) const override;
};

// A sphere in local space; the transform's largest scale scales its radius (it stays round).
class SphereCollider : public Collider {
public:
    std::string GetTypeName() const override { return "SphereCollider"; }
    Vector3 center;
    float radius = 0.5f;

protected:
    bool WorldCast(const Pose& pose, const Ray& ray, float& distance, Vector3& normal) const override;
};

// The 2D colliders' base: enabled or not, a trigger or solid, and an offset of the shape in the
// object's local plane. OverlapLocalPoint answers for a point of that plane.
class Collider2D : public Component {
public:
    std::string GetTypeName() const override { return "Collider2D"; }
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Added to the points' coordinates.
    Vector2 offset;
    bool isTrigger = false;
    virtual bool OverlapLocalPoint(const Vector2& p) const = 0;

private:
    bool m_enabled = true;
};

// An axis-aligned box centred on the offset: its full size.
class BoxCollider2D : public Collider2D {
public:
    std::string GetTypeName() const override { return "BoxCollider2D"; }
    Vector2 size{1, 1};
    bool OverlapLocalPoint(const Vector2& p) const override;
};

// A circle centred on the offset.
class CircleCollider2D : public Collider2D {
public:
    std::string GetTypeName() const override { return "CircleCollider2D"; }
    float radius = 0.5f;
    bool OverlapLocalPoint(const Vector2& p) const override;
};

// An open chain of edges (no area: it overlaps no point). Fewer than two points make no edge.
class EdgeCollider2D : public Collider2D {
public:
    std::string GetTypeName() const override { return "EdgeCollider2D"; }
    std::vector<Vector2> points;
    // The edges' count: points - 1, or 0.
    std::size_t edgeCount() const { return points.size() < 2 ? 0 : points.size() - 1; }
    bool OverlapLocalPoint(const Vector2&) const override { return false; }
};

// One or more closed paths; a point is inside by the even-odd rule over all of them, so a path
// inside another is a hole. `points` is path 0.
class PolygonCollider2D : public Collider2D {
public:
    std::string GetTypeName() const override { return "PolygonCollider2D"; }
    // The polygon's corners in order, in the object's local plane.
    std::vector<Vector2> points;
    std::size_t pathCount() const { return 1 + m_paths.size(); }
    // Setting path n grows the count to n + 1 (paths between stay empty); a smaller count drops
    // the paths beyond it. GetPath past the count throws std::out_of_range.
    void SetPathCount(std::size_t count);
    const std::vector<Vector2>& GetPath(std::size_t index) const;
    void SetPath(std::size_t index, std::vector<Vector2> path);
    // Whether a local point lies inside the polygon (its points moved by the offset).
    bool OverlapLocalPoint(const Vector2& p) const override;

private:
    std::vector<std::vector<Vector2>> m_paths;  // paths 1 and up
};

// What a body is: moved by forces, moved by its owner only, or never moved.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// A 2D body's settings, recorded for content and scripts; nothing here moves it.
class Rigidbody2D : public Component {
public:
    std::string GetTypeName() const override { return "Rigidbody2D"; }
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float gravityScale = 1;
    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool k) { bodyType = k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }
};

// A 3D body's settings, recorded likewise.
class Rigidbody : public Component {
public:
    std::string GetTypeName() const override { return "Rigidbody"; }
    bool isKinematic = false;
    bool useGravity = true;
};

// The even-odd rule: walking the edges (i, j), j the point before i (the last one before the
// first), an edge toggles "inside" when exactly one of its ends lies below p.y (the other at or
// above) and the edge crosses the height p.y to the right of p.x. Fewer than three points hold
// nothing.
bool PointInPolygon(const std::vector<Vector2>& points, const Vector2& p);

class Physics {
public:
    // Layer 2, "Ignore Raycast", is left out of the default casts.
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    // The nearest live collider on the ray within maxDistance (any distance by default) whose
    // object's layer is in layerMask. A negative or NaN distance finds nothing; of colliders hit
    // at exactly the same distance the one made first wins.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = DefaultRaycastLayers);

    // The colliders that have woken and are not destroyed (in no particular order).
    static std::size_t ColliderCount();

private:
    friend class Collider;
    static void Add(Collider& c);
    static void Remove(Collider& c);
};

// Registers the collider types for content (their fields).
void RegisterPhysicsTypes();

}  // namespace engine
