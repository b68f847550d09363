// Two objects that take turns: while this one is on, its partner is off, and the other way round.
#pragma once
#include "engine/Engine.h"

/// Switches `emptyObject` off when enabled and on when disabled.
class EnableDisable : public engine::Component {
  public:
    /// The partner object (a scene setting).
    engine::Ref<engine::SceneObject> emptyObject;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};
