#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "scenes/GameScenes.h"

namespace scenes {

void BuildEconomy(engine::Scene& scene) {
    // Creation order is the order of OnCreate: the zero fallback amount must be in the store before the
    // economy manager reads the saved total, and the work-site owner (built with the island) before that.
    scene.Create("DataManager").AddComponent<DataManager>();
    scene.Create("GameManager").AddComponent<Managers::GameManager>();
    scene.Create("EventManager").AddComponent<EventManagerScript>();
}

}  // namespace scenes
