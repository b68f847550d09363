// The one mechanism for animation: tweens of transforms, image fills and free values, driven by game time.
//
//   engine().tweens.MoveLocalY(tool, -0.55f, 1.875f).OnComplete([this] { FinishBlock(); });
//
// A tween whose target object is destroyed ends without touching it and without callbacks; from the
// moment Destroy is called on the target (or a parent) the tween no longer advances. A callback that throws
// ends that call only, with one error line naming the target; the tween runs on.
//
// Time: a tween made during frame N first advances in frame N + 1, as a delayed call made then first
// becomes due in a later pass; so a tween and a delayed call of the same length made together end in
// the same frame, wherever in the frame they were made.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class SceneObject;
class Image;

/// Easing curves; OutQuad is the default.
enum class Ease { Linear, OutQuad, OutElastic, OutBounce };

/// Eased progress for linear progress t in 0..1.
float Evaluate(Ease ease, float t);

/// One running tween. References stay valid until the tween ends.
class Tween {
  public:
    /// Waits `seconds` of game time before starting (the start value is taken then).
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    Tween& SetEase(Ease e) {
        ease_ = e;
        return *this;
    }
    /// Called once when the delay is over, before the first update.
    Tween& OnStart(std::function<void()> fn) {
        onStart_ = std::move(fn);
        return *this;
    }
    /// Called after every update with the eased progress 0..1.
    Tween& OnUpdate(std::function<void(float)> fn) {
        onUpdate_ = std::move(fn);
        return *this;
    }
    /// Called once after the final value was applied.
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    uint64_t id() const { return id_; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    Ease ease() const { return ease_; }

  private:
    friend class Tweens;
    uint64_t id_ = 0;
    Ref<SceneObject> target_;
    bool hasTarget_ = false;
    // The component written to (an image's fill); it may go while its object stays.
    Ref<Component> part_;
    bool hasPart_ = false;
    int64_t bornFrame_ = 0;
    float duration_ = 0;
    float delay_ = 0;
    double elapsed_ = 0;
    Ease ease_ = Ease::OutQuad;
    bool started_ = false;
    bool done_ = false;
    std::function<void()> begin_;       // captures the start value
    std::function<void(float)> apply_;  // writes the value for eased progress
    std::function<void()> onStart_;
    std::function<void(float)> onUpdate_;
    std::function<void()> onComplete_;
};

/// Runs every tween of the game.
class Tweens {
  public:
    /// Tweens on their own: each Tick is a frame.
    Tweens() : frame_(&ownFrame_) {}
    /// Tweens in the engine's frame, which counts the frames.
    explicit Tweens(const int64_t& frameCount) : frame_(&frameCount) {}
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    /// World position.
    Tween& Move(SceneObject& target, Vec3 to, float duration);
    /// Local position.
    Tween& MoveLocal(SceneObject& target, Vec3 to, float duration);
    /// Local height (y) only.
    Tween& MoveLocalY(SceneObject& target, float to, float duration);
    /// Local scale, all axes.
    Tween& Scale(SceneObject& target, Vec3 to, float duration);
    /// Local scale, one axis (0 = x, 1 = y, 2 = z).
    Tween& ScaleAxis(SceneObject& target, int axis, float to, float duration);
    /// World rotation to Euler angles in degrees.
    Tween& Rotate(SceneObject& target, Vec3 eulerTo, float duration);
    /// Turns about the vertical axis until facing `point`.
    Tween& LookAtYaw(SceneObject& target, Vec3 point, float duration);
    /// An image's fill amount.
    Tween& Fill(Image& image, float to, float duration);
    /// A free float; `owner` (may be null) ends the tween when destroyed.
    Tween& Value(SceneObject* owner, float from, float to, float duration, std::function<void(float)> set);
    /// A free double.
    Tween& Value(SceneObject* owner, double from, double to, float duration, std::function<void(double)> set);
    /// A free int; each update writes the value rounded to the nearest whole number.
    Tween& ValueInt(SceneObject* owner, int from, int to, float duration, std::function<void(int)> set);

    /// Stops every tween of `target`; with `complete` their final values are applied and callbacks run.
    /// Tweens those callbacks start run on.
    void Cancel(const SceneObject& target, bool complete = false);
    /// Stops one tween by id.
    void Cancel(uint64_t id);
    /// True while `target` has a running tween.
    bool IsTweening(const SceneObject& target) const;
    /// Running tweens.
    size_t Count() const { return tweens_.size(); }
    /// Advances every tween by `dt` seconds. Called once per frame by the engine.
    void Tick(float dt);

  private:
    Tween& Add(SceneObject* target, float duration);
    void Finish(Tween& t);
    // Frees finished tweens unless a pass or a callback is still using the list.
    void Sweep();
    std::vector<std::unique_ptr<Tween>> tweens_;
    const int64_t* frame_;
    int64_t ownFrame_ = 0;
    uint64_t next_ = 1;
    int busy_ = 0;
    bool finished_ = false;  // some tween is done but not freed yet
};

}  // namespace engine
