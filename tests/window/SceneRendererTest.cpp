#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "app/window/Meshes.h"
#include "app/window/SceneRenderer.h"

namespace {

using engine::Vec3;

// Face bits of the unit cube, as Meshes.h numbers them.
constexpr uint32_t kLeft = 1, kRight = 2, kBottom = 4, kTop = 8, kBack = 16, kFront = 32;

TEST(FacesTurnedAway, TheFacesSeenFromBehindGo) {
    const window::Mat4 unit;
    const window::Mat4 mirrored = window::Mat4::Scale({-1, 1, 1});
    const window::Mat4 flat = window::Mat4::Scale({1, 0, 1});
    const window::Mat4 placed = window::Mat4::FromTrs({10, 0, 0}, engine::Quat::Euler({0, 90, 0}), {4, 1, 1});
    const struct {
        const char* name;
        const window::Mat4* model;
        Vec3 eye;
        uint32_t away;
    } cases[] = {
        {"from a corner", &unit, {5, 6, 7}, kLeft | kBottom | kBack},
        {"from below on the far side", &unit, {-5, -6, -7}, kRight | kTop | kFront},
        {"straight above", &unit, {0, 9, 0}, kLeft | kRight | kBottom | kBack | kFront},
        // In the plane of the side faces: the rasteriser sees them edge-on, so they stay.
        {"level with the top", &unit, {0, 0.5f, 20}, kLeft | kRight | kBottom | kBack},
        {"a hair below the top's level", &unit, {0, 0.4999f, 20}, kLeft | kRight | kBottom | kBack},
        {"inside", &unit, {0.1f, 0, 0}, 63},
        {"mirrored", &mirrored, {5, 6, 7}, 0},
        {"flat", &flat, {5, 6, 7}, 0},
        // Turned a quarter about y, its local +x along world -z and 4 long: within its length the eye is
        // inside it, just past its end it sees that end only.
        {"turned and stretched, within", &placed, {10, 0, -1.9f}, 63},
        {"turned and stretched, past its end",
         &placed,
         {10, 0, -2.1f},
         kLeft | kBottom | kTop | kBack | kFront},
    };
    for (const auto& c : cases) EXPECT_EQ(window::FacesTurnedAway(*c.model, c.eye), c.away) << c.name;
}

// Back-face culling draws a triangle of the cube's mesh when the eye is on the side its winding faces; a
// face that FacesTurnedAway drops must never be one of those, whatever the placement.
TEST(FacesTurnedAway, NeverDropsATriangleTheRasteriserWouldDraw) {
    const window::MeshData cube = window::BuildMesh(engine::Shape::Cube);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1), scale(0.05f, 8), far(-40, 40);
    int dropped = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const engine::Quat r = engine::Quat::Euler({unit(rng) * 180, unit(rng) * 180, unit(rng) * 180});
        window::Mat4 model =
            window::Mat4::FromTrs({far(rng), far(rng), far(rng)}, r, {scale(rng), scale(rng), scale(rng)});
        // Now and then sheared, as a rotated child of a stretched parent is.
        if (trial % 3 == 0) model = window::Mat4::FromTrs({}, r, {1, scale(rng), 1}) * model;
        const Vec3 eye{far(rng), far(rng), far(rng)};
        const uint32_t away = window::FacesTurnedAway(model, eye);
        for (uint32_t f = 0; f < window::kCubeFaces; ++f) {
            if (!(away & (1u << f))) continue;
            ++dropped;
            for (size_t t = 6 * f; t < 6 * f + 6; t += 3) {
                auto at = [&](size_t i) {
                    const window::MeshVertex& v = cube.vertices[cube.indices[i]];
                    return model.TransformPoint({v.px, v.py, v.pz});
                };
                const Vec3 a = at(t), b = at(t + 1), c = at(t + 2);
                EXPECT_LT(Vec3::Dot(Vec3::Cross(b - a, c - a), eye - a), 0)
                    << "trial " << trial << " face " << f;
            }
        }
    }
    EXPECT_GT(dropped, 20000) << "about half the faces of a cube seen from outside face away";
}

}  // namespace
