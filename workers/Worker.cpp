/*
 * Runs one worker as a state machine, stepped by CustomUpdate: along the approach, through a
 * section's entry waypoints, from block to block, and out by the exit waypoints. Painting is not
 * stepped; in the Work state the worker waits until a tween or timer calls FinishPaint, which
 * picks the next state. Back then moves on to the site's next section or calls FinishSite, which
 * asks WorkerManager for another site. The section being built is whatever `path->lowerWall`
 * holds, and a missing waypoint, block or section ends in Fault, which stops the worker.
 */
#include "workers/Worker.h"

#include <memory>
#include <string>

#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "workers/Block.h"
#include "workers/GenericPath.h"
#include "workers/HousePath.h"
#include "workers/PaidAmount.h"
#include "workers/WorkerManager.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Lets a worker walk when no economy runs (tool scenes, tests); the economy starts at this speed too.
constexpr float kSpeedWithoutEconomy = 2.0f;
// Arrival is judged within this distance, so a worker may turn to its next waypoint slightly
// before standing on the present one.
constexpr float kReachDistance = 0.1f;
constexpr float kTurnSeconds = 0.1f;
// The stroke time does not depend on walking speed: 40 blocks take 75 seconds of painting, plus
// the walks between them.
constexpr float kPaintSeconds = 1.875f;
constexpr float kStoolPopSeconds = 0.4f;
constexpr float kBucketPopSeconds = 0.5f;
// Sites from this index on lie beyond the second approach path.
constexpr int32_t kFirstFarSite = 3;
// The last site of the island; finishing it with nothing queued completes the world.
constexpr int32_t kLastSite = HousePath::kLastIndex;

// Effects stay shown once shown (nothing hides the earning effect), so each show also fires a burst.
void Show(SceneObject* o) {
    if (!o) return;
    o->SetActive(true);
    if (auto* burst = o->GetComponent<engine::ParticleSystem>()) burst->Play();
}

void Hide(SceneObject* o) {
    if (o) o->SetActive(false);
}

// Restarts the effect only when it is hidden or has stopped, so the calls from DoPaint and
// FinishPaint leave a running spray undisturbed.
void ShowEffect(engine::ParticleSystem* p) {
    if (!p) return;
    if (!p->object().activeSelf() || !p->playing) p->Play();
    p->object().SetActive(true);
}

void HideEffect(engine::ParticleSystem* p) {
    if (!p) return;
    p->Stop();
    p->object().SetActive(false);
}

void HideChildren(SceneObject& o) {
    for (size_t i = 0; i < o.childCount(); ++i) o.child(i).SetActive(false);
}

// The stair gets its final look and its scaffolding children go when a worker has climbed past it.
void FinishStair(Block* stair) {
    if (!stair) return;
    stair->UpdateMaterial();
    HideChildren(stair->object());
}

// True only for an index inside the list whose entry is not null, so callers may dereference that
// entry without a further test.
template <class T>
bool InRange(const std::vector<T>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)] != nullptr;
}

}  // namespace

// `_colorOverLifetime` points into `paintEffect`, so writing through it recolours the effect
// itself; it must not be used after the effect is gone.
void Worker::OnCreate() {
    if (paintEffect) _colorOverLifetime = &paintEffect->colorOverLifetime;
    _animator = object().GetComponent<engine::Animator>();
    HideEffect(paintEffect);
    for (size_t i = 0; i < particleSystems.size() && i < particle.size(); ++i)
        particle[i] = particleSystems[i];
}

// Runs at most one handler per call; a state set by a handler takes effect on the next call. Work
// and None fall to the default and do nothing.
void Worker::CustomUpdate() {
    switch (workerState) {
        case WorkerState::Come:
            ComeToWork();
            break;
        case WorkerState::EntryPoint:
            EntryPoint();
            break;
        case WorkerState::GotoTarget:
            GotoTarget();
            break;
        case WorkerState::Back:
            Back();
            break;
        default:
            break;
    }
}

void Worker::StartMoving() {
    Play("Walk");
}

void Worker::RotateTowardsTarget(Vec3 targetTransform) {
    _tempRotation = targetTransform + Vec3{0.001f, 0.001f, 0.001f};
    engine().tweens.LookAtYaw(object(), _tempRotation, kTurnSeconds).SetEase(engine::Ease::Linear);
}

bool Worker::IsReached(Vec3 target) const {
    return Vec3::Distance(object().position(), target) < kReachDistance;
}

void Worker::UpdateMaterial(const std::vector<engine::Material*>& materials) {
    if (maskPlane) maskPlane->SetMaterials(materials);
}

void Worker::Play(std::string_view state) {
    if (_animator) _animator->Play(std::string(state));
}

// Parks the worker in None, where CustomUpdate no longer moves it. It returns nothing, so that the
// void handlers can leave with `return Fault(...)`.
void Worker::Fault(std::string_view what) {
    engine().log().Error("Worker '" + object().name() + "': " + std::string(what) + "; it stops working");
    workerState = WorkerState::None;
}

// Despite the field's name, this is the current section of any kind: Back stores the upper wall,
// door or windows in `lowerWall` in turn. On null the fault is already reported and the caller
// just returns; otherwise `path` is proven set as well. The pointer is borrowed from the site's
// shared one.
GenericPath* Worker::Section() {
    if (!path) {
        Fault("no site");
        return nullptr;
    }
    if (!path->lowerWall) {
        Fault("site " + std::to_string(path->index) + " has no section");
        return nullptr;
    }
    return path->lowerWall.get();
}

// Moves one frame's step towards the waypoint and tells whether it is reached. At speed 2, a frame
// of 0.02 seconds allows a step of 0.04 units.
bool Worker::Walk(const SceneObject& waypoint) {
    const auto* economy = Managers::GameManager::Instance.get();
    const float speed = economy ? economy->currentSpeed : kSpeedWithoutEconomy;
    const Vec3 target = waypoint.position();
    object().SetPosition(Vec3::MoveTowards(object().position(), target, engine().time.deltaTime * speed));
    return IsReached(target);
}

void Worker::ApplySectionColors(const GenericPath& section) {
    if (_colorOverLifetime) *_colorOverLifetime = section.paintColor;
    for (engine::ParticleSystem* main : particle)
        if (main) main->startColor = section.paintStartColor;
}

// The prop is flattened before it is activated, so it does not flash up at full height. Axis 1 is
// y, which ends at scale 1 whatever it was before; x and z keep theirs.
void Worker::PopIn(SceneObject* prop, float duration) {
    if (!prop) return;
    Vec3 s = prop->localScale();
    s.y = 0.0f;
    prop->SetLocalScale(s);
    prop->SetActive(true);
    engine().tweens.ScaleAxis(*prop, 1, 1.0f, duration).SetEase(engine::Ease::OutElastic);
}

// Walks `comingPath`, which may be two paths one after the other: the first approach and then, for
// a far site, the one to the second stone.
void Worker::ComeToWork() {
    if (!InRange(comingPath, currentIndex))
        return Fault("approach waypoint " + std::to_string(currentIndex) + " missing");
    if (!Walk(*comingPath[static_cast<size_t>(currentIndex)])) return;

    ++currentIndex;
    // The index has just been raised, so 2 means the second waypoint is reached. The tool appears
    // there and is carried by the worker from then on.
    if (currentIndex == 2 && startPoint) {
        startPoint->SetActive(true);
        startPoint->SetParent(&object());
        startPoint->SetLocalPosition({0, 0, 0});
    }
    if (currentIndex <= static_cast<int32_t>(comingPath.size()) - 1) {
        RotateTowardsTarget(comingPath[static_cast<size_t>(currentIndex)]->position());
        return;
    }

    currentIndex = 0;
    GenericPath* section = Section();
    if (!section) return;
    // With site 3 or later the state stays Come and `comingPath` is replaced, so this method walks
    // the second path as well. The flag, set before that walk, lets the next arrival go on to the
    // entry instead of starting the path again. Site 2 goes straight to its entry.
    if (!oneTimeUSed && path->index >= kFirstFarSite) {
        // The site lies beyond the second stone: walk that path first, from its first waypoint.
        oneTimeUSed = true;
        auto* owner = WorkerManager::Instance.get();
        if (!owner || owner->pathToSecondStone.empty() || !owner->pathToSecondStone.front())
            return Fault("no second approach path");
        comingPath = owner->pathToSecondStone;
        RotateTowardsTarget(comingPath.front()->position());
        if (path->upStair) Show(&path->upStair->object());
        return;
    }
    if (section->entryPath.empty() || !section->entryPath.front())
        return Fault("site " + std::to_string(path->index) + " has no entry waypoint");
    FinishStair(path->upStair);
    RotateTowardsTarget(section->entryPath.front()->position());
    if (path->endStair) Show(&path->endStair->object());
    workerState = WorkerState::EntryPoint;
}

void Worker::EntryPoint() {
    GenericPath* section = Section();
    if (!section) return;
    if (!InRange(section->entryPath, currentIndex))
        return Fault("entry waypoint " + std::to_string(currentIndex) + " missing");
    if (!Walk(*section->entryPath[static_cast<size_t>(currentIndex)])) return;

    ++currentIndex;
    if (currentIndex < static_cast<int32_t>(section->entryPath.size())) {
        FinishStair(path->endStair);
        RotateTowardsTarget(section->entryPath[static_cast<size_t>(currentIndex)]->position());
        return;
    }
    // Two finished sections mean the worker has now entered the third, so the stool put out for
    // the upper wall can go.
    if (completionCount == 2) Hide(path->woodenStool);
    ApplySectionColors(*section);
    // Only the waypoint index starts over. `currentWorkingIndex` is left alone, because on a site
    // restored partly built it already points at the block to go on with.
    currentIndex = 0;
    PopIn(section->paintBucket, kBucketPopSeconds);
    workerState = WorkerState::GotoTarget;
}

void Worker::GotoTarget() {
    GenericPath* section = Section();
    if (!section) return;
    // Waypoint and block share one index, so both must exist before the walk starts; DoPaint uses
    // the block without testing it again.
    if (!InRange(section->targetPath, currentWorkingIndex) ||
        !InRange(section->targetObject, currentWorkingIndex))
        return Fault("target " + std::to_string(currentWorkingIndex) + " of site " +
                     std::to_string(path->index) + " missing");
    if (!Walk(*section->targetPath[static_cast<size_t>(currentWorkingIndex)])) return;

    currentIndex = 0;
    DoPaint();
    // CustomUpdate has no handler for Work, so the worker stands here until FinishPaint runs.
    workerState = WorkerState::Work;
}

void Worker::DoPaint() {
    Block& block = *path->lowerWall->targetObject[static_cast<size_t>(currentWorkingIndex)];
    // The stroke's ends are heights in the block's own space: on a roof the tool slides up from
    // -0.6 to 0.55, on a wall down from 0.6 to -0.55.
    if (path->isRoof) {
        _startValue = -0.6f;
        _endValue = 0.55f;
    } else {
        _startValue = 0.6f;
        _endValue = -0.55f;
    }
    engine().tweens.Rotate(object(), {0, path->rotationAngle, 0}, kTurnSeconds);
    // The tool becomes a child of the block, since Paint slides it along local y and these ends
    // only fit the block's frame.
    if (startPoint) {
        startPoint->SetParent(&block.object());
        startPoint->SetLocalPosition({0, _startValue, 0});
    }
    block.object().SetActive(true);
    Play(path->isRoof ? "RoofTop" : "Paint");
    ShowEffect(paintEffect);
    Paint();
}

// Starts one stroke, which ends in FinishPaint by either route. `_count` runs on across sections
// and sites, and the drop shows on every third stroke: 3, 6, 9 and so on.
void Worker::Paint() {
    ++_count;
    if (!startPoint) {
        // Without a tool there is nothing to slide; the block still takes the paint step's time.
        engine().scheduler.Invoke(this, kPaintSeconds, [this] { FinishPaint(); });
        if (_count % 3 == 0) Show(paintDrop);
        return;
    }
    engine()
        .tweens.MoveLocalY(*startPoint, _endValue, kPaintSeconds)
        .OnStart([this] {
            if (_count % 3 == 0) Show(paintDrop);
        })
        .OnComplete([this] { FinishPaint(); });
}

// Runs 1.875 seconds after the stroke began, so the site, section and block found by GotoTarget
// are tested again before use.
void Worker::FinishPaint() {
    if (!path || !path->lowerWall || !InRange(path->lowerWall->targetObject, currentWorkingIndex))
        return Fault("the block being painted went away");
    GenericPath& section = *path->lowerWall;
    Show(earningEffect);
    if (auto* economy = Managers::GameManager::Instance.get()) {
        // The figure on screen is the one the economy adds, shown on the block that earned it.
        if (auto* amount = PaidAmount::Instance.get())
            amount->Show(economy->BlockEarning(),
                         section.targetObject[static_cast<size_t>(currentWorkingIndex)]->object());
        economy->UpdateMoney();
    }
    // The block is paid and counted within one call, with no frame between the two.
    ++blocksPainted_;
    path->CountPaintedBlock();
    ShowEffect(paintEffect);
    section.targetObject[static_cast<size_t>(currentWorkingIndex)]->UpdateMaterial();
    Hide(startPoint);
    // Raised only now, because the lines above still need the index of the block just painted. In
    // a section of 40 waypoints, 39 becomes 40 here and sends the worker to the exit.
    ++currentWorkingIndex;
    Play("Walk");
    if (currentWorkingIndex < static_cast<int32_t>(section.targetPath.size())) {
        workerState = WorkerState::GotoTarget;
    } else {
        currentIndex = 0;
        if (section.exitPath.empty() || !section.exitPath.front()) {
            // This early return skips the hiding at the end of the method, so the drop is hidden
            // here too.
            Hide(paintDrop);
            return Fault("site " + std::to_string(path->index) + " has no exit waypoint");
        }
        RotateTowardsTarget(section.exitPath.front()->position());
        workerState = WorkerState::Back;
    }
    Hide(paintDrop);
}

void Worker::Back() {
    GenericPath* section = Section();
    if (!section) return;
    if (!InRange(section->exitPath, currentIndex))
        return Fault("exit waypoint " + std::to_string(currentIndex) + " missing");
    if (!Walk(*section->exitPath[static_cast<size_t>(currentIndex)])) return;

    ++currentIndex;
    if (currentIndex < static_cast<int32_t>(section->exitPath.size())) {
        RotateTowardsTarget(section->exitPath[static_cast<size_t>(currentIndex)]->position());
        return;
    }

    // Kept because FinishSite hands out a new site, after which `path` no longer tells which one
    // was finished.
    const int32_t finishedIndex = path->index;
    currentIndex = 0;
    currentWorkingIndex = 0;
    ++completionCount;
    HideEffect(paintEffect);
    Hide(section->paintBucket);
    Play("Walk");

    std::shared_ptr<GenericPath> next;
    engine::SceneObject* stool = nullptr;
    // `completionCount` counts the sections done on this site: after 1 comes the upper wall, after
    // 2 the door, after 3 the windows. When no case applies or the section is null, the site is
    // finished; a roof therefore ends after its first section, and a site with neither roof nor
    // door after its second.
    if (completionCount == 1 && !path->isRoof) {
        next = path->upperWall;
        stool = path->woodenStool;
    } else if (completionCount == 2 && path->hasDoor) {
        next = path->door;
        stool = path->woodenStoolForDoor;
    } else if (completionCount == 3 && path->hasWindows) {
        next = path->windows;
        stool = path->woodenStoolForWindow;
    }
    if (!next) return FinishSite(finishedIndex);

    // From here on `lowerWall` is the new section. The site may have held the last reference to
    // the old one, so `section` must not be used below.
    path->lowerWall = next;
    if (next->entryPath.empty() || !next->entryPath.front())
        return Fault("site " + std::to_string(path->index) + " has a section without entry waypoints");
    ApplySectionColors(*next);
    PopIn(stool, kStoolPopSeconds);
    RotateTowardsTarget(next->entryPath.front()->position());
    workerState = WorkerState::EntryPoint;
}

// Everything done to the old site, from hiding its stools to marking it finished, has to come
// before the hand-out, which changes what `path` refers to.
void Worker::FinishSite(int32_t finishedIndex) {
    Hide(path->woodenStoolForWindow);
    Hide(path->woodenStoolForDoor);
    Hide(path->woodenStool);
    if (path->upStair) Show(&path->upStair->object());
    ++sitesFinished_;
    path->MarkFinished();

    WorkerManager* owner = WorkerManager::Instance.get();
    if (owner && owner->HasNextPath()) {
        // The hand-out sets where on the new site building carries on: its start, unless it was restored
        // partly built.
        currentWorkingIndex = 0;
        completionCount = 0;
        currentIndex = 0;
        // The counters are reset before this call, not after it, or a restored site would lose the
        // place it was given. Below, `path` is the new site.
        owner->GetNextWorkPoint(*this);
        GenericPath* section = Section();
        if (!section) return;
        if (section->entryPath.empty() || !section->entryPath.front())
            return Fault("site " + std::to_string(path->index) + " has no entry waypoint");
        RotateTowardsTarget(section->entryPath.front()->position());
        if (path->index == kLastSite && path->endStair) Show(&path->endStair->object());
        // Going from site 2 to site 3 crosses to the far sites and takes the second approach once;
        // from 3 to 4 the worker goes straight to the entry. Setting the flag here keeps
        // ComeToWork from sending it along that path again.
        if (finishedIndex < kFirstFarSite && path->index >= kFirstFarSite && !oneTimeUSed) {
            if (path->upStair) Show(&path->upStair->object());
            oneTimeUSed = true;
            if (owner->pathToSecondStone.empty() || !owner->pathToSecondStone.front())
                return Fault("no second approach path");
            workerState = WorkerState::Come;
            comingPath = owner->pathToSecondStone;
            // The tool was last attached to a block of the old site. It returns hidden to the
            // worker, and ComeToWork shows it again at the second waypoint.
            if (startPoint) {
                startPoint->SetActive(false);
                startPoint->SetParent(&object());
                startPoint->SetLocalPosition({0, 0, 0});
            }
        } else {
            workerState = WorkerState::EntryPoint;
        }
        return;
    }

    // Reached when no further site is queued or no manager exists; the world completes only if the
    // site just finished was the last one.
    if (finishedIndex == kLastSite && owner) owner->CompleteGame();
    Play("Chil");
    workerState = WorkerState::None;
    if (auto* camera = engine::Camera::Main(engine())) RotateTowardsTarget(camera->object().position());
}
