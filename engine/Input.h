// Touches and the primary pointer, set by the front end before each frame.
#pragma once
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// Keys that the game may read: a desktop keyboard's arrows, and Back (Esc on a desktop, a phone's back key).
enum class Key { Left, Right, Up, Down, Back };

/// One finger on the screen. Positions are in reference units (1080 x 1920, y down).
struct Touch {
    int fingerId = 0;
    Vec2 position;
    /// Movement since the last frame.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// Input state of the current frame.
class Input {
  public:
    /// Touches of this frame.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// The primary pointer (mouse button or first finger) went down this frame.
    bool pointerDown() const { return pointerDown_; }
    /// The primary pointer is held.
    bool pointerHeld() const { return pointerHeld_; }
    /// The primary pointer went up this frame.
    bool pointerUp() const { return pointerUp_; }
    Vec2 pointerPosition() const { return pointerPosition_; }
    /// True when the finger (or the pointer, id -1) is over a widget that takes input; set by the engine.
    bool IsOverUi(int fingerId = -1) const;
    /// Mouse-wheel notches turned this frame: positive away from the player (a desktop has one; a phone
    /// reports 0).
    float mouseScrollDelta() const { return scroll_; }
    /// Whether a key is held this frame (never on a phone).
    bool GetKey(Key key) const { return (keys_ & Bit(key)) != 0; }
    /// Whether a key went down this frame: held now and not at the front end's previous report.
    bool GetKeyDown(Key key) const { return (down_ & Bit(key)) != 0; }
    /// Takes this frame's press of `key`: true for the first taker only, so that one press does one thing.
    bool TakeKeyDown(Key key);

    // Front end side.
    /// Replaces this frame's touches; the primary pointer follows finger 0.
    void SetTouches(std::vector<Touch> touches);
    /// Sets this frame's wheel notches (a desktop's; touches stay as they are).
    void SetScroll(float notches) { scroll_ = notches; }
    /// Holds or releases a key; the front end reports every key each frame, and a key that was not held at
    /// the previous report counts as pressed this frame.
    void SetKey(Key key, bool held);
    /// Counts a press of `key` this frame even when it was let go before the frame (a quick tap between two
    /// reports); call after SetKey.
    void PressKey(Key key) { down_ |= Bit(key); }
    /// Clears everything (a frame without input).
    void Clear() {
        SetTouches({});
        scroll_ = 0;
        keys_ = down_ = 0;
    }

  private:
    friend class Engine;
    static unsigned Bit(Key key) { return 1u << static_cast<unsigned>(key); }
    float scroll_ = 0;
    unsigned keys_ = 0;
    unsigned down_ = 0;
    std::vector<Touch> touches_;
    std::vector<int> overUi_;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    bool pointerOverUi_ = false;
    Vec2 pointerPosition_;
};

}  // namespace engine
