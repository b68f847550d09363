// Small value types for positions, rotations and colours. 32-bit floats throughout.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

/// A 2D point or size, in screen pixels or reference-resolution units.
struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

/// A 3D point or direction; y is up.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    friend bool operator==(Vec3, Vec3) = default;
    /// Component-wise product (scales).
    static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    /// Moves from `from` towards `to` by at most `maxStep`; never overshoots.
    static Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
        Vec3 d = to - from;
        float dist = d.Length();
        if (dist <= maxStep || dist == 0.0f) return to;
        return from + d / dist * maxStep;
    }
};

/// A rotation as a unit quaternion.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat Identity() { return {}; }
    /// From Euler angles in degrees, applied z, then x, then y (yaw last), as scene editors do.
    static Quat Euler(Vec3 deg);
    static Quat AngleAxis(float deg, Vec3 axis);
    /// Euler angles in degrees (0..360), inverse of Euler().
    Vec3 EulerAngles() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vec3::Cross(u, t);
    }
    /// Spherical interpolation along the shorter arc.
    static Quat Slerp(Quat a, Quat b, float t);
    float Yaw() const;  // heading about the vertical axis, degrees
};

/// An RGBA colour with float channels 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    static Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

/// A colour gradient over 0..1 given by sorted keys.
struct Gradient {
    struct Key {
        float time;
        Color color;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::vector<Key> keys;
    friend bool operator==(const Gradient&, const Gradient&) = default;
    Color Evaluate(float t) const;
};

inline constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
inline constexpr float kRad2Deg = 180.0f / 3.14159265358979f;

}  // namespace engine
