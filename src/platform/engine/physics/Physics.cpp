/*
 * Casts rays against the listed 3D colliders, tests local points against 2D shapes, and registers
 * the physics components. Colliders enter the list when they wake and leave it when they are
 * destroyed, while disabled ones stay listed and are skipped at cast time. A world raycast filters
 * by liveness and layer, then has each candidate work out its world pose and intersect its own
 * shape, keeping the nearest hit. The 2D shapes take no part in these casts.
 */
#include "Physics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "../Debug.h"
#include "../GameObject.h"
#include "../Transform.h"
#include "../assets/ComponentRegistry.h"

namespace engine {

namespace {

// The woken colliders; a destroyed one leaves by swapping the last into its slot.
std::vector<Collider*>& Listed() {
    // Holds bare pointers, so a collider must be removed before its memory goes; OnDestroy does
    // that.
    static std::vector<Collider*> list;
    return list;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A zero or non-finite length gives the zero vector instead of dividing by it.
Vector3 Normalized(const Vector3& v) {
    const float m = v.Magnitude();
    return m > 0 && std::isfinite(m) ? v / m : Vector3();
}

Vector3 Divide(const Vector3& a, const Vector3& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

// A ray with a direction to follow and a place to start (a zero or non-finite direction hits
// nothing).
bool Usable(const Ray& ray) { return ray.direction != Vector3() && Finite(ray.direction) && Finite(ray.origin); }

}  // namespace

// Live means able to be hit. This is asked on each world cast, since disabling a collider or
// deactivating its object does not take it off the list.
bool Collider::IsLive() const {
    if (!m_enabled || IsDestroyed()) return false;
    auto go = gameObject();
    return go && !go->IsDestroyed() && go->activeInHierarchy();
}

void Collider::Awake() { Physics::Add(*this); }

void Collider::OnDestroy() { Physics::Remove(*this); }

Collider::Pose Collider::WorldPose(const Transform& tf) {
    // One walk up the parents (the transform's own position, rotation and scale walk once each).
    const auto parent = tf.parent();
    if (!parent) return {tf.localPosition(), tf.localRotation(), tf.localScale()};
    const Pose p = WorldPose(*parent);
    // The local position is scaled and turned by the parent before being added: under an unrotated
    // parent at (10, 0, 0) with scale 2, a child at local (1, 0, 0) sits at (12, 0, 0). Scales
    // multiply axis by axis, so shear from a rotated child under an uneven scale is not
    // represented.
    return {p.position + p.rotation.Rotate(Vector3::Scale(p.scale, tf.localPosition())), p.rotation * tf.localRotation(),
            Vector3::Scale(p.scale, tf.localScale())};
}

// The distance and normal may have been written even when this returns false because the hit is
// too far, so callers use them only on true.
bool Collider::Cast(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    auto tf = transform();
    return tf && WorldCast(WorldPose(*tf), ray, distance, normal) && distance <= maxDistance;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Written as a negated comparison so that NaN is refused along with negative distances. The
    // hit is left untouched on failure.
    if (!(maxDistance >= 0) || !Usable(ray)) return false;
    float distance = 0;
    Vector3 normal;
    if (!Cast(ray, maxDistance, distance, normal)) return false;
    hit.distance = distance;
    hit.point = ray.GetPoint(distance);
    hit.normal = normal;
    hit.collider = std::static_pointer_cast<Collider>(std::const_pointer_cast<Object>(shared_from_this()));
    return true;
}

bool BoxCollider::WorldCast(const Pose& pose, const Ray& ray, float& distance, Vector3& normal) const {
    const Vector3 scale = pose.scale;
    // A flattened box has no inverse map into local space; the divisions below would be by zero.
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) return false;
    const Quaternion rot = pose.rotation;
    const Quaternion inv = rot.Inverse();
    // The map into local space is affine, so a distance along the carried direction is the same
    // distance in the world.
    const Vector3 o = Divide(inv.Rotate(ray.origin - pose.position), scale);
    // The carried direction is deliberately not normalized, since that would change the unit in
    // which distances are measured.
    const Vector3 d = Divide(inv.Rotate(ray.direction), scale);
    if (!Finite(o) || !Finite(d)) return false;
    // A negative size gives the same box as its positive value, which keeps each low bound at or
    // below its high bound.
    const Vector3 half{std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2};
    const float lo[3] = {center.x - half.x, center.y - half.y, center.z - half.z};
    const float hi[3] = {center.x + half.x, center.y + half.y, center.z + half.z};
    const float oo[3] = {o.x, o.y, o.z};
    const float dd[3] = {d.x, d.y, d.z};
    // Slabs: the ray is inside the box between its last entry and its first exit.
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it either misses outright or
        // leaves the interval unchanged.
        if (dd[i] == 0) {
            if (oo[i] < lo[i] || oo[i] > hi[i]) return false;
            continue;
        }
        // For faces at -1 and 1, an origin at -3 and direction 1, the ray enters at 2 through the
        // low face and leaves at 4. With direction -1 from 3 the two swap, and it enters at 2
        // through the high face.
        float t0 = (lo[i] - oo[i]) / dd[i], t1 = (hi[i] - oo[i]) / dd[i];
        float s = -1;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The strict comparison means that when a ray meets an edge or corner exactly, the first
        // axis reached keeps the normal.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
    }
    // A negative entry also covers a box wholly behind the origin. An origin exactly on a face and
    // heading inwards has entry 0 and counts as a hit.
    if (axis < 0 || enter > leave || enter < 0) return false;  // missed, or starts inside
    distance = enter;
    Vector3 n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = side;
    // Normals carry into the world by the inverse transpose: the rotation of n over the scale.
    normal = Normalized(rot.Rotate(Divide(n, scale)));
    return true;
}

bool SphereCollider::WorldCast(const Pose& pose, const Ray& ray, float& distance, Vector3& normal) const {
    const Vector3 s = pose.scale;
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 2, 3) becomes 1.5.
    const float r = std::abs(radius) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (!(r > 0) || !std::isfinite(r)) return false;
    const Vector3 c = pose.position + pose.rotation.Rotate(Vector3::Scale(s, center));
    const Vector3 oc = ray.origin - c;
    // The quadratic is solved without a leading coefficient, which holds for a direction of length
    // 1.
    const float b = Vector3::Dot(oc, ray.direction);
    const float k = Vector3::Dot(oc, oc) - r * r;
    if (k < 0) return false;  // starts inside
    const float disc = b * b - k;
    if (disc < 0) return false;
    // The smaller root is the near side. From 5 units away, aimed at the centre of a sphere of
    // radius 1, b is -5, k is 24 and disc is 1, so t is 4.
    const float t = -b - std::sqrt(disc);
    if (t < 0) return false;  // behind the origin
    distance = t;
    normal = Normalized(ray.GetPoint(t) - c);
    return true;
}

bool BoxCollider2D::OverlapLocalPoint(const Vector2& p) const {
    const Vector2 d = p - offset;
    // Points on the border count as inside; a box of width 2 reaches from -1 to 1 around its
    // offset.
    return std::abs(d.x) <= size.x / 2 && std::abs(d.y) <= size.y / 2;
}

bool CircleCollider2D::OverlapLocalPoint(const Vector2& p) const {
    const Vector2 d = p - offset;
    return d.x * d.x + d.y * d.y <= radius * radius;
}

void PolygonCollider2D::SetPathCount(std::size_t count) {
    // Path 0 lives in points and the others in m_paths, which is why the resize below is to count
    // - 1. Growing adds empty paths, and shrinking drops the last ones.
    if (count == 0) {
        points.clear();
        m_paths.clear();
        return;
    }
    m_paths.resize(count - 1);
}

// The result refers to the stored path, so changing the path count or replacing the path can
// invalidate it or change what it shows.
const std::vector<Vector2>& PolygonCollider2D::GetPath(std::size_t index) const {
    if (index >= pathCount()) throw std::out_of_range("The polygon has no path " + std::to_string(index));
    return index == 0 ? points : m_paths[index - 1];
}

void PolygonCollider2D::SetPath(std::size_t index, std::vector<Vector2> path) {
    // Setting path 3 of a polygon with one path leaves paths 1 and 2 empty, and an empty path
    // contains no point.
    if (index >= pathCount()) SetPathCount(index + 1);
    (index == 0 ? points : m_paths[index - 1]) = std::move(path);
}

bool PolygonCollider2D::OverlapLocalPoint(const Vector2& p) const {
    // Paths combine by the even-odd rule: a point inside the outline and also inside one inner
    // path is flipped back to outside, which makes that path a hole.
    bool inside = PointInPolygon(points, p - offset);
    for (const auto& path : m_paths)
        if (PointInPolygon(path, p - offset)) inside = !inside;
    return inside;
}

bool PointInPolygon(const std::vector<Vector2>& pts, const Vector2& p) {
    if (pts.size() < 3) return false;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vector2 &a = pts[i], &b = pts[j];
        // Counts the edges crossed by a line going right from p. The one-sided y test counts a
        // shared corner once and skips level edges, so the division is never by zero. For the
        // square from (0, 0) to (2, 2) and p at (1, 1), only the edge at x = 2 lies to the right,
        // so one flip leaves it inside.
        if ((a.y < p.y) != (b.y < p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

void Physics::Add(Collider& c) {
    // Adding twice changes nothing. While listed, a collider's m_slot is its index in the list,
    // which removal relies on.
    if (c.m_listed) return;
    c.m_listed = true;
    c.m_slot = Listed().size();
    Listed().push_back(&c);
}

void Physics::Remove(Collider& c) {
    if (!c.m_listed) return;
    auto& list = Listed();
    Collider* last = list.back();
    // Takes constant time without searching: removing B from A, B, C, D gives A, D, C, with D now
    // in slot 1. If c is itself the last entry, it is written over itself and then popped. The
    // list order is therefore not the order of waking.
    list[c.m_slot] = last;
    last->m_slot = c.m_slot;
    list.pop_back();
    c.m_listed = false;
}

std::size_t Physics::ColliderCount() { return Listed().size(); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    if (!(maxDistance >= 0) || !Usable(ray)) return false;
    const Collider* best = nullptr;
    // Doubles as the limit for later casts, so a farther collider is turned down inside Cast. An
    // equal distance still passes, which the tie rule below needs.
    float bestDistance = maxDistance;
    Vector3 bestNormal, normal;
    for (const Collider* c : Listed()) {
        if (!c->IsLive()) continue;
        const int layer = c->gameObject()->layer;
        // The range is tested before the shift, because shifting an int by a negative amount or
        // past its width is undefined.
        if (layer < 0 || layer > 31 || !(layerMask & (1 << layer))) continue;
        float d = 0;
        if (!c->Cast(ray, bestDistance, d, normal)) continue;
        // On equal distances the lower instance ID wins, so the result does not depend on the list
        // order that removals shuffle.
        if (best && d == bestDistance && c->GetInstanceID() > best->GetInstanceID()) continue;
        best = c;
        bestDistance = d;
        bestNormal = normal;
    }
    if (!best) return false;
    hit.distance = bestDistance;
    hit.point = ray.GetPoint(bestDistance);
    hit.normal = bestNormal;
    // The list holds const views here, while a hit hands out shared ownership of a mutable
    // collider, hence the two casts.
    hit.collider = std::static_pointer_cast<Collider>(std::const_pointer_cast<Object>(best->shared_from_this()));
    return true;
}

void RegisterPhysicsTypes() {
    // Each base type is registered ahead of the types that inherit its fields. The enabled flag is
    // written through SetEnabled and not as a plain field.
    ComponentRegistry::Register<Collider>("Collider", nullptr)
        .Property<bool>("enabled", [](const Collider& c) { return c.enabled(); },
                        [](Collider& c, const bool& v) { c.SetEnabled(v); });
    ComponentRegistry::Register<BoxCollider>("BoxCollider")
        .Inherit<Collider>()
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    ComponentRegistry::Register<SphereCollider>("SphereCollider")
        .Inherit<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    ComponentRegistry::Register<Collider2D>("Collider2D", nullptr)
        .Property<bool>("enabled", [](const Collider2D& c) { return c.enabled(); },
                        [](Collider2D& c, const bool& v) { c.SetEnabled(v); })
        .Field("offset", &Collider2D::offset)
        .Field("isTrigger", &Collider2D::isTrigger);
    ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D")
        .Inherit<Collider2D>()
        .Field("points", &PolygonCollider2D::points);
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D").Inherit<Collider2D>().Field("size", &BoxCollider2D::size);
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D")
        .Inherit<Collider2D>()
        .Field("radius", &CircleCollider2D::radius);
    ComponentRegistry::Register<EdgeCollider2D>("EdgeCollider2D")
        .Inherit<Collider2D>()
        .Field("points", &EdgeCollider2D::points);
    // The body type is read and written as an integer. A value outside 0 to 2, such as 3, is
    // logged and the old type stays, so the enum never gets an unnamed value from data.
    ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D")
        .Property<int>("bodyType", [](const Rigidbody2D& b) { return static_cast<int>(b.bodyType); },
                       [](Rigidbody2D& b, const int& v) {
                           if (v < 0 || v > 2) Debug::LogError("Rigidbody2D.bodyType must be 0, 1 or 2, not " + std::to_string(v));
                           else b.bodyType = static_cast<RigidbodyType2D>(v);
                       })
        .Field("gravityScale", &Rigidbody2D::gravityScale);
    ComponentRegistry::Register<Rigidbody>("Rigidbody")
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity);
}

}  // namespace engine
