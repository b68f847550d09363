// The work-site owner: the queue of sites, the enrolled workers, the boats, and world completion.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"

class Worker;
class HousePath;
class BoatScript;

/// Owns the site queue and drives every enrolled worker once per frame.
class WorkerManager : public engine::Component {
  public:
    WorkerManager() { stepsEveryFrame = true; }

    /// The registered work-site owner; the latest one created wins.
    static engine::Ref<WorkerManager> Instance;

    /// Enrolled workers, in enrolment order.
    std::vector<Worker*> workerList;
    /// First approach path, given to every newly enrolled worker.
    std::vector<engine::SceneObject*> pathFirstStone;
    /// Second approach path, walked once on the way to a site beyond it.
    std::vector<engine::SceneObject*> pathToSecondStone;
    /// Sites not yet taken, head first.
    std::vector<HousePath*> housePath;
    /// Hidden when the completion rise ends.
    std::vector<engine::SceneObject*> objectsToHide;
    /// Raised at world completion.
    engine::SceneObject* point = nullptr;
    /// Celebration shown when completion starts.
    engine::SceneObject* particle = nullptr;
    /// Boats not yet launched, head first.
    std::vector<BoatScript*> boatList;

    /// Enrols an arrived worker and hands it the queue head; does nothing when the queue is empty.
    void AddToList(Worker& worker);
    /// True when a site is still queued.
    bool HasNextPath() const;
    /// Hands the queue head to `worker`, or sets its path to null when none is left.
    void GetNextWorkPoint(Worker& worker);
    /// Launches the next boat not yet launched; does nothing when none is left.
    void SpawnBoat();
    /// Starts the world-completion sequence.
    void CompleteGame();

    /// Workers enrolled so far.
    size_t workersEnrolled() const { return workerList.size(); }
    /// Sites finished by the enrolled workers.
    int64_t sitesFinished() const;
    /// Blocks finished and paid by the enrolled workers.
    int64_t blocksPainted() const;
    /// The completion sequence has started.
    bool worldCompleted() const { return worldCompleted_; }

  protected:
    void OnCreate() override;
    void OnUpdate(float dt) override;

  private:
    void ShowNextWorld();

    bool worldCompleted_ = false;
};
