// The pass-through step of the move to the next world: counts one world on, marks the save for a first start
// and reloads the gameplay scene, so the next island is built and the economy starts afresh while gems and
// the level carry over.
#pragma once
#include "engine/Engine.h"

/// The component of the reset scene.
class ResetData : public engine::Component {
  protected:
    void OnEnable() override;
};
