// Unit meshes of the shapes a MeshRenderer can ask for.
//
// Cube, cylinder, sphere and cone span -0.5..0.5 on every axis; the plane is the unit square in x-z at
// y = 0 facing up. The figure, the boat and the tree stand on their origin (y from 0 to 1), are one unit
// tall and face +z, so a worker looks where its object is heading.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Render.h"

namespace window {

/// One vertex: position, outward normal, and a colour whose alpha is how much material colour it takes.
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float r, g, b, a;
};

/// An indexed triangle list; every triangle winds counter-clockwise seen from outside (right-handed).
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

/// The unit mesh of a shape; Shape::None gives an empty mesh.
MeshData BuildMesh(engine::Shape shape);

/// Faces of the unit cube. Its mesh holds them in the order -x, +x, -y, +y, -z, +z: face f is vertices
/// 4f..4f+3 and indices 6f..6f+5.
inline constexpr uint32_t kCubeFaces = 6;
/// The cube's indices without the faces whose bit is set in `hiddenFaces`.
std::vector<uint16_t> CubeIndicesWithout(uint32_t hiddenFaces);

}  // namespace window
