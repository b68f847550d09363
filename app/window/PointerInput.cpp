/*
 * Turns SDL mouse, touch, wheel and trackpad events into one list of fingers in reference units,
 * and reports them once per frame as touches. Handle only updates fingers_ and the scroll total;
 * NextFrame compares them with what was last reported, assigns the phases and drops fingers that
 * have ended. Ctrl+wheel and trackpad gestures drive a pair of made-up fingers, so zooming arrives
 * as an ordinary two-finger pinch. Both calls need times from the same clock, in seconds.
 */
#include "app/window/PointerInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Ui.h"

namespace window {

// Only touches are told apart by SDL's id; for the other sources the first live finger matches.
// The pointer goes stale once Add grows the list.
PointerInput::Finger* PointerInput::FindLive(Source source, SDL_FingerID sdlId) {
    for (auto& f : fingers_)
        if (f.source == source && !f.ended && (source != Source::Touch || f.sdlId == sdlId)) return &f;
    return nullptr;
}

// Takes the lowest id not in the list. An ended finger keeps its id until NextFrame has reported
// its end, so ids never clash within a frame.
int PointerInput::FreeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
            return id;
}

void PointerInput::Add(Source source, SDL_FingerID sdlId, engine::Vec2 position) {
    Finger f;
    f.id = FreeId();
    f.source = source;
    f.sdlId = sdlId;
    f.position = f.reported = position;
    fingers_.push_back(f);
}

size_t PointerInput::LiveTouchFingers() const {
    return static_cast<size_t>(std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) {
        return f.source == Source::Touch && !f.ended;
    }));
}

// The first call places two fingers around centre; later calls ignore centre and keep the original
// one, so only the distance changes.
void PointerInput::Pinch(float factor, engine::Vec2 centre, double now) {
    Finger* a = FindLive(Source::Pinch);
    if (!a) {
        pinchCentre_ = centre;
        pinchDistance_ = kPinchStartDistance;
        Add(Source::Pinch, 0, centre + engine::Vec2{-pinchDistance_ * 0.5f, 0});
        Add(Source::Pinch, 0, centre + engine::Vec2{pinchDistance_ * 0.5f, 0});
    }
    // Limits how near or far the two fingers can get, in reference units.
    pinchDistance_ = std::clamp(pinchDistance_ * factor, 20.0f, 2000.0f);
    int side = 0;
    for (auto& f : fingers_) {
        if (f.source != Source::Pinch || f.ended) continue;
        // The first live pinch finger in the list goes left and the second right, matching the
        // order in which they were added.
        float sign = side++ == 0 ? -1.0f : 1.0f;
        f.position = pinchCentre_ + engine::Vec2{sign * pinchDistance_ * 0.5f, 0};
    }
    lastPinchEvent_ = now;
}

void PointerInput::Handle(const SDL_Event& e, const Letterbox& box, engine::Vec2 windowSize, double now) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send emulated mouse events; the finger events carry those touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = box.ToReference({float(e.button.x), float(e.button.y)});
            if (!FindLive(Source::Mouse)) {
                bool pendingEnd = std::any_of(fingers_.begin(), fingers_.end(),
                                              [](const Finger& f) { return f.source == Source::Mouse; });
                // A second press before the first release was reported is dropped rather than merged.
                if (!pendingEnd) Add(Source::Mouse, 0, mouse_);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse_ = box.ToReference({float(e.motion.x), float(e.motion.y)});
            if (Finger* f = FindLive(Source::Mouse)) f->position = mouse_;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = box.ToReference({float(e.button.x), float(e.button.y)});
            if (Finger* f = FindLive(Source::Mouse)) {
                f->position = mouse_;
                f->ended = true;
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.y == 0) break;
            // Undoes the system's reversed scrolling, so a positive count means the same wheel
            // direction everywhere.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (!(SDL_GetModState() & KMOD_CTRL)) {
                scroll_ += static_cast<float>(notches);
                break;
            }
            float factor = 1.0f;
            for (int i = 0; i < std::abs(notches); ++i) factor *= kPinchStepPerNotch;
            // Opposite notches use inverse factors, so one in and one out cancel. The pointer's
            // last position becomes the centre if a pinch starts here.
            Pinch(notches > 0 ? factor : 1.0f / factor, mouse_, now);
            break;
        }
        case SDL_MULTIGESTURE: {
            // Fingers the touch screen already reports pinch by themselves.
            if (LiveTouchFingers() >= 2 || e.mgesture.dDist == 0) break;
            // SDL gives gesture and finger positions as fractions of the window, hence the
            // multiplication by its size.
            engine::Vec2 centre = box.ToReference({e.mgesture.x * windowSize.x, e.mgesture.y * windowSize.y});
            float base = FindLive(Source::Pinch) ? pinchDistance_ : kPinchStartDistance;
            float diagonal = std::hypot(engine::kReferenceWidth, engine::kReferenceHeight);
            // Turns a change in distance into a factor: with base 400 and dDist 0.01, the diagonal
            // of about 2203 adds 22, giving 1.055. The lower bound keeps the factor positive when
            // the fingers close quickly.
            Pinch(std::max(0.05f, (base + e.mgesture.dDist * diagonal) / base), centre, now);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            engine::Vec2 p = box.ToReference({e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y});
            Finger* f = FindLive(Source::Touch, e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A repeated press of a finger that is already down is ignored, as are moves and
                // releases of an unknown one.
                if (!f) Add(Source::Touch, e.tfinger.fingerId, p);
            } else if (f) {
                f->position = p;
                if (e.type == SDL_FINGERUP) f->ended = true;
            }
            break;
        }
        default:
            break;
    }
}

// Fingers stay listed so that NextFrame can report the cancellation; those already released still
// end normally.
void PointerInput::CancelAll() {
    for (auto& f : fingers_)
        if (!f.ended) f.ended = f.canceled = true;
}

PointerFrame PointerInput::NextFrame(double now) {
    // Wheel and trackpad pinches have no release event, so a pause of kPinchIdleSeconds ends them.
    if (FindLive(Source::Pinch) && now - lastPinchEvent_ >= kPinchIdleSeconds)
        for (auto& f : fingers_)
            if (f.source == Source::Pinch) f.ended = true;

    PointerFrame out;
    out.scroll = scroll_;
    // Scrolling adds up between frames and is handed out once.
    scroll_ = 0;
    std::vector<Finger> kept;
    for (auto& f : fingers_) {
        engine::Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        // A press and release within one frame are spread over two: Began now, Ended or Canceled
        // in the next. The finger is kept even if it has already ended.
        if (!f.began) {
            // Began reports where the finger went down; a move or release in the same frame follows next
            // frame.
            t.position = f.reported;
            t.phase = engine::TouchPhase::Began;
            f.began = true;
            // Pinch fingers are left out, so zooming does not count as a press.
            if (f.source != Source::Pinch) out.presses.push_back(t.position);
            out.touches.push_back(t);
            kept.push_back(f);
            continue;
        }
        // Movement since the last report, so several motion events in one frame add up to one
        // delta.
        t.deltaPosition = f.position - f.reported;
        f.reported = f.position;
        if (f.ended) {
            // Ended fingers are reported this last time and not kept, which frees their ids.
            t.phase = f.canceled ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended;
        } else {
            t.phase = (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? engine::TouchPhase::Moved
                                                                         : engine::TouchPhase::Stationary;
            kept.push_back(f);
        }
        out.touches.push_back(t);
    }
    fingers_ = std::move(kept);
    return out;
}

}  // namespace window
