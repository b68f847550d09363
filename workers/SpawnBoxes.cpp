/*
 * Places each copy before stepping x, so with the defaults the first sits at 0.572 and the second
 * at 1.144.
 */
#include "workers/SpawnBoxes.h"

void SpawnBoxes::OnCreate() {
    if (!box) return;
    _lastPosition = box->position();
    for (int32_t i = 0; i < maxBoxes; ++i) {
        engine::SceneObject& copy = engine().Instantiate(*box, &object());
        _lastPosition = {xValue, yValue, zValue};
        xValue += valueAddition;
        copy.SetLocalPosition(_lastPosition);
        boxList.push_back(&copy);
    }
}
