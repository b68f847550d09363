// Scenery: a row of copies of a box, laid out once at creation.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"

/// Lays out `maxBoxes` copies of `box` along its own x axis.
class SpawnBoxes : public engine::Component {
  public:
    /// The template to copy; neither moved nor hidden.
    engine::SceneObject* box = nullptr;
    /// Step along local x between copies.
    float valueAddition = 0.572f;
    /// Local x of the next copy.
    float xValue = 0.572f;
    /// Local y of every copy.
    float yValue = 0.572f;
    /// Local z of every copy.
    float zValue = 0.572f;
    /// The copies made, in creation order.
    std::vector<engine::SceneObject*> boxList;
    /// Number of copies.
    int32_t maxBoxes = 10;

  protected:
    void OnCreate() override;

  private:
    engine::Vec3 _lastPosition{};
};
