// The work-site owner: the queue of sites, the enrolled workers, the boats, and world completion.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "workers/IslandProgress.h"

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

    /// Puts the island back as the save left it, on a resumed start before any worker has arrived: painted
    /// blocks show their final look, finished sites leave the queue, partly built ones go to its front (in
    /// authored order, the last site always behind every other), and a finished last site starts the
    /// completion again. A state taken in another world or on other island content is set aside with one
    /// log line, and the island starts unbuilt. Nothing happens without a stored state.
    void RestoreProgress(const std::optional<IslandProgress>& stored);
    /// The island's progress as it stands, for the economy save.
    IslandProgress Progress() const;
    /// Which world of the player's this island is, from 1 (the kept world number, "world_index", plus one).
    int32_t world() const { return world_; }
    /// What the latest restore brought back: sites with any progress, of those the finished ones, and
    /// painted blocks.
    int32_t restoredSites() const { return restoredSites_; }
    int32_t restoredFinishedSites() const { return restoredFinishedSites_; }
    int64_t restoredBlocks() const { return restoredBlocks_; }

    /// Workers enrolled so far.
    size_t workersEnrolled() const { return workerList.size(); }
    /// Sites finished: those restored finished, and those the enrolled workers finished since.
    int64_t sitesFinished() const;
    /// Blocks finished and paid: those restored, and those the enrolled workers painted since.
    int64_t blocksPainted() const;
    /// The completion sequence has started.
    bool worldCompleted() const { return worldCompleted_; }

  protected:
    void OnCreate() override;
    void OnUpdate(float dt) override;

  private:
    void ShowNextWorld();
    /// The fingerprint of the island's content, taken once.
    const std::string& Layout() const;

    bool worldCompleted_ = false;
    // Every authored site, in authored order; `housePath` is the queue, which shrinks.
    std::vector<HousePath*> sites_;
    mutable std::string layout_;
    int32_t world_ = 1;
    int32_t restoredSites_ = 0;
    int32_t restoredFinishedSites_ = 0;
    int64_t restoredBlocks_ = 0;
};
