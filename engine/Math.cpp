/*
 * Builds, decomposes and blends rotations, and samples colour gradients. Angles cross the
 * interface in degrees and become radians only inside. Euler and EulerAngles rely on the same
 * rotation order, so they must change together.
 */
#include "engine/Math.h"

namespace engine {

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 deg) {
    return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in a float, which must become
    // 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of yaw * pitch * roll.
    float sinp = 2.0f * (w * x - y * z);
    // Rounding can push this just past 1, where asin returns NaN.
    sinp = std::clamp(sinp, -1.0f, 1.0f);
    float pitch = std::asin(sinp);
    float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

float Quat::Yaw() const {
    return EulerAngles().y;
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // Nearly equal rotations make sin(th) approach zero, so blend linearly; the normalisation
    // below restores unit length.
    if (d > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float th = std::acos(d);
        float s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    Quat r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    float l = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return {r.x / l, r.y / l, r.z / l, r.w / l};
}

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        // With keys at 0, 0.5, 0.5 and 1, t = 0.5 yields the second key's colour, while 0.6 blends
        // from the third.
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return Color::Lerp(keys[i - 1].color, keys[i].color, f);
        }
    }
    return keys.back().color;
}

}  // namespace engine
