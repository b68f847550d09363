#include "workers/WorkerManager.h"

#include "economy/GamePlayGui.h"
#include "workers/BoatScript.h"
#include "workers/HousePath.h"
#include "workers/Worker.h"

namespace {
constexpr float kRiseHeight = 20.0f;
constexpr float kRiseSeconds = 5.0f;
constexpr float kNextWorldDelay = 2.0f;
}  // namespace

engine::Ref<WorkerManager> WorkerManager::Instance;

void WorkerManager::OnCreate() {
    Instance = this;
}

void WorkerManager::OnUpdate(float) {
    // A worker is only enrolled from a boat's tween callback, so the list does not grow during this pass.
    const size_t n = workerList.size();
    for (size_t i = 0; i < n; ++i) workerList[i]->CustomUpdate();
}

void WorkerManager::AddToList(Worker& worker) {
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
    if (site) worker.UpdateMaterial(site->usedMaterial);
}

void WorkerManager::SpawnBoat() {
    if (boatList.empty()) return;
    BoatScript* boat = boatList.front();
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

int64_t WorkerManager::sitesFinished() const {
    int64_t sum = 0;
    for (const Worker* w : workerList) sum += w->sitesFinished();
    return sum;
}

int64_t WorkerManager::blocksPainted() const {
    int64_t sum = 0;
    for (const Worker* w : workerList) sum += w->blocksPainted();
    return sum;
}
