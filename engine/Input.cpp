/*
 * Turns the front end's reports into input state: two bit masks for held and newly pressed keys,
 * and a primary pointer derived from finger 0.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

bool Input::IsOverUi(int fingerId) const {
    if (fingerId < 0) return pointerOverUi_;
    return std::find(overUi_.begin(), overUi_.end(), fingerId) != overUi_.end();
}

void Input::SetKey(Key key, bool held) {
    const bool wasHeld = (keys_ & Bit(key)) != 0;
    keys_ = held ? keys_ | Bit(key) : keys_ & ~Bit(key);
    // Needs the previous state read above: a second report of a held key clears its press bit.
    down_ = held && !wasHeld ? down_ | Bit(key) : down_ & ~Bit(key);
}

bool Input::TakeKeyDown(Key key) {
    if (!GetKeyDown(key)) return false;
    down_ &= ~Bit(key);
    return true;
}

void Input::SetTouches(std::vector<Touch> touches) {
    touches_ = std::move(touches);
    // Without finger 0 all three flags stay false, while the position keeps its last value.
    pointerDown_ = pointerUp_ = false;
    pointerHeld_ = false;
    for (auto& t : touches_) {
        if (t.fingerId != 0) continue;
        pointerPosition_ = t.position;
        pointerDown_ = t.phase == TouchPhase::Began;
        pointerUp_ = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        pointerHeld_ = !pointerUp_;
    }
}

}  // namespace engine
