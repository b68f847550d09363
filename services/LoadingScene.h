// The start-up scene's loading screen: it loads the gameplay scene in the background and lets it in no
// earlier than 5 seconds after it started, so that the screen shows for at least that long.
#pragma once
#include <memory>
#include <string>

#include "engine/Engine.h"

/// Loads `sceneName` behind the loading screen. The first one wins and keeps itself across scene changes; a
/// later one destroys its own object.
class LoadingScene : public engine::Component {
  public:
    /// The live loading screen; set by the first one created.
    static engine::Ref<LoadingScene> Instance;
    /// Gate of the loading routine, which waits while it is false. True at the start of every run.
    static bool& AbLoaded();

    /// The scene to load (a scene setting; the gameplay scene).
    std::string sceneName;
    /// The background load in progress; null until the routine starts it.
    std::shared_ptr<engine::AsyncLoad> async;

    /// Shows the screen's first child.
    void ActiveMe();
    /// Hides the screen's first child.
    void DisableMe();
    /// Loads `sceneName` in the background with immediate activation and shows the screen's first child.
    void LoadScene();
    /// The screen's first child as taken at creation; null when the object has no child.
    engine::SceneObject* loadObject() const { return _loadObject.get(); }

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    // 1 second, the load started with its activation held, 4 more seconds, then the activation allowed.
    engine::Routine Loading();
    engine::Ref<engine::SceneObject> _loadObject;
};
