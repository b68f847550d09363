/*
 * Starts a background load of the configured scene when the component starts.
 */
#include "services/NextSceneLoader.h"

void NextSceneLoader::OnStart() {
    engine().log().Debug("Loading next scene");
    engine().LoadSceneAsync(sceneName);
}
