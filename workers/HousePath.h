// A work site: a house (lower wall, upper wall, door, windows) or a roof, with its props and stairs.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Render.h"
#include "workers/Block.h"
#include "workers/GenericPath.h"

/// One site of the island; plain configuration that the worker reads and advances, and the progress the
/// save keeps of it.
class HousePath : public engine::Component {
  public:
    /// The index of the island's last site: its builder completes the world when nothing is left queued.
    static constexpr int32_t kLastIndex = 9;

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

    /// Where building stands in build order: the section (0 lower wall, 1 upper wall, 2 door, 3 windows, the
    /// builder's count of finished sections) and the block within it that is painted next.
    struct BuildPoint {
        int32_t section = 0;
        int32_t block = 0;
    };

    /// The sections a builder paints, in order: the lower wall, the upper wall unless a roof, the door when
    /// `hasDoor`, the windows when also `hasWindows`. Always the authored sections, whichever one
    /// `lowerWall` refers to now.
    std::vector<const GenericPath*> BuildOrder() const;
    /// Blocks a builder paints over the whole site: one per target point of each section in build order.
    int32_t BlockCount() const;
    /// Blocks painted and paid so far, in build order (those restored from the save included).
    int32_t paintedBlocks() const { return paintedBlocks_; }
    /// Whether a builder has finished the site (or the save says one did).
    bool finished() const { return finished_; }
    /// Counts one more painted block; the builder calls it for every block it is paid for.
    void CountPaintedBlock() { ++paintedBlocks_; }
    /// Marks the site finished; the builder calls it when it walks off the last section.
    void MarkFinished() { finished_ = true; }
    /// The point at which a builder taking the site now carries on (0, 0 for a site nobody started).
    BuildPoint NextBuildPoint() const;
    /// Puts the site back as the save left it: the first `painted` blocks in build order show their final
    /// look, the stools and stairs stand as a builder leaves them at that point, and `lowerWall` is the
    /// section to carry on with. A finished site (or one whose every block is painted) is finished. Only
    /// for a site nobody has touched in this scene; `painted` is held within the site's blocks.
    void Restore(int32_t painted, bool finished);

  protected:
    void OnCreate() override;

  private:
    // The authored first section: `lowerWall` moves on as the site is built.
    std::shared_ptr<GenericPath> firstSection_ = lowerWall;
    int32_t paintedBlocks_ = 0;
    bool finished_ = false;
};
