// A work site: a house (lower wall, upper wall, door, windows) or a roof, with its props and stairs.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Render.h"
#include "workers/Block.h"
#include "workers/GenericPath.h"

/// One site of the island; plain configuration that the worker reads and advances.
class HousePath : public engine::Component {
  public:
    /// Position in the authored site list, from 0; 9 is the last site.
    int32_t index = 0;
    /// Materials whose reveal the builder's mask plane drives while this site is built.
    std::vector<engine::Material*> usedMaterial;
    /// Stool for the upper wall; every non-roof site has one.
    engine::SceneObject* woodenStool = nullptr;
    /// Stool for the windows section; may be null.
    engine::SceneObject* woodenStoolForWindow = nullptr;
    /// Stool for the door section; may be null.
    engine::SceneObject* woodenStoolForDoor = nullptr;
    /// The section being built: first the lower wall, then whichever section the worker moved on to.
    std::shared_ptr<GenericPath> lowerWall = std::make_shared<GenericPath>();
    /// Second section, built unless the site is a roof.
    std::shared_ptr<GenericPath> upperWall = std::make_shared<GenericPath>();
    /// Third section, built when `hasDoor`.
    std::shared_ptr<GenericPath> door = std::make_shared<GenericPath>();
    /// Fourth section, built when `hasWindows` and only after a door.
    std::shared_ptr<GenericPath> windows = std::make_shared<GenericPath>();
    bool hasDoor = false;
    bool hasWindows = false;
    /// A roof: one section, painted bottom up.
    bool isRoof = false;
    /// Heading in degrees about the vertical axis that the builder takes while painting.
    float rotationAngle = 0.0f;
    /// Stair towards the site beyond the second approach path; may be null.
    Block* upStair = nullptr;
    /// Closing stair; the last site has one.
    Block* endStair = nullptr;
};
