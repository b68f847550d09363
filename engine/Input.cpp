/*
 * Derives the primary pointer from finger 0's touch and answers over-UI queries from separately
 * kept state.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

bool Input::IsOverUi(int fingerId) const {
    if (fingerId < 0) return pointerOverUi_;
    return std::find(overUi_.begin(), overUi_.end(), fingerId) != overUi_.end();
}

void Input::SetTouches(std::vector<Touch> touches) {
    touches_ = std::move(touches);
    pointerDown_ = pointerUp_ = false;
    pointerHeld_ = false;
    for (auto& t : touches_) {
        // Without finger 0 the flags stay false, while pointerPosition_ keeps its last value.
        if (t.fingerId != 0) continue;
        pointerPosition_ = t.position;
        pointerDown_ = t.phase == TouchPhase::Began;
        pointerUp_ = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // Began gives down and held together; Ended gives up without held.
        pointerHeld_ = !pointerUp_;
    }
}

}  // namespace engine
