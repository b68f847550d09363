/*
 * Each frame either adds time or, once the timer has reached timeToBlink, takes one step; with
 * three dots, the third step hides them all.
 */
#include "services/blinkLoadingDots.h"

void blinkLoadingDots::OnUpdate(float dt) {
    if (timeToBlink > _blinkTimer) {
        _blinkTimer += dt;
        return;
    }
    _blinkTimer = 0.0f;
    if (blinkImages.empty()) return;
    blinkImages[static_cast<size_t>(_currentIndex)]->SetActive(true);
    ++_currentIndex;
    if (_currentIndex == static_cast<int>(blinkImages.size())) {
        _currentIndex = 0;
        for (engine::SceneObject* dot : blinkImages) dot->SetActive(false);
    }
}
