#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Ui.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::OutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            constexpr float c4 = 2.0f * 3.14159265358979f / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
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

Tween& Tweens::Add(SceneObject* target, float duration) {
    auto t = std::make_unique<Tween>();
    t->id_ = next_++;
    t->duration_ = duration;
    if (target) {
        t->target_ = Ref<SceneObject>(target);
        t->targetPtr_ = target;
        t->hasTarget_ = true;
    }
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

// The start value of a transform tween is read when the tween starts, after its delay.
#define BRANNOCK_VEC3_TWEEN(getter, setter)                                                  \
    Tween& t = Add(&target, duration);                                                       \
    auto from = std::make_shared<Vec3>();                                                    \
    SceneObject* obj = &target;                                                              \
    t.begin_ = [obj, from] { *from = obj->getter(); };                                       \
    t.apply_ = [obj, from, to](float e) { obj->setter(Vec3::Lerp(*from, to, e)); };          \
    return t

Tween& Tweens::Move(SceneObject& target, Vec3 to, float duration) { BRANNOCK_VEC3_TWEEN(position, SetPosition); }
Tween& Tweens::MoveLocal(SceneObject& target, Vec3 to, float duration) {
    BRANNOCK_VEC3_TWEEN(localPosition, SetLocalPosition);
}
Tween& Tweens::Scale(SceneObject& target, Vec3 to, float duration) { BRANNOCK_VEC3_TWEEN(localScale, SetLocalScale); }
#undef BRANNOCK_VEC3_TWEEN

Tween& Tweens::MoveLocalY(SceneObject& target, float to, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<float>();
    SceneObject* obj = &target;
    t.begin_ = [obj, from] { *from = obj->localPosition().y; };
    t.apply_ = [obj, from, to](float e) {
        Vec3 p = obj->localPosition();
        p.y = *from + (to - *from) * e;
        obj->SetLocalPosition(p);
    };
    return t;
}

Tween& Tweens::ScaleAxis(SceneObject& target, int axis, float to, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<float>();
    SceneObject* obj = &target;
    auto pick = [axis](Vec3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    t.begin_ = [obj, from, pick] {
        Vec3 s = obj->localScale();
        *from = pick(s);
    };
    t.apply_ = [obj, from, to, pick](float e) {
        Vec3 s = obj->localScale();
        pick(s) = *from + (to - *from) * e;
        obj->SetLocalScale(s);
    };
    return t;
}

Tween& Tweens::Rotate(SceneObject& target, Vec3 eulerTo, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<Quat>();
    SceneObject* obj = &target;
    Quat to = Quat::Euler(eulerTo);
    t.begin_ = [obj, from] { *from = obj->rotation(); };
    t.apply_ = [obj, from, to](float e) { obj->SetRotation(Quat::Slerp(*from, to, e)); };
    return t;
}

Tween& Tweens::LookAtYaw(SceneObject& target, Vec3 point, float duration) {
    Tween& t = Add(&target, duration);
    auto from = std::make_shared<Quat>();
    auto to = std::make_shared<Quat>();
    SceneObject* obj = &target;
    t.begin_ = [obj, from, to, point] {
        *from = obj->rotation();
        Vec3 d = point - obj->position();
        float yaw = (d.x == 0 && d.z == 0) ? from->Yaw() : std::atan2(d.x, d.z) * kRad2Deg;
        *to = Quat::Euler({0, yaw, 0});
    };
    t.apply_ = [obj, from, to](float e) { obj->SetRotation(Quat::Slerp(*from, *to, e)); };
    return t;
}

Tween& Tweens::Fill(Image& image, float to, float duration) {
    Tween& t = Add(&image.object(), duration);
    auto from = std::make_shared<float>();
    Image* img = &image;
    t.begin_ = [img, from] { *from = img->fillAmount; };
    t.apply_ = [img, from, to](float e) { img->fillAmount = *from + (to - *from) * e; };
    return t;
}

Tween& Tweens::Value(SceneObject* owner, float from, float to, float duration, std::function<void(float)> set) {
    Tween& t = Add(owner, duration);
    t.apply_ = [from, to, set = std::move(set)](float e) { set(from + (to - from) * e); };
    return t;
}

Tween& Tweens::Value(SceneObject* owner, double from, double to, float duration, std::function<void(double)> set) {
    Tween& t = Add(owner, duration);
    t.apply_ = [from, to, set = std::move(set)](float e) { set(from + (to - from) * static_cast<double>(e)); };
    return t;
}

Tween& Tweens::ValueInt(SceneObject* owner, int from, int to, float duration, std::function<void(int)> set) {
    Tween& t = Add(owner, duration);
    t.apply_ = [from, to, set = std::move(set)](float e) {
        set(static_cast<int>(std::lround(from + static_cast<double>(to - from) * e)));
    };
    return t;
}

void Tweens::Finish(Tween& t) {
    if (!t.started_) {
        t.started_ = true;
        if (t.begin_) t.begin_();
        if (t.onStart_) t.onStart_();
    }
    if (t.apply_) t.apply_(1.0f);
    t.done_ = true;
    if (t.onUpdate_) t.onUpdate_(1.0f);
    if (t.onComplete_) t.onComplete_();
}

void Tweens::Cancel(const SceneObject& target, bool complete) {
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        if (t.done_ || !t.hasTarget_ || t.targetPtr_ != &target) continue;
        if (complete && t.target_) Finish(t);
        t.done_ = true;
    }
    if (!ticking_) std::erase_if(tweens_, [](const auto& t) { return t->done_; });
}

void Tweens::Cancel(uint64_t id) {
    for (auto& t : tweens_)
        if (t->id_ == id) t->done_ = true;
    if (!ticking_) std::erase_if(tweens_, [](const auto& t) { return t->done_; });
}

bool Tweens::IsTweening(const SceneObject& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->done_ && t->hasTarget_ && t->targetPtr_ == &target; });
}

void Tweens::Tick(float dt) {
    ticking_ = true;
    // Tweens created by callbacks in this pass start advancing next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.done_) continue;
        if (t.hasTarget_ && !t.target_) {
            t.done_ = true;
            continue;
        }
        t.elapsed_ += dt;
        if (t.elapsed_ + 1e-6 < t.delay_) continue;
        if (!t.started_) {
            t.started_ = true;
            if (t.begin_) t.begin_();
            if (t.onStart_) t.onStart_();
            if (t.done_) continue;  // the start callback cancelled it
        }
        double run = t.elapsed_ - t.delay_;
        float linear = t.duration_ <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (run + 1e-6) / t.duration_));
        if (linear >= 1.0f) {
            if (t.apply_) t.apply_(1.0f);
            t.done_ = true;
            if (t.onUpdate_) t.onUpdate_(1.0f);
            if (t.onComplete_) t.onComplete_();
            continue;
        }
        float e = Evaluate(t.ease_, linear);
        if (t.apply_) t.apply_(e);
        if (t.onUpdate_) t.onUpdate_(e);
    }
    ticking_ = false;
    std::erase_if(tweens_, [](const auto& t) { return t->done_; });
}

}  // namespace engine
