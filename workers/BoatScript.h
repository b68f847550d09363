// A boat that brings one worker to the island.
#pragma once
#include "engine/Engine.h"

class Worker;

/// Sails from its start point to its stop point, drops its worker off, sails on and returns.
class BoatScript : public engine::Component {
  public:
    /// Where the boat waits and where it returns.
    engine::SceneObject* startPoint = nullptr;
    /// Where the worker gets off.
    engine::SceneObject* stopPoint = nullptr;
    /// Where the boat sails after the drop-off.
    engine::SceneObject* endPoint = nullptr;
    /// Seconds from start to stop point; the trip on to the end point takes half of it.
    float boatSpeed = 0.0f;
    /// Seconds of wait at the stop point before sailing on.
    float delay = 1.0f;
    /// The worker this boat brings; rides as the boat's child until the drop-off.
    Worker* worker = nullptr;

    /// Shows the boat and its worker and starts the trip.
    void SpawnBoat();

  protected:
    void OnCreate() override;

  private:
    void DropOff();
};
