#include "scenes/GameScenes.h"
#include "services/NextSceneLoader.h"

namespace scenes {

void BuildConsentScene(engine::Scene& scene) {
    scene.Create("NextSceneLoader").AddComponent<NextSceneLoader>().sceneName = kSingleton;
}

}  // namespace scenes
