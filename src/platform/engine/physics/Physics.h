#pragma once
// Colliders and ray casts. A 3D collider (a box or a sphere, in its object's local space, so it
// moves, turns and scales with the transform) takes part in ray casts while it is enabled and
// its object is active in the hierarchy; its object's layer is matched against the cast's layer
// mask. A ray without a usable direction (zero, not finite) hits nothing. A ray that starts
// inside a collider does not hit that collider; a box scaled to nothing
// on an axis has no volume and is never hit.
//
// A 2D polygon collider holds the points of a polygon in its object's local plane; UI hit tests
// read them (PointInPolygon).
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

// The 2D colliders' base: enabled or not.
class Collider2D : public Component {
public:
    std::string GetTypeName() const override { return "Collider2D"; }
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Added to the points' coordinates.
    Vector2 offset;

private:
    bool m_enabled = true;
};

class PolygonCollider2D : public Collider2D {
public:
    std::string GetTypeName() const override { return "PolygonCollider2D"; }
    // The polygon's corners in order, in the object's local plane.
    std::vector<Vector2> points;
    // Whether a local point lies inside the polygon (its points moved by the offset).
    bool OverlapLocalPoint(const Vector2& p) const;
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
