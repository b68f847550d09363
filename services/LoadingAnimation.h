// The loading overlay: it stays over the screen from the start-up scene until the gameplay scene's economy
// manager has started.
#pragma once
#include "engine/Engine.h"

/// Shows and hides the overlay panel. The first one wins and keeps itself across scene changes; a later one
/// destroys its own object.
class LoadingAnimation : public engine::Component {
  public:
    /// The live overlay; set by the first one created.
    static engine::Ref<LoadingAnimation> Instance;

    /// The overlay panel (a scene setting).
    engine::SceneObject* pnLoading = nullptr;

    /// Shows the overlay.
    void EnableMe();
    /// Hides the overlay.
    void DisableMe();

  protected:
    void OnCreate() override;
};
