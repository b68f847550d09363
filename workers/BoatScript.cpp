/*
 * Runs the trip as two chained tweens: the end of the first calls DropOff, which releases the
 * worker and starts the second.
 */
#include "workers/BoatScript.h"

#include "workers/Worker.h"
#include "workers/WorkerManager.h"

void BoatScript::OnCreate() {
    if (startPoint) object().SetPosition(startPoint->position());
}

void BoatScript::SpawnBoat() {
    object().SetActive(true);
    if (worker) worker->object().SetActive(true);
    if (!stopPoint) return;
    engine()
        .tweens.Move(object(), stopPoint->position(), boatSpeed)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { DropOff(); });
}

void BoatScript::DropOff() {
    if (worker) {
        if (auto* owner = WorkerManager::Instance.get()) owner->AddToList(*worker);
        // Detached before the boat sails on, or the worker would be carried along.
        worker->object().SetParent(nullptr);
    }
    if (!endPoint) return;
    // With boatSpeed 6 and delay 1, the boat jumps back to its start 4 seconds after the drop-off.
    engine()
        .tweens.Move(object(), endPoint->position(), boatSpeed * 0.5f)
        .SetDelay(delay)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] {
            if (startPoint) object().SetPosition(startPoint->position());
        });
}
