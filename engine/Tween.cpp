/*
 * Builds tweens as pairs of closures, one that reads the start value and one that writes the value
 * for an eased progress, and drives them from game time. Tick adds the frame's seconds to a tween,
 * runs its start step once the delay has passed, turns elapsed time into linear progress, bends
 * that with Evaluate and hands it to the writing closure, which blends through Mix. Cancelling
 * with completion goes through Finish instead, which jumps straight to the end. Ended tweens are
 * only marked; Sweep frees them once no pass or cancellation is walking the list, so callbacks may
 * add and cancel tweens freely.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Ui.h"
#include "engine/Unhandled.h"

namespace engine {

// Input is clamped to 0..1, the result is not: OutElastic overshoots, reaching about 1.35 at t =
// 0.15, so setters and OnUpdate must cope with progress above 1. OutQuad at 0.5 gives 0.75.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::OutElastic: {
            // Pins both ends, since the formula alone leaves about 1.0005 at t = 1.
            if (t == 0.0f || t == 1.0f) return t;
            constexpr float c4 = 2.0f * 3.14159265358979f / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
        // Four arcs of one parabola. Each later branch shifts t to the middle of its arc, where
        // the value dips to 0.75, 0.9375 and 0.984375 in turn; the arcs meet at 1, and the last
        // ends there.
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1.0f / d1) return n1 * t * t;
            if (t < 2.0f / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

namespace {
// The end of a tween writes its target exactly; from + (to - from) * 1 need not be `to` in floats.
float Mix(float from, float to, float e) {
    return e == 1.0f ? to : from + (to - from) * e;
}
double Mix(double from, double to, float e) {
    return e == 1.0f ? to : from + (to - from) * static_cast<double>(e);
}
Vec3 Mix(Vec3 from, Vec3 to, float e) {
    return e == 1.0f ? to : Vec3::Lerp(from, to, e);
}
Quat Mix(Quat from, Quat to, float e) {
    return e == 1.0f ? to : Quat::Slerp(from, to, e);
}

// Runs one of a tween's callbacks (or a free value's setter): what it throws ends that call only and is
// logged with the tween's target; the tween runs on.
template <class F, class... Args>
void Guarded(const Ref<SceneObject>& target, const char* what, const F& fn, Args... args) {
    try {
        fn(args...);
    } catch (...) {
        // Looked up only after the throw, as the callback may have destroyed the target; a tween
        // without an owner gives null here too.
        const SceneObject* o = target.get();
        LogUnhandled(o ? "a tween of " + Describe(*o) : std::string("a tween"), what,
                     std::current_exception());
    }
}
}  // namespace

// The list holds pointers, so the returned reference survives later additions that make the vector
// grow.
Tween& Tweens::Add(SceneObject* target, float duration) {
    auto t = std::make_unique<Tween>();
    t->id_ = next_++;
    t->duration_ = duration;
    t->bornFrame_ = *frame_;
    // hasTarget_ remembers that there was a target, so that a null target_ later means "destroyed"
    // and not "never had one".
    if (target) {
        t->target_ = Ref<SceneObject>(target);
        t->hasTarget_ = true;
    }
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

// The start value of a transform tween is read when the tween starts, after its delay.
#define BRANNOCK_VEC3_TWEEN(getter, setter)                                  \
    Tween& t = Add(&target, duration);                                       \
    auto from = std::make_shared<Vec3>();                                    \
    SceneObject* obj = &target;                                              \
    t.begin_ = [obj, from] { *from = obj->getter(); };                       \
    t.apply_ = [obj, from, to](float e) { obj->setter(Mix(*from, to, e)); }; \
    return t

Tween& Tweens::Move(SceneObject& target, Vec3 to, float duration) {
    BRANNOCK_VEC3_TWEEN(position, SetPosition);
}
Tween& Tweens::MoveLocal(SceneObject& target, Vec3 to, float duration) {
    BRANNOCK_VEC3_TWEEN(localPosition, SetLocalPosition);
}
Tween& Tweens::Scale(SceneObject& target, Vec3 to, float duration) {
    BRANNOCK_VEC3_TWEEN(localScale, SetLocalScale);
}
#undef BRANNOCK_VEC3_TWEEN

Tween& Tweens::MoveLocalY(SceneObject& target, float to, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<float>();
    SceneObject* obj = &target;
    t.begin_ = [obj, from] { *from = obj->localPosition().y; };
    t.apply_ = [obj, from, to](float e) {
        // Read afresh at each update, so that x and z changed meanwhile by other code or another
        // tween are kept.
        Vec3 p = obj->localPosition();
        p.y = Mix(*from, to, e);
        obj->SetLocalPosition(p);
    };
    return t;
}

Tween& Tweens::ScaleAxis(SceneObject& target, int axis, float to, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<float>();
    SceneObject* obj = &target;
    // Gives a reference into the vector passed in, so the same helper reads the start value and
    // writes the new one. An axis other than 0 or 1 selects z.
    auto pick = [axis](Vec3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    t.begin_ = [obj, from, pick] {
        Vec3 s = obj->localScale();
        *from = pick(s);
    };
    t.apply_ = [obj, from, to, pick](float e) {
        Vec3 s = obj->localScale();
        pick(s) = Mix(*from, to, e);
        obj->SetLocalScale(s);
    };
    return t;
}

// The goal is an orientation, not a number of turns: 370 and 10 degrees about an axis end in the
// same pose.
Tween& Tweens::Rotate(SceneObject& target, Vec3 eulerTo, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<Quat>();
    SceneObject* obj = &target;
    Quat to = Quat::Euler(eulerTo);
    t.begin_ = [obj, from] { *from = obj->rotation(); };
    t.apply_ = [obj, from, to](float e) { obj->SetRotation(Mix(*from, to, e)); };
    return t;
}

// The goal is worked out once, when the tween starts; moving the target afterwards does not re-aim
// it. Pitch and roll end at zero.
Tween& Tweens::LookAtYaw(SceneObject& target, Vec3 point, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<Quat>();
    auto to = std::make_shared<Quat>();
    SceneObject* obj = &target;
    t.begin_ = [obj, from, to, point] {
        *from = obj->rotation();
        Vec3 d = point - obj->position();
        // Yaw 0 faces +z and a point towards +x gives 90. A point straight above or below has no
        // direction, so the present yaw is kept.
        float yaw = (d.x == 0 && d.z == 0) ? from->Yaw() : std::atan2(d.x, d.z) * kRad2Deg;
        *to = Quat::Euler({0, yaw, 0});
    };
    t.apply_ = [obj, from, to](float e) { obj->SetRotation(Mix(*from, *to, e)); };
    return t;
}

Tween& Tweens::Fill(Image& image, float to, float duration) {
    Tween& t = Add(&image.object(), duration);
    // The closures hold a bare pointer to the image; part_ lets Tick end the tween when the image
    // goes but its object stays.
    t.part_ = Ref<Component>(&image);
    t.hasPart_ = true;
    auto from = std::make_shared<float>();
    Image* img = &image;
    t.begin_ = [img, from] { *from = img->fillAmount; };
    t.apply_ = [img, from, to](float e) { img->fillAmount = Mix(*from, to, e); };
    return t;
}

// There is no start step: `from` is fixed by the caller, and `set` is not called during a delay.
Tween& Tweens::Value(SceneObject* owner, float from, float to, float duration,
                     std::function<void(float)> set) {
    Tween& t = Add(owner, duration);
    t.apply_ = [from, to, set = std::move(set)](float e) { set(Mix(from, to, e)); };
    return t;
}

Tween& Tweens::Value(SceneObject* owner, double from, double to, float duration,
                     std::function<void(double)> set) {
    Tween& t = Add(owner, duration);
    t.apply_ = [from, to, set = std::move(set)](float e) { set(Mix(from, to, e)); };
    return t;
}

// Blends in double because a float cannot hold every int above 16777216. Halves round away from
// zero: 0 to 10 at progress 0.25 is 2.5, written as 3.
Tween& Tweens::ValueInt(SceneObject* owner, int from, int to, float duration, std::function<void(int)> set) {
    Tween& t = Add(owner, duration);
    t.apply_ = [from, to, set = std::move(set)](float e) {
        set(static_cast<int>(std::lround(Mix(static_cast<double>(from), static_cast<double>(to), e))));
    };
    return t;
}

void Tweens::Finish(Tween& t) {
    if (!t.started_) {
        t.started_ = true;
        // Needed even when jumping to the end: LookAtYaw computes its goal in this step.
        if (t.begin_) t.begin_();
        if (t.onStart_) Guarded(t.target_, "OnStart", t.onStart_);
    }
    if (t.apply_) Guarded(t.target_, "its value", t.apply_, 1.0f);
    // Marked before the last callbacks, so that one which cancels the same target skips this tween
    // and cannot finish it twice.
    t.done_ = true;
    finished_ = true;
    if (t.onUpdate_) Guarded(t.target_, "OnUpdate", t.onUpdate_, 1.0f);
    if (t.onComplete_) Guarded(t.target_, "OnComplete", t.onComplete_);
}

void Tweens::Sweep() {
    if (busy_ > 0 || !finished_) return;
    std::erase_if(tweens_, [](const auto& t) { return t->done_; });
    finished_ = false;
}

void Tweens::Cancel(const SceneObject& target, bool complete) {
    ++busy_;
    // Only the tweens running now: completing one may start another on the same target.
    const size_t n = tweens_.size();
    // Goes by index because a callback may add tweens and reallocate the vector, which would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.done_ || !t.hasTarget_ || t.target_.get() != &target) continue;
        t.done_ = true;
        finished_ = true;
        if (complete && (!t.hasPart_ || t.part_)) {
            t.done_ = false;
            Finish(t);
        }
    }
    --busy_;
    Sweep();
}

// Runs no callbacks, and an unknown id changes nothing. From inside a pass it only marks the
// tween, which the pass frees at its end.
void Tweens::Cancel(uint64_t id) {
    for (auto& t : tweens_)
        if (t->id_ == id) {
            t->done_ = true;
            finished_ = true;
        }
    Sweep();
}

// A tween still waiting out its delay counts as running.
bool Tweens::IsTweening(const SceneObject& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) {
        return !t->done_ && t->hasTarget_ && t->target_.get() == &target;
    });
}

void Tweens::Tick(float dt) {
    // Without an engine counter each Tick is a frame; counting before the read lets a tween made
    // before the first Tick advance in it.
    if (frame_ == &ownFrame_) ++ownFrame_;
    const int64_t frame = *frame_;
    ++busy_;
    // Tweens made during this frame, callbacks of this pass included, start advancing next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.done_ || t.bornFrame_ >= frame) continue;
        if (t.hasTarget_) {
            SceneObject* target = t.target_.get();
            if (!target || (t.hasPart_ && !t.part_)) {
                t.done_ = true;
                finished_ = true;
                continue;
            }
            // Held still, not ended: the tween is marked done in a later pass, once the reference
            // reads null.
            if (target->pendingDestroy()) continue;
        }
        t.elapsed_ += dt;
        // The tolerance absorbs float rounding: three steps of 0.1f sum to slightly less than
        // 0.3f, which would otherwise start the tween a frame late.
        if (t.elapsed_ + 1e-6 < t.delay_) continue;
        if (!t.started_) {
            t.started_ = true;
            if (t.begin_) t.begin_();
            if (t.onStart_) Guarded(t.target_, "OnStart", t.onStart_);
            if (t.done_) continue;  // the start callback cancelled it
        }
        // Time beyond the delay counts towards the run. With delay 0.5, duration 2 and 1.0
        // elapsed, run is 0.5 and linear 0.25, which OutQuad turns into 0.4375. A duration of zero
        // or less completes in the first pass that is due, without dividing by it.
        double run = t.elapsed_ - t.delay_;
        float linear =
            t.duration_ <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (run + 1e-6) / t.duration_));
        if (linear >= 1.0f) {
            if (t.apply_) Guarded(t.target_, "its value", t.apply_, 1.0f);
            t.done_ = true;
            finished_ = true;
            if (t.onUpdate_) Guarded(t.target_, "OnUpdate", t.onUpdate_, 1.0f);
            if (t.onComplete_) Guarded(t.target_, "OnComplete", t.onComplete_);
            continue;
        }
        float e = Evaluate(t.ease_, linear);
        if (t.apply_) Guarded(t.target_, "its value", t.apply_, e);
        if (t.done_) continue;  // the value's setter cancelled it
        if (t.onUpdate_) Guarded(t.target_, "OnUpdate", t.onUpdate_, e);
    }
    --busy_;
    Sweep();
}

}  // namespace engine
