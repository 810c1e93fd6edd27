#pragma once
// A 4x4 matrix of floats for points in homogeneous coordinates: column vectors, so A * B applies
// B first. Stored by columns; m(row, column) reads an element.
#include <array>

#include "Math.h"

namespace engine {

struct Matrix4x4 {
    std::array<float, 16> c{};  // column 0 first

    constexpr float m(int row, int column) const { return c[column * 4 + row]; }
    constexpr float& m(int row, int column) { return c[column * 4 + row]; }

    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        r.m(0, 0) = r.m(1, 1) = r.m(2, 2) = r.m(3, 3) = 1;
        return r;
    }
    static constexpr Matrix4x4 zero() { return {}; }

    // Maps left..right, bottom..top and near..far (distances in front of the eye, which looks
    // down -z) onto -1..1. An axis whose two bounds are equal has no extent to map: it collapses
    // onto 0 rather than dividing by zero.
    static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r = identity();
        auto axis = [&r](int i, float lo, float hi, float sign) {
            if (hi == lo) {
                r.m(i, i) = 0;
                r.m(i, 3) = 0;
                return;
            }
            r.m(i, i) = sign * 2 / (hi - lo);
            r.m(i, 3) = -(hi + lo) / (hi - lo);
        };
        axis(0, left, right, 1);
        axis(1, bottom, top, 1);
        axis(2, zNear, zFar, -1);
        return r;
    }

    // Scale first, then rotation, then translation.
    static constexpr Matrix4x4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        Matrix4x4 r;
        r.m(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
        r.m(1, 0) = (2 * (x * y + z * w)) * s.x;
        r.m(2, 0) = (2 * (x * z - y * w)) * s.x;
        r.m(0, 1) = (2 * (x * y - z * w)) * s.y;
        r.m(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
        r.m(2, 1) = (2 * (y * z + x * w)) * s.y;
        r.m(0, 2) = (2 * (x * z + y * w)) * s.z;
        r.m(1, 2) = (2 * (y * z - x * w)) * s.z;
        r.m(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
        r.m(0, 3) = t.x;
        r.m(1, 3) = t.y;
        r.m(2, 3) = t.z;
        r.m(3, 3) = 1;
        return r;
    }

    constexpr Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += m(row, k) * o.m(k, col);
                r.m(row, col) = sum;
            }
        return r;
    }
    constexpr bool operator==(const Matrix4x4& o) const { return c == o.c; }

    constexpr Vector4 GetColumn(int i) const { return {m(0, i), m(1, i), m(2, i), m(3, i)}; }
    constexpr Vector4 GetRow(int i) const { return {m(i, 0), m(i, 1), m(i, 2), m(i, 3)}; }

    // The point with w = 1, divided by the resulting w (left as it is when that w is 0).
    constexpr Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector3 v = MultiplyPoint3x4(p);
        const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        return w != 0 && w != 1 ? v / w : v;
    }
    // The affine part only (no projection).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
                m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
                m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3)};
    }
    // A direction: no translation.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
    }
};

}  // namespace engine
