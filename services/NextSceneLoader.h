// The consent scene's way on while no player is asked for consent: the start goes straight to the start-up
// scene.
#pragma once
#include <string>

#include "engine/Engine.h"

/// At its first frame, loads `sceneName` in the background; it replaces the current scenes once ready.
class NextSceneLoader : public engine::Component {
  public:
    /// The scene to go on to (a scene setting).
    std::string sceneName;

  protected:
    void OnStart() override;
};
