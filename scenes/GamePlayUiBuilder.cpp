#include "scenes/GameScenes.h"

namespace scenes {

void BuildGamePlayUi(engine::Scene&) {}

}  // namespace scenes
