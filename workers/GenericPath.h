// One section of a work site (lower wall, upper wall, door or windows): its waypoints, blocks and colours.
#pragma once
#include <vector>

#include "engine/Math.h"

namespace engine {
class SceneObject;
}
class Block;

/// A section of a site as plain data; the worker walks and paints it.
class GenericPath {
  public:
    /// Starts with every list empty.
    GenericPath();

    /// Entry waypoints, walked from the first.
    std::vector<engine::SceneObject*> entryPath;
    /// One target point per block, visited in order.
    std::vector<engine::SceneObject*> targetPath;
    /// Exit waypoints, walked from the first.
    std::vector<engine::SceneObject*> exitPath;
    /// The blocks, parallel to `targetPath`.
    std::vector<Block*> targetObject;
    /// Colour over lifetime of the paint spray for this section.
    engine::Gradient paintColor;
    /// Start colour of the paint particles for this section.
    engine::Color paintStartColor;
    /// Bucket popped in while the section is painted; may be null.
    engine::SceneObject* paintBucket = nullptr;
};
