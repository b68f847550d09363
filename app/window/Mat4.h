// A 4x4 float matrix in column-major order, as OpenGL takes it.
#pragma once
#include "engine/Math.h"

namespace window {

/// Column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    /// Translation * rotation * scale, the order a scene object's transform applies.
    static Mat4 FromTrs(engine::Vec3 t, engine::Quat r, engine::Vec3 s);
    static Mat4 Scale(engine::Vec3 s);
    /// OpenGL clip-space projection; `fovY` in degrees.
    static Mat4 Perspective(float fovY, float aspect, float nearClip, float farClip);
    /// World to OpenGL eye space for a camera at `position` looking along its local +z.
    static Mat4 View(engine::Vec3 position, engine::Quat rotation);

    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    engine::Vec3 TransformPoint(engine::Vec3 p) const;
    engine::Vec3 Translation() const { return {m[12], m[13], m[14]}; }
};

}  // namespace window
