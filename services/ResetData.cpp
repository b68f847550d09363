#include "services/ResetData.h"

#include "economy/DataManager.h"
#include "services/Preferences.h"

namespace {
constexpr const char* kGamePlayScene = "GamePlayVivara";
}  // namespace

void ResetData::OnEnable() {
    // Both written before anything can flush the store, so that no save holds the next world's number
    // without the mark that starts its fresh economy.
    Preferences::Instance().MoveToNextWorld();
    DataManager::IsFirstTimeStart(0);
    // This runs while the engine is still activating the reset scene; replacing that scene from in here
    // would free it under the activation, so the load waits for the next scheduler pass.
    engine().scheduler.Invoke(this, 0.0f, [this] { engine().LoadScene(kGamePlayScene); });
}
