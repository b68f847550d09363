#include "scenes/GameScenes.h"

namespace scenes {

void BuildIsland(engine::Scene&) {}

}  // namespace scenes
