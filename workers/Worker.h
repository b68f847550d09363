// A worker: walks to its site, paints it block by block, and moves on to the next site.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Render.h"

class HousePath;
class GenericPath;

/// Where a worker is in its cycle; stored as a 32-bit integer.
enum class WorkerState : int32_t {
    Come = 0,        ///< walking an approach path towards the site
    EntryPoint = 1,  ///< walking the current section's entry waypoints
    GotoTarget = 2,  ///< walking to the current target point
    Work = 3,        ///< painting; the paint tween moves the worker on
    Back = 4,        ///< walking the current section's exit waypoints
    None = 5,        ///< idle for good
};

/// One employee; its state machine is stepped by the work-site owner once per frame.
class Worker : public engine::Component {
  public:
    /// Current state.
    WorkerState workerState = WorkerState::Come;
    /// Approach waypoints walked in state Come.
    std::vector<engine::SceneObject*> comingPath;
    /// Index of the next waypoint in the list the current state walks.
    int32_t currentIndex = 0;
    /// The site being built; null before enrolment and when none was left.
    HousePath* path = nullptr;
    /// The paint tool: carried while walking, slid across each block while painting.
    engine::SceneObject* startPoint = nullptr;
    /// Index of the next target point and block in the current section.
    int32_t currentWorkingIndex = 0;
    /// Sections of the current site already finished.
    int32_t completionCount = 0;
    /// Drives the reveal on the site's materials.
    engine::MaskPlane* maskPlane = nullptr;
    /// Paint spray shown while a section is painted.
    engine::ParticleSystem* paintEffect = nullptr;
    /// Drop shown on every third paint step.
    engine::SceneObject* paintDrop = nullptr;
    /// Further paint particles whose start colour follows the section; at most two.
    std::vector<engine::ParticleSystem*> particleSystems;
    /// The start-colour holders of `particleSystems`; slots beyond it stay null.
    std::array<engine::ParticleSystem*, 2> particle{};
    /// Shown each time a block is finished and paid; hides itself.
    engine::SceneObject* earningEffect = nullptr;
    /// The last point the worker was turned to face (slightly offset).
    engine::Vec3 _tempRotation{};
    /// Already sent along the second approach path once.
    bool oneTimeUSed = false;
    /// Local height at which the tool starts on a block.
    float _startValue = 0.6f;
    /// Local height at which the tool ends on a block.
    float _endValue = -0.55f;

    /// One step of the state machine.
    void CustomUpdate();
    /// Plays the walking animation.
    void StartMoving();
    /// Turns the worker (yaw only) to face a world point.
    void RotateTowardsTarget(engine::Vec3 targetTransform);
    /// True when the worker stands closer than 0.1 to `target`.
    bool IsReached(engine::Vec3 target) const;
    /// Replaces the materials the mask plane drives.
    void UpdateMaterial(const std::vector<engine::Material*>& materials);

    /// Paint steps started since creation; every third one shows the drop.
    int32_t paintSteps() const { return _count; }
    /// Blocks finished and paid by this worker.
    int32_t blocksPainted() const { return blocksPainted_; }
    /// Sites this worker has finished.
    int32_t sitesFinished() const { return sitesFinished_; }
    /// The animator taken at creation, or null.
    engine::Animator* animator() const { return _animator; }

  protected:
    void OnCreate() override;

  private:
    void ComeToWork();
    void EntryPoint();
    void GotoTarget();
    void Back();
    void DoPaint();
    void Paint();
    void FinishPaint();
    void FinishSite(int32_t finishedIndex);
    /// Moves towards `waypoint` at the economy's speed; true once it is reached.
    bool Walk(const engine::SceneObject& waypoint);
    void ApplySectionColors(const GenericPath& section);
    void PopIn(engine::SceneObject* prop, float duration);
    void Play(std::string_view state);
    /// Logs why the worker cannot go on and idles it, so the other workers keep going.
    void Fault(std::string_view what);
    /// The current section, or null after a fault was logged.
    GenericPath* Section();

    engine::Animator* _animator = nullptr;
    engine::Gradient* _colorOverLifetime = nullptr;
    int32_t _count = 0;
    int32_t blocksPainted_ = 0;
    int32_t sitesFinished_ = 0;
};
