/*
 * Fills the reset scene with one object that carries ResetData.
 */
#include "scenes/GameScenes.h"
#include "services/ResetData.h"

namespace scenes {

void BuildResetScene(engine::Scene& scene) {
    scene.Create("ResetData").AddComponent<ResetData>();
}

}  // namespace scenes
