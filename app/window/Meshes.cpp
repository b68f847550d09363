/*
 * Builds the triangle meshes of the shapes: BuildMesh picks primitives by shape, and a Builder
 * appends their vertices and indices to one MeshData. The primitives come down to Vertex and
 * Triangle calls. Triangle settles the winding from the normals, so callers must give outward
 * normals but may list corners in either direction. Faces that meet at a hard edge get their own
 * vertices, since a vertex carries one normal. CubeIndicesWithout rebuilds the cube and relies on
 * the order in which Box emits its faces.
 */
#include "app/window/Meshes.h"

#include <cmath>
#include <functional>

namespace window {
namespace {

using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

// A colour that takes the material's colour.
constexpr float kMaterial[4] = {1, 1, 1, 1};
// Fixed colours of the parts a material does not paint.
constexpr float kSkin[4] = {0.94f, 0.76f, 0.6f, 0};
constexpr float kTrousers[4] = {0.22f, 0.24f, 0.32f, 0};
constexpr float kCap[4] = {0.95f, 0.72f, 0.15f, 0};
constexpr float kBoots[4] = {0.25f, 0.17f, 0.1f, 0};
constexpr float kCabin[4] = {0.93f, 0.93f, 0.9f, 0};
constexpr float kTrunk[4] = {0.45f, 0.3f, 0.17f, 0};

class Builder {
  public:
    explicit Builder(MeshData& out) : out_(out) {}

    // Returns the new vertex's index. Indices have 16 bits, so one mesh can address at most 65,536
    // vertices; the 16 by 10 sphere uses 187.
    uint16_t Vertex(Vec3 p, Vec3 n, const float* c) {
        out_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, c[0], c[1], c[2], c[3]});
        return static_cast<uint16_t>(out_.vertices.size() - 1);
    }

    // Adds a triangle wound so that its face turns the same way as its vertices' normals.
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        const auto& va = out_.vertices[a];
        const auto& vb = out_.vertices[b];
        const auto& vc = out_.vertices[c];
        Vec3 e1{vb.px - va.px, vb.py - va.py, vb.pz - va.pz};
        Vec3 e2{vc.px - va.px, vc.py - va.py, vc.pz - va.pz};
        Vec3 n{va.nx + vb.nx + vc.nx, va.ny + vb.ny + vc.ny, va.nz + vb.nz + vc.nz};
        // The cross product is the way the face turns when wound a, b, c; if it opposes the summed
        // normals, swapping two corners reverses it. With upward normals, corners (0, 0, 0), (1,
        // 0, 0), (0, 0, 1) give (0, -1, 0), so b and c are exchanged.
        if (Vec3::Dot(Vec3::Cross(e1, e2), n) < 0) std::swap(b, c);
        out_.indices.insert(out_.indices.end(), {a, b, c});
    }

    // The corners must go round the outline in order, because the quad is cut along p0 to p2. Each
    // call adds four consecutive vertices and six indices, which the cube's face numbering depends
    // on.
    void Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, const float* c) {
        uint16_t a = Vertex(p0, n, c), b = Vertex(p1, n, c), d = Vertex(p2, n, c), e = Vertex(p3, n, c);
        Triangle(a, b, d);
        Triangle(a, d, e);
    }

    void Box(Vec3 center, Vec3 half, const float* c) {
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                // u and v are the half extents along the other two axes. For axis 1 and sign 1 on
                // the unit cube, n is (0, 1, 0), u is (0, 0, 0.5), v is (0.5, 0, 0) and f is (0,
                // 0.5, 0), so the corners run round the top face. The loop order fixes the face
                // order that CubeIndicesWithout counts on.
                Vec3 n{}, u{}, v{};
                (&n.x)[axis] = sign;
                (&u.x)[(axis + 1) % 3] = (&half.x)[(axis + 1) % 3];
                (&v.x)[(axis + 2) % 3] = (&half.x)[(axis + 2) % 3];
                Vec3 f = center + Vec3::Scale(n, half);
                Quad(f - u - v, f + u - v, f + u + v, f - u + v, n, c);
            }
    }

    // A cylinder or, with topRadius 0, a cone: smooth sides, flat caps.
    void Round(Vec3 base, float radius, float topRadius, float height, int segments, const float* c) {
        // The upward part of the side normal before normalising: 0 for a cylinder, 0.5 for a cone
        // of radius 0.5 and height 1. The height must not be zero.
        float slope = (radius - topRadius) / height;
        Vec3 top{0, height, 0};
        auto dir = [segments](int i) {
            float a = 2 * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
            return Vec3{std::cos(a), 0, std::sin(a)};
        };
        uint16_t first = static_cast<uint16_t>(out_.vertices.size());
        for (int i = 0; i < segments; ++i) {
            Vec3 d = dir(i);
            Vec3 n = Vec3{d.x, slope, d.z}.Normalized();
            Vertex(base + d * radius, n, c);
            // With a top ring, bottom and top vertices alternate, so column k starts at first +
            // 2k; a cone's bottom ring is packed at first + k.
            if (topRadius > 0) Vertex(base + top + d * topRadius, n, c);
        }
        for (int i = 0; i < segments; ++i) {
            int j = (i + 1) % segments;
            if (topRadius > 0) {
                auto b = [&](int k) { return static_cast<uint16_t>(first + 2 * k); };
                Triangle(b(i), b(j), static_cast<uint16_t>(b(j) + 1));
                Triangle(b(i), static_cast<uint16_t>(b(j) + 1), static_cast<uint16_t>(b(i) + 1));
            } else {
                // A cone's tip needs a normal per face.
                Vec3 mid = (Vec3{dir(i).x, slope, dir(i).z}.Normalized() +
                            Vec3{dir(j).x, slope, dir(j).z}.Normalized());
                Triangle(static_cast<uint16_t>(first + i), static_cast<uint16_t>(first + j),
                         Vertex(base + top, mid.Normalized(), c));
            }
        }
        Cap(base, radius, {0, -1, 0}, segments, c);
        if (topRadius > 0) Cap(base + top, topRadius, {0, 1, 0}, segments, c);
    }

    // A flat disc split into large triangles first (halving each arc), so software rasterisers meet few
    // long, thin triangles even on a disc as wide as the island.
    void Cap(Vec3 centre, float radius, Vec3 n, int segments, const float* c) {
        uint16_t first = static_cast<uint16_t>(out_.vertices.size());
        for (int i = 0; i < segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vertex(centre + Vec3{std::cos(a), 0, std::sin(a)} * radius, n, c);
        }
        auto at = [&](int i) { return static_cast<uint16_t>(first + i % segments); };
        std::vector<int> corners;
        // Quarter points of the ring, rounded down: 0, 5, 10, 15 for 20 segments and 0, 1, 3, 4
        // for 6. Fewer than 4 segments would make some coincide.
        for (int k = 0; k < 4; ++k) corners.push_back(k * segments / 4);
        Triangle(at(corners[0]), at(corners[1]), at(corners[2]));
        Triangle(at(corners[0]), at(corners[2]), at(corners[3]));
        // Fills the area between the chord a-b and its arc. From 0 to 5 it adds (0, 2, 5), (0, 1,
        // 2), (2, 3, 5) and (3, 4, 5); neighbouring points end the recursion.
        std::function<void(int, int)> split = [&](int a, int b) {
            if (b - a < 2) return;
            int m = (a + b) / 2;
            Triangle(at(a), at(m), at(b));
            split(a, m);
            split(m, b);
        };
        // The last arc ends at segments, which at() wraps to vertex 0. Ending it at corners[0]
        // would put the end before the start, and split would return at once, leaving that quarter
        // open.
        for (int k = 0; k < 4; ++k) split(corners[k], k == 3 ? segments : corners[k + 1]);
    }

    void Sphere(Vec3 center, float radius, int slices, int stacks, const float* c) {
        uint16_t first = static_cast<uint16_t>(out_.vertices.size());
        for (int s = 0; s <= stacks; ++s) {
            float phi = kPi * s / stacks;
            // The last column repeats the first one's positions, so a row holds slices + 1
            // vertices and at() needs no wrap.
            for (int i = 0; i <= slices; ++i) {
                float th = 2 * kPi * i / slices;
                Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
                Vertex(center + n * radius, n, c);
            }
        }
        auto at = [&](int s, int i) { return static_cast<uint16_t>(first + s * (slices + 1) + i); };
        for (int s = 0; s < stacks; ++s)
            for (int i = 0; i < slices; ++i) {
                // A pole row's vertices share one position, so the triangle with two corners there
                // has no area and is left out at either end.
                if (s > 0) Triangle(at(s, i), at(s, i + 1), at(s + 1, i + 1));
                if (s < stacks - 1) Triangle(at(s, i), at(s + 1, i + 1), at(s + 1, i));
            }
    }

    // A prism along x whose cross-section is the triangle (z0, y0) (z1, y0) (z0, y1): the bow of a boat.
    void Wedge(float x0, float x1, float z0, float z1, float y0, float y1, const float* c) {
        // Perpendicular to the slope from (z1, y0) to (z0, y1): for the boat's 0.3 by 0.2 section
        // it is about (0, 0.83, 0.55). The side at z0 gets no face, so the caller has to cover it.
        Vec3 slopeN = Vec3{0, z1 - z0, y1 - y0}.Normalized();
        Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, c);
        Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z0}, {x0, y1, z0}, slopeN, c);
        for (float x : {x0, x1}) {
            Vec3 n{x == x0 ? -1.0f : 1.0f, 0, 0};
            // C++ leaves the order of these three Vertex calls open, so vertex numbers may vary,
            // but each index still names its own corner.
            Triangle(Vertex({x, y0, z0}, n, c), Vertex({x, y0, z1}, n, c), Vertex({x, y1, z0}, n, c));
        }
    }

  private:
    MeshData& out_;
};

}  // namespace

MeshData BuildMesh(engine::Shape shape) {
    MeshData mesh;
    Builder b(mesh);
    switch (shape) {
        case engine::Shape::None:
            break;
        case engine::Shape::Cube:
            b.Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, kMaterial);
            break;
        case engine::Shape::Cylinder:
            b.Round({0, -0.5f, 0}, 0.5f, 0.5f, 1.0f, 20, kMaterial);
            break;
        case engine::Shape::Sphere:
            b.Sphere({0, 0, 0}, 0.5f, 16, 10, kMaterial);
            break;
        case engine::Shape::Cone:
            b.Round({0, -0.5f, 0}, 0.5f, 0, 1.0f, 20, kMaterial);
            break;
        case engine::Shape::Plane:
            b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0},
                   kMaterial);
            break;
        case engine::Shape::Figure:
            // Boots, legs, shirt (the material), arms, head, and a cap whose peak shows the heading.
            for (float x : {-0.09f, 0.09f}) {
                b.Box({x, 0.04f, 0.02f}, {0.07f, 0.04f, 0.1f}, kBoots);
                b.Box({x, 0.26f, 0}, {0.065f, 0.18f, 0.075f}, kTrousers);
                b.Box({x * 2.55f, 0.6f, 0}, {0.05f, 0.15f, 0.06f}, kMaterial);
            }
            b.Box({0, 0.6f, 0}, {0.17f, 0.17f, 0.1f}, kMaterial);
            b.Box({0, 0.8f, 0}, {0.045f, 0.03f, 0.045f}, kSkin);
            b.Sphere({0, 0.9f, 0}, 0.1f, 10, 6, kSkin);
            b.Box({0, 0.965f, 0}, {0.105f, 0.035f, 0.105f}, kCap);
            b.Box({0, 0.94f, 0.14f}, {0.09f, 0.01f, 0.05f}, kCap);
            break;
        case engine::Shape::Boat:
            // Hull in the material with a pointed bow at +z and a white cabin.
            b.Box({0, 0.1f, -0.1f}, {0.2f, 0.1f, 0.3f}, kMaterial);
            // Starts at z = 0.2, where the hull box ends (-0.1 + 0.3), with the same width and
            // height, so the box closes the wedge's open side.
            b.Wedge(-0.2f, 0.2f, 0.2f, 0.5f, 0.0f, 0.2f, kMaterial);
            b.Box({0, 0.3f, -0.15f}, {0.13f, 0.1f, 0.12f}, kCabin);
            b.Round({0, 0.2f, -0.33f}, 0.02f, 0.02f, 0.8f, 6, kCabin);
            break;
        case engine::Shape::Tree:
            b.Round({0, 0, 0}, 0.08f, 0.06f, 0.35f, 8, kTrunk);
            // The cones overlap the part below: the trunk ends at 0.35 and this cone spans 0.25 to
            // 0.75, the next 0.55 to 1.
            b.Round({0, 0.25f, 0}, 0.38f, 0, 0.5f, 12, kMaterial);
            b.Round({0, 0.55f, 0}, 0.28f, 0, 0.45f, 12, kMaterial);
            break;
        case engine::Shape::Gable: {
            // Apex up in x-y, running along z: the end wall of a pitched roof.
            const Vec3 left{-0.5f, -0.5f, 0}, right{0.5f, -0.5f, 0}, apex{0, 0.5f, 0};
            for (float z : {-0.5f, 0.5f}) {
                Vec3 n{0, 0, z < 0 ? -1.0f : 1.0f}, dz{0, 0, z};
                b.Triangle(b.Vertex(left + dz, n, kMaterial), b.Vertex(right + dz, n, kMaterial),
                           b.Vertex(apex + dz, n, kMaterial));
            }
            const Vec3 back{0, 0, -0.5f}, front{0, 0, 0.5f};
            b.Quad(left + back, right + back, right + front, left + front, {0, -1, 0}, kMaterial);
            // The left slope rises 1 over a run of 0.5, so (-1, 0.5, 0) is perpendicular to it.
            b.Quad(left + back, apex + back, apex + front, left + front, Vec3{-1, 0.5f, 0}.Normalized(),
                   kMaterial);
            b.Quad(right + back, apex + back, apex + front, right + front, Vec3{1, 0.5f, 0}.Normalized(),
                   kMaterial);
            break;
        }
        default:
            b.Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, kMaterial);
            break;
    }
    return mesh;
}

// Index values are unchanged, so the result still fits the full cube's vertices. A mask of 5 (bits
// 0 and 2) drops -x and -y and leaves 24 of 36 indices; bits from 6 up are ignored, and 63 gives
// an empty list.
std::vector<uint16_t> CubeIndicesWithout(uint32_t hiddenFaces) {
    const MeshData cube = BuildMesh(engine::Shape::Cube);
    std::vector<uint16_t> out;
    for (uint32_t f = 0; f < kCubeFaces; ++f)
        if (!(hiddenFaces & (1u << f)))
            out.insert(out.end(), cube.indices.begin() + 6 * f, cube.indices.begin() + 6 * (f + 1));
    return out;
}

}  // namespace window
