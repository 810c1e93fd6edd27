/*
 * Small float value types whose arithmetic returns new values and leaves the operands unchanged.
 * Equality compares components exactly, so rounding makes computed results differ and NaN never
 * equals itself. Ray and Plane normalise the vector passed to their constructors, and the
 * distances of GetPoint and Raycast rely on that. Their fields are public, so code that writes a
 * direction or normal directly must keep its length at 1.
 */
#pragma once
// Value types of the engine: vectors, quaternion, colour, rectangle.
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the operands sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapped
    // gives (0,0,-1).
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Magnitude() const { return std::sqrt(Dot(*this, *this)); }
    // This vector with length 1; zero stays zero.
    Vector3 Normalized() const {
        // A NaN length fails the comparison too, so such a vector becomes zero.
        const float m = Magnitude();
        return m > 0 ? *this / m : Vector3{};
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // The product applies q first and this rotation second, so swapping the factors generally
    // gives another rotation.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Quaternion Inverse() const {
        // Dividing by the squared length makes this a true inverse for quaternions that are not of
        // unit length as well; the all-zero one has no inverse and yields identity.
        float n = x * x + y * y + z * z + w * w;
        if (n == 0) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    constexpr Vector3 Rotate(const Vector3& v) const {
        // v' = q v q^-1, expanded for a unit quaternion.
        Vector3 u{x, y, z};
        // For 90 degrees around z, u is (0,0,0.7071) and w is 0.7071. Rotating (1,0,0) gives t =
        // (0,1.4142,0), so t * w adds (0,1,0) and the last cross product adds (-1,0,0), ending at
        // (0,1,0). A quaternion of another length would distort the result.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // Rotation in degrees around z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    constexpr bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

inline Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Pi over 360 rather than 180, because a quaternion holds the sine and cosine of half the
    // angle: 90 degrees becomes pi/4.
    constexpr float k = 3.14159265358979323846f / 360.0f;
    Quaternion qx{std::sin(xDeg * k), 0, 0, std::cos(xDeg * k)};
    Quaternion qy{0, std::sin(yDeg * k), 0, std::cos(yDeg * k)};
    Quaternion qz{0, 0, std::sin(zDeg * k), std::cos(zDeg * k)};
    return qy * qx * qz;
}

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    // Edges included.
    constexpr bool Contains(const Vector2& p) const {
        // A zero-sized rectangle still contains its corner, while a negative width or height
        // leaves no point inside.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// A half-line from an origin along a direction of length 1.
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};
    constexpr Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.Normalized()) {}
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance = 0.
struct Plane {
    Vector3 normal{0, 0, 1};
    float distance = 0;
    constexpr Plane() = default;
    // The distance uses the member already normalised, which works because normal is declared
    // before distance and so is initialised first. With n = (0,0,2) and point (0,0,5), the normal
    // is (0,0,1) and the distance -5.
    Plane(const Vector3& n, const Vector3& point) : normal(n.Normalized()), distance(-Vector3::Dot(normal, point)) {}
    // The distance along the ray to the plane; false (and 0) when the ray runs parallel to the
    // plane or meets it behind its origin.
    bool Raycast(const Ray& ray, float& enter) const {
        // Putting origin + direction * t into the plane equation gives t = to / along. For the
        // plane z = 5 with normal (0,0,1) and a ray from zero along +z, along is 1 and to is 5, so
        // the hit lies at 5.
        const float along = Vector3::Dot(ray.direction, normal);
        const float to = -Vector3::Dot(ray.origin, normal) - distance;
        enter = 0;
        // A ray lying within the plane also counts as parallel and reports no hit.
        if (std::fabs(along) < 1e-6f) return false;
        const float t = to / along;
        if (!std::isfinite(t) || t < 0) return false;
        enter = t;
        return true;
    }
};

}  // namespace engine
