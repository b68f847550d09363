/*
 * Builds the model, view and projection matrices and multiplies them. Points are column vectors,
 * so in a product the right-hand matrix applies first.
 */
#include "app/window/Mat4.h"

#include <cmath>

namespace window {

Mat4 Mat4::FromTrs(engine::Vec3 t, engine::Quat r, engine::Vec3 s) {
    // The first three columns are the object's axes, scaled and then rotated; the fourth is the
    // translation.
    engine::Vec3 x = r * engine::Vec3{s.x, 0, 0};
    engine::Vec3 y = r * engine::Vec3{0, s.y, 0};
    engine::Vec3 z = r * engine::Vec3{0, 0, s.z};
    Mat4 out;
    float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    for (int i = 0; i < 16; ++i) out.m[i] = v[i];
    return out;
}

Mat4 Mat4::Scale(engine::Vec3 s) {
    Mat4 out;
    out.m[0] = s.x;
    out.m[5] = s.y;
    out.m[10] = s.z;
    return out;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float nearClip, float farClip) {
    // A field of view of 90 degrees gives f = 1; a portrait aspect below 1 makes m[0] larger than
    // m[5].
    float f = 1.0f / std::tan(fovY * engine::kDeg2Rad * 0.5f);
    Mat4 out;
    for (float& v : out.m) v = 0;
    out.m[0] = f / aspect;
    out.m[5] = f;
    out.m[10] = (farClip + nearClip) / (nearClip - farClip);
    // Puts minus eye z into w, so the later divide shrinks distant things.
    out.m[11] = -1;
    out.m[14] = 2 * farClip * nearClip / (nearClip - farClip);
    return out;
}

Mat4 Mat4::View(engine::Vec3 position, engine::Quat rotation) {
    // The scene looks along +z; OpenGL's eye looks along -z, so the z row flips sign.
    engine::Quat inv = rotation.Inverse();
    engine::Vec3 x = inv * engine::Vec3{1, 0, 0};
    engine::Vec3 y = inv * engine::Vec3{0, 1, 0};
    engine::Vec3 z = inv * engine::Vec3{0, 0, 1};
    // Undoing the camera moves the world by -position first and then rotates it back.
    engine::Vec3 t = inv * (-position);
    Mat4 out;
    float v[16] = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
    for (int i = 0; i < 16; ++i) out.m[i] = v[i];
    return out;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + r] * b.m[c * 4 + k];
            out.m[c * 4 + r] = s;
        }
    return out;
}

// Leaves out the bottom row and does no divide by w, so it suits FromTrs, Scale and View matrices
// but not a projection.
engine::Vec3 Mat4::TransformPoint(engine::Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace window
