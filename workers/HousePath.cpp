#include "workers/HousePath.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace {

void SetShown(engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

// A stair a builder has climbed past: shown, in its final look, its barriers gone.
void ClimbedPast(Block* stair) {
    if (!stair) return;
    engine::SceneObject& o = stair->object();
    o.SetActive(true);
    stair->UpdateMaterial();
    for (size_t i = 0; i < o.childCount(); ++i) o.child(i).SetActive(false);
}

int32_t Count(const GenericPath& section) {
    return static_cast<int32_t>(section.targetPath.size());
}

}  // namespace

void HousePath::OnCreate() {
    // The scene's builder may have handed the site a first section of its own since construction. Unless a
    // restore has already moved `lowerWall` on, no worker has walked it yet.
    if (paintedBlocks_ == 0 && !finished_) firstSection_ = lowerWall;
}

std::vector<const GenericPath*> HousePath::BuildOrder() const {
    std::vector<const GenericPath*> order;
    if (firstSection_) order.push_back(firstSection_.get());
    if (isRoof) return order;
    if (upperWall) order.push_back(upperWall.get());
    if (!hasDoor) return order;
    if (door) order.push_back(door.get());
    if (hasWindows && windows) order.push_back(windows.get());
    return order;
}

int32_t HousePath::BlockCount() const {
    int32_t blocks = 0;
    for (const GenericPath* section : BuildOrder()) blocks += Count(*section);
    return blocks;
}

HousePath::BuildPoint HousePath::NextBuildPoint() const {
    int32_t left = paintedBlocks_;
    const std::vector<const GenericPath*> order = BuildOrder();
    for (size_t k = 0; k < order.size(); ++k) {
        if (left < Count(*order[k])) return {static_cast<int32_t>(k), left};
        left -= Count(*order[k]);
    }
    return {static_cast<int32_t>(order.size()), 0};
}

void HousePath::Restore(int32_t painted, bool finished) {
    const int32_t blocks = BlockCount();
    paintedBlocks_ = std::clamp(painted, 0, blocks);
    finished_ = finished || (blocks > 0 && paintedBlocks_ == blocks);
    if (finished_) paintedBlocks_ = blocks;

    int32_t left = paintedBlocks_;
    for (const GenericPath* section : BuildOrder()) {
        for (int32_t i = 0; i < Count(*section) && left > 0; ++i, --left) {
            if (static_cast<size_t>(i) >= section->targetObject.size()) continue;
            if (Block* block = section->targetObject[static_cast<size_t>(i)]) {
                block->object().SetActive(true);
                block->UpdateMaterial();
            }
        }
    }
    if (paintedBlocks_ == 0) return;

    // A builder has arrived here, so it has walked over the stairs on its way in.
    ClimbedPast(upStair);
    ClimbedPast(endStair);
    if (finished_) {
        SetShown(woodenStool, false);
        SetShown(woodenStoolForDoor, false);
        SetShown(woodenStoolForWindow, false);
        return;
    }
    // The stools stand as the builder left them when it moved on to this section; the upper wall's stool
    // goes when the door's painting begins.
    const BuildPoint at = NextBuildPoint();
    SetShown(woodenStool, at.section == 1 || at.section == 2);
    SetShown(woodenStoolForDoor, at.section >= 2);
    SetShown(woodenStoolForWindow, at.section >= 3);
    const std::vector<const GenericPath*> order = BuildOrder();
    const GenericPath* current = order[static_cast<size_t>(at.section)];
    for (const std::shared_ptr<GenericPath>* record : {&firstSection_, &upperWall, &door, &windows})
        if (record->get() == current) lowerWall = *record;
}
