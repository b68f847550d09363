/*
 * Hands building sites from a queue to workers as they enrol, steps those workers each frame, and
 * runs the sequence that ends a world. Two site lists matter here: `sites_` is the full authored
 * order that saved progress is indexed by, while `housePath` shrinks as sites are taken. Restoring
 * rebuilds the queue from `sites_`, so it has to come after creation and before the first
 * enrolment, or a site already taken would be queued again. Totals add what was restored to what
 * each enrolled worker has done since.
 */
#include "workers/WorkerManager.h"

#include <algorithm>

#include "economy/DataManager.h"
#include "economy/GamePlayGui.h"
#include "services/Preferences.h"
#include "workers/BoatScript.h"
#include "workers/HousePath.h"
#include "workers/Worker.h"

namespace {
constexpr float kRiseHeight = 20.0f;
constexpr float kRiseSeconds = 5.0f;
constexpr float kNextWorldDelay = 2.0f;
}  // namespace

// Every world the store can count can mark the island it kept.
static_assert(Preferences::kMaxWorldIndex + 1 == IslandProgress::kMaxWorld);

engine::Ref<WorkerManager> WorkerManager::Instance;

void WorkerManager::OnCreate() {
    Instance = this;
    // Copied while the queue is still whole, so `housePath` must be filled before creation. Null
    // entries stay in the copy and keep later sites at their saved positions.
    sites_ = housePath;
    world_ = Preferences::Instance().World();
}

void WorkerManager::OnUpdate(float) {
    // A worker is only enrolled from a boat's tween callback, so the list does not grow during this pass.
    const size_t n = workerList.size();
    for (size_t i = 0; i < n; ++i) workerList[i]->CustomUpdate();
}

void WorkerManager::AddToList(Worker& worker) {
    // A worker turned away here never joins `workerList`, so it is not stepped.
    if (housePath.empty()) return;
    worker.comingPath = pathFirstStone;
    GetNextWorkPoint(worker);
    worker.workerState = WorkerState::Come;
    worker.StartMoving();
    workerList.push_back(&worker);
}

bool WorkerManager::HasNextPath() const {
    return !housePath.empty();
}

void WorkerManager::GetNextWorkPoint(Worker& worker) {
    if (housePath.empty()) {
        worker.path = nullptr;
        return;
    }
    HousePath* site = housePath.front();
    housePath.erase(housePath.begin());
    worker.path = site;
    if (!site) return;
    worker.UpdateMaterial(site->usedMaterial);
    // A site restored partly built is carried on where its building stopped.
    const HousePath::BuildPoint at = site->NextBuildPoint();
    // The number of finished sections doubles as the index of the section to work on: a build
    // point of section 2, block 3 means two sections are done and painting resumes at block index
    // 3 of the third.
    worker.completionCount = at.section;
    worker.currentWorkingIndex = at.block;
}

void WorkerManager::SpawnBoat() {
    if (boatList.empty()) return;
    BoatScript* boat = boatList.front();
    // Taken off the list before launching, so each boat is launched from here once; a null entry
    // uses up the call.
    boatList.erase(boatList.begin());
    if (boat) boat->SpawnBoat();
}

void WorkerManager::CompleteGame() {
    worldCompleted_ = true;
    auto afterRise = [this] {
        for (engine::SceneObject* o : objectsToHide)
            if (o) o->SetActive(false);
        engine().scheduler.Invoke(this, kNextWorldDelay, [this] { ShowNextWorld(); });
    };
    // Both branches run `afterRise` after 5 seconds, so the next-world panel follows about 7
    // seconds after the start, with or without an object to raise.
    if (point) {
        engine()
            .tweens.MoveLocalY(*point, object().position().y + kRiseHeight, kRiseSeconds)
            .SetEase(engine::Ease::Linear)
            .OnComplete(afterRise);
    } else {
        engine().scheduler.Invoke(this, kRiseSeconds, afterRise);
    }
    if (particle) {
        particle->SetActive(true);
        if (auto* effect = particle->GetComponent<engine::ParticleSystem>()) effect->Play();
    }
}

void WorkerManager::ShowNextWorld() {
    if (auto* gui = GamePlayGui::Instance.get())
        gui->ShowNextWorld();
    else
        engine().log().Error("WorkerManager: no next-world panel to show");
}

void WorkerManager::RestoreProgress(const std::optional<IslandProgress>& stored) {
    if (!stored) return;
    // An empty reason means the save fits this island. This has to pass before the loop, which
    // indexes the stored sites by position in `sites_`.
    if (const std::string why = stored->Mismatch(IslandProgress::Of(sites_, world_, Layout()));
        !why.empty()) {
        DataManager::SetAsideIslandProgress(why + "; the island starts unbuilt");
        return;
    }
    std::vector<HousePath*> started, untouched;
    bool completed = false;
    for (size_t i = 0; i < sites_.size(); ++i) {
        HousePath* site = sites_[i];
        if (!site) continue;
        const IslandProgress::Site& s = stored->sites[i];
        site->Restore(s.painted, s.finished);
        // Counts are read back from the site after its restore, not from the save.
        if (site->paintedBlocks() > 0) ++restoredSites_;
        restoredBlocks_ += site->paintedBlocks();
        if (site->finished()) {
            ++restoredFinishedSites_;
            completed = completed || site->index == HousePath::kLastIndex;
            continue;
        }
        (site->paintedBlocks() > 0 ? started : untouched).push_back(site);
    }
    // With authored order A, B, C, L, where B and the last site L are partly built, the joined
    // queue is B, L, A, C, and the partition below makes it B, A, C, L.
    housePath = std::move(started);
    housePath.insert(housePath.end(), untouched.begin(), untouched.end());
    // The world completes when the last site's builder finds nothing queued, so no site may wait behind it.
    std::stable_partition(housePath.begin(), housePath.end(),
                          [](const HousePath* site) { return site->index != HousePath::kLastIndex; });
    // The last site was finished before the quit, and with it the island: the celebration and the offer of
    // the next world come again.
    if (completed) CompleteGame();
}

IslandProgress WorkerManager::Progress() const {
    return IslandProgress::Of(sites_, world_, Layout());
}

const std::string& WorkerManager::Layout() const {
    // Cached because `sites_` does not change after creation.
    if (layout_.empty()) layout_ = IslandProgress::Layout(sites_);
    return layout_;
}

int64_t WorkerManager::sitesFinished() const {
    int64_t sum = restoredFinishedSites_;
    for (const Worker* w : workerList) sum += w->sitesFinished();
    return sum;
}

int64_t WorkerManager::blocksPainted() const {
    int64_t sum = restoredBlocks_;
    for (const Worker* w : workerList) sum += w->blocksPainted();
    return sum;
}
