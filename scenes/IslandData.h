#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/ContentError.h"

// The authored island as plain data: what scenes/content/island.json holds once it has been checked.
//
// Coordinates are world metres with y up; the island centre is the origin and the sea lies at y = 0.
// Rotations are Euler angles in degrees (x, y, z), applied as roll about z, then pitch about x, then
// yaw about y; yaw 0 looks along +z and yaw 90 along +x. Shapes are unit shapes scaled by `size`, so a
// block's local y runs from -0.5 to 0.5 across its height: that is the span the paint tool slides over.
namespace scenes {

// The island's limits. Content beyond them would load and then never finish building (a worker walking to
// 1e38 or through a million waypoints) or overflow the painting, which follows block links depth first; the
// parse rejects it with a message that names the limit.
/// Every position, waypoint, offset and extent, in metres either way from the island centre (the sea is
/// 500 m across).
inline constexpr double kMaxCoordinate = 1000.0;
/// Every rotation and yaw, in degrees either way (two full turns).
inline constexpr double kMaxAngle = 720.0;
/// Waypoints in one path (the approach paths and each section's entry, target and exit paths).
inline constexpr size_t kMaxWaypoints = 1000;
/// Blocks in one chain of `otherObjects` links, the first block included.
inline constexpr size_t kMaxLinkDepth = 64;
/// Blocks one paint step gives their final look through links, a block reached twice counted twice.
inline constexpr size_t kMaxLinkedPaints = 1000;
/// Seconds a boat may take for its trip, and wait at its stop.
inline constexpr double kMaxBoatSeconds = 600.0;

// A point or extent in world metres.
struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A colour with straight alpha, each channel from 0 to 1.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// One key of a colour gradient, at `t` from 0 (start of the particle's life) to 1 (its end).
struct GradientKey {
    float t = 0.0f;
    Rgba color;
};

// The unit shapes content can be drawn with; a wedge is a prism whose triangle (apex up) lies in local x-y.
enum class Shape { Cube, Cylinder, Sphere, Cone, Wedge };

// A named look. `unpainted` marks the see-through reveal materials a worker's mask plane drives.
struct MaterialData {
    std::string name;
    Rgba color;
    bool transparent = false;
    bool unpainted = false;
};

// A prop placed by position only (stools, paint buckets); its model belongs to the renderer.
struct Placement {
    Vec3f position;
    Vec3f rotation;
};

// A named scenery object: ground, trees, rocks, dock, stone shells, scaffolding, stair barriers.
struct PropData {
    std::string name;
    Shape shape = Shape::Cube;
    Vec3f position;
    Vec3f size{1.0f, 1.0f, 1.0f};
    Vec3f rotation;
    std::string material;
};

// A building piece; hidden until its paint step, worn in `revealMaterial` while the paint tool slides
// over it, then given `material` for good (together with every block listed in `otherObjects`).
struct BlockData {
    std::string id;
    Shape shape = Shape::Cube;
    Vec3f position;
    Vec3f size{1.0f, 1.0f, 1.0f};
    Vec3f rotation;
    std::string material;        // the final look (the block's material after paint)
    std::string revealMaterial;  // one of the site's `usedMaterial`; the first of them when not authored
    std::vector<std::string> otherObjects;
};

// A stair: its own block, further steps (reached through `otherObjects`) and children that are hidden
// when the stair gets its final material (barriers, scaffolding).
struct StairData {
    BlockData block;
    std::vector<BlockData> steps;
    std::vector<PropData> children;
};

// One section of a site: walk in, paint block i at target point i, walk out.
struct SectionData {
    std::vector<Vec3f> entryPath;
    std::vector<Vec3f> targetPath;
    std::vector<Vec3f> exitPath;
    std::vector<BlockData> targetObject;  // parallel to targetPath; extra blocks may follow
    std::vector<GradientKey> paintColor;
    Rgba paintStartColor;
    std::optional<Placement> paintBucket;
};

// One work site (a house or a roof) in queue order.
struct SiteData {
    int index = 0;
    std::string name;
    bool isRoof = false;
    bool hasDoor = false;
    bool hasWindows = false;
    float rotationAngle = 0.0f;  // yaw the worker takes while painting any block of this site
    Vec3f position;              // where the site stands, for labels and the camera
    float orientation = 0.0f;    // yaw of the site's front
    std::vector<std::string> usedMaterial;
    std::optional<Placement> woodenStool;
    std::optional<Placement> woodenStoolForDoor;
    std::optional<Placement> woodenStoolForWindow;
    SectionData lowerWall;
    std::optional<SectionData> upperWall;
    std::optional<SectionData> door;
    std::optional<SectionData> windows;
    std::optional<StairData> upStair;
    std::optional<StairData> endStair;
};

// The worker a boat brings, standing at `offset` from the boat while it rides along.
struct WorkerData {
    std::string id;
    Vec3f offset;
};

// One boat: sails start to stop in `boatSpeed` seconds, waits `delay`, sails on to the end point.
struct BoatData {
    std::string name;
    Vec3f startPoint;
    Vec3f stopPoint;
    Vec3f endPoint;
    float boatSpeed = 0.0f;
    float delay = 1.0f;
    WorkerData worker;
};

// A named effect anchor.
struct MarkerData {
    std::string name;
    Vec3f position;
};

// Everything the work-site owner and the renderer read from the island file.
struct IslandData {
    std::string name;
    std::map<std::string, MaterialData> materials;
    std::vector<PropData> scenery;
    std::vector<Vec3f> pathFirstStone;
    std::vector<Vec3f> pathToSecondStone;
    std::vector<SiteData> sites;             // indices 0 to 9, in queue order
    std::vector<BoatData> boats;             // launch order
    PropData point;                          // rises at world completion
    MarkerData particle;                     // celebration effect shown when completion starts
    std::vector<std::string> objectsToHide;  // prop names hidden when the rise ends
};

/// Parses and checks an island file; throws ContentError naming `fileName` and the offending place.
IslandData ParseIsland(std::string_view jsonText, std::string_view fileName);

}  // namespace scenes
