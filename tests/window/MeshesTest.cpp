/*
 * Builds each mesh in memory and tests it against geometric rules, and compares shader texts as
 * plain strings, so no window is opened here. The mesh tests call BuildMesh, then walk its
 * triangles through the index list or its vertices directly, with two small helpers turning a
 * vertex into vectors. The cube test also fixes the index order that CubeIndicesWithout is
 * compared against. Every test builds its own data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/window/Meshes.h"
#include "app/window/ShaderSources.h"

namespace {

using engine::Shape;
using engine::Vec3;

Vec3 Pos(const window::MeshVertex& v) {
    return {v.px, v.py, v.pz};
}
Vec3 Normal(const window::MeshVertex& v) {
    return {v.nx, v.ny, v.nz};
}

// Back faces are culled, so a triangle wound the wrong way is a hole in the shape.
TEST(Meshes, EveryShapeIsIndexedWithUnitNormalsAndOutwardWinding) {
    for (Shape s : {Shape::Cube, Shape::Cylinder, Shape::Sphere, Shape::Cone, Shape::Plane, Shape::Figure,
                    Shape::Boat, Shape::Tree, Shape::Gable}) {
        window::MeshData m = window::BuildMesh(s);
        SCOPED_TRACE(static_cast<int>(s));
        ASSERT_FALSE(m.indices.empty());
        // A whole number of triangles keeps i + 1 and i + 2 inside the index list in the loop
        // below.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (auto& v : m.vertices) EXPECT_NEAR(Normal(v).Length(), 1.0f, 1e-4f);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                       &c = m.vertices[m.indices[i + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise:
            // (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
            Vec3 face = Vec3::Cross(Pos(b) - Pos(a), Pos(c) - Pos(a));
            // Corners that coincide give a zero vector, which has no direction and would fail the
            // strict comparison below.
            if (face.Length() < 1e-9f) continue;  // a sphere's pole
            // Summing the corner normals asks only for the same general side, so smoothly shaded
            // shapes pass although their normals differ from the flat face's.
            EXPECT_GT(Vec3::Dot(face, Normal(a) + Normal(b) + Normal(c)), 0) << "triangle " << i / 3;
        }
    }
    EXPECT_TRUE(window::BuildMesh(Shape::None).indices.empty());
}

// The renderer leaves out a cube's faces by the collector's face numbers: face f must be the one facing
// -x, +x, -y, +y, -z, +z in turn, and leaving faces out must keep exactly the others.
TEST(Meshes, CubeFacesComeInAxisOrderAndLeaveOutOnlyTheHiddenOnes) {
    const window::MeshData cube = window::BuildMesh(Shape::Cube);
    // Six indices per face, so face 2 owns entries 12 to 17; the slices below rely on it.
    ASSERT_EQ(cube.indices.size(), 6u * window::kCubeFaces);
    const Vec3 outward[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (uint32_t f = 0; f < window::kCubeFaces; ++f)
        for (uint32_t i = 6 * f; i < 6 * f + 6; ++i) {
            const window::MeshVertex& v = cube.vertices[cube.indices[i]];
            EXPECT_EQ(Normal(v).x, outward[f].x) << "face " << f;
            EXPECT_EQ(Normal(v).y, outward[f].y) << "face " << f;
            EXPECT_EQ(Normal(v).z, outward[f].z) << "face " << f;
        }
    // Bit f hides face f: 0b001100 drops both y faces, 0b101010 drops +x, +y and +z, 0 keeps all
    // 36 indices and 0b111111 leaves none.
    for (uint32_t hidden : {0u, 1u, 0b001100u, 0b101010u, 0b111111u}) {
        std::vector<uint16_t> expected;
        for (uint32_t f = 0; f < window::kCubeFaces; ++f)
            if (!(hidden & (1u << f)))
                expected.insert(expected.end(), cube.indices.begin() + 6 * f,
                                cube.indices.begin() + 6 * f + 6);
        EXPECT_EQ(window::CubeIndicesWithout(hidden), expected) << hidden;
    }
}

TEST(Meshes, UnitShapesFillTheUnitBoxAndCharactersStandOnTheirOrigin) {
    auto bounds = [](Shape s) {
        // The limits start inside out, so the first vertex replaces them all.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (auto& v : window::BuildMesh(s).vertices) {
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        }
        return std::pair{lo, hi};
    };
    for (Shape s : {Shape::Cube, Shape::Cylinder, Shape::Sphere, Shape::Cone}) {
        auto [lo, hi] = bounds(s);
        EXPECT_NEAR(lo.y, -0.5f, 1e-4f);
        EXPECT_NEAR(hi.y, 0.5f, 1e-4f);
        EXPECT_NEAR(hi.x, 0.5f, 1e-4f);
    }
    for (Shape s : {Shape::Figure, Shape::Tree}) {
        auto [lo, hi] = bounds(s);
        EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
        EXPECT_NEAR(hi.y, 1.0f, 0.02f);
    }
}

// A worker must look where it walks: its cap's peak is the only part reaching far forward (+z).
TEST(Meshes, FigureAndBoatFaceForward) {
    for (Shape s : {Shape::Figure, Shape::Boat}) {
        // Both are distances from the origin: with back at 0.20, front must exceed 0.24.
        float front = 0, back = 0;
        for (auto& v : window::BuildMesh(s).vertices) {
            front = std::max(front, v.pz);
            back = std::max(back, -v.pz);
        }
        EXPECT_GT(front, back * 1.2f) << static_cast<int>(s);
    }
}

TEST(ShaderSources, DesktopAndEsBuildsDifferOnlyInTheirHeader) {
    for (auto stage : {window::ShaderStage::SceneVertex, window::ShaderStage::SceneFragment,
                       window::ShaderStage::SceneRevealVertex, window::ShaderStage::SceneRevealFragment}) {
        std::string desktop = window::ShaderSource(stage, window::GlslFlavour::Desktop330);
        std::string es = window::ShaderSource(stage, window::GlslFlavour::Es300);
        // Searching backwards from position 0 can match only at the very start, where GLSL needs
        // its version line.
        EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
        EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;\n", 0), 0u);
        EXPECT_EQ(desktop.substr(window::GlslHeader(window::GlslFlavour::Desktop330).size()),
                  es.substr(window::GlslHeader(window::GlslFlavour::Es300).size()));
    }
}

}  // namespace
