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
/// Blocks in one house's shell: a hundred times what a house needs, and still cheap to build and draw.
inline constexpr size_t kMaxShellBlocks = 1000;
/// Blocks in one chain of `otherObjects` links, the first block included.
inline constexpr size_t kMaxLinkDepth = 64;
/// Blocks one paint step gives their final look through links, a block reached twice counted twice.
inline constexpr size_t kMaxLinkedPaints = 1000;
/// Seconds a boat may take for its trip, and wait at its stop.
inline constexpr double kMaxBoatSeconds = 600.0;
/// The camera's field of view, in degrees: a lens between a pinhole and a fish-eye.
inline constexpr double kMinFieldOfView = 1.0;
inline constexpr double kMaxFieldOfView = 170.0;
/// Entries in one pool of reward effects, and icons in one fly-in.
inline constexpr size_t kMaxPoolEntries = 32;
inline constexpr size_t kMaxFlyInIcons = 64;
/// Particles in one burst, and seconds one plays.
inline constexpr int kMaxParticles = 500;
inline constexpr double kMaxEffectSeconds = 10.0;
/// Physics layers run from 0 to this.
inline constexpr int kMaxLayer = 31;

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

// A named scenery object: ground, trees, rocks, dock, stone shells, scaffolding, stair barriers. With
// `collider` a tap ray can hit its shape's box, on physics layer `layer`.
struct PropData {
    std::string name;
    Shape shape = Shape::Cube;
    Vec3f position;
    Vec3f size{1.0f, 1.0f, 1.0f};
    Vec3f rotation;
    std::string material;
    int layer = 0;
    bool collider = false;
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

// A house's walls and roof beside the front the workers build: every block stands in `look` from the start
// and takes its own `material` when a front block that links to it (through `otherObjects`) is painted, so
// the whole house shows how far its front has risen.
struct ShellData {
    std::string look;
    std::vector<BlockData> blocks;  // each linked from at least one block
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
    std::optional<ShellData> shell;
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

// The camera rig: the camera stands at `position` looking along `rotation` and hangs from a pivot that starts
// on `target` and then eases to `height` above the island centre. Swipes move the height between the two
// limits; a pinch moves the field of view (degrees, vertical) between its two limits.
struct CameraData {
    Vec3f target;
    Vec3f position;
    Vec3f rotation;
    float fieldOfView = 60.0f;
    float minFov = 15.0f;
    float maxFov = 90.0f;
    float height = 25.0f;
    float lowerLimit = 5.0f;
    float upperLimit = 25.0f;
};

// A particle burst: `count` particles of `color` for `seconds`, at `position` (a coin burst's is in the
// camera's own space, so it plays in front of the view) and drawn `scale` times the usual size.
struct BurstData {
    std::string name;
    Vec3f position;
    Rgba color;
    int count = 12;
    float seconds = 1.0f;
    float scale = 1.0f;
};

// What a tap on the island can hit, and the burst it plays there.
struct TapData {
    std::vector<int> layers;
    BurstData particle;
};

// A point on the screen in the 1080 x 1920 portrait reference resolution, y down.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A reward fly-in: icons that pop up at `icons` and fly to the interface object named `flyTo`.
struct FlyInData {
    std::string name;
    std::string flyTo;
    std::string sprite;
    Rgba color;
    float iconSize = 64.0f;
    std::vector<ScreenPoint> icons;
};

// The pools of reward effects, each used in turn; none may be empty.
struct EffectsData {
    std::vector<FlyInData> coinFlyIns;
    std::vector<FlyInData> gemFlyIns;
    std::vector<BurstData> coinBursts;
    /// The coins over a worker's head as a block pays, placed from the worker: one short burst per block.
    BurstData earning{"earningBurst", {0.0f, 2.4f, 0.0f}, {1.0f, 0.9f, 0.2f, 1.0f}, 20, 0.8f, 3.5f};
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
    CameraData camera;
    TapData tap;
    EffectsData effects;
};

/// Parses and checks an island file; throws ContentError naming `fileName` and the offending place.
IslandData ParseIsland(std::string_view jsonText, std::string_view fileName);

}  // namespace scenes
