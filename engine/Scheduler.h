// The one mechanism for delays: delayed calls, repeating calls and timed routines (C++ coroutines).
//
//   engine::Routine GameManager::CountUp(int gems) {
//       co_await engine::WaitSeconds{0.75f};
//       ...
//   }
//   engine().scheduler.Start(this, CountUp(30));
//
// Everything owned by a component stops when that component is disabled or destroyed. A call or routine that
// throws ends there (a routine for good) with one error line naming its owner; the pass goes on.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Component;
class Scheduler;

/// Identifies a scheduled call or a routine; 0 is never used.
using TaskId = uint64_t;

/// The return type of a timed routine. Move-only; hand it to Scheduler::Start.
class Routine {
  public:
    struct promise_type {
        double resumeAt = 0;      // game time
        int64_t resumeFrame = 0;  // > 0: waiting for this frame
        std::function<bool()> until;
        Scheduler* scheduler = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

  private:
    friend class Scheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

/// co_await WaitSeconds{s}: resumes once `s` seconds of game time have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

/// co_await NextFrame{}: resumes in the scheduler pass of the frame after the one it was awaited in.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

/// co_await WaitUntil{pred}: resumes in the first scheduler pass in which pred() is true.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        h.promise().until = std::move(pred);
    }
    void await_resume() const noexcept {}
};

/// Runs delayed calls, repeating calls and routines against game time.
class Scheduler {
  public:
    /// A scheduler on its own: each Tick is a frame.
    explicit Scheduler(const double& gameTime) : now_(gameTime), frame_(&ownFrame_) {}
    /// A scheduler in the engine's frame: a one-frame wait awaited during frame N resumes in frame N + 1,
    /// wherever in frame N it was awaited.
    Scheduler(const double& gameTime, const int64_t& frameCount) : now_(gameTime), frame_(&frameCount) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Calls `fn` once, in the first scheduler pass at least `delay` seconds of game time from now.
    /// `owner` may be null (then nothing cancels it but Cancel); an owner that is switched off, hidden or
    /// destroyed takes the call with it.
    TaskId Invoke(Component* owner, float delay, std::function<void()> fn);
    /// Calls `fn` after `delay` seconds and then every `interval` seconds.
    TaskId InvokeRepeating(Component* owner, float delay, float interval, std::function<void()> fn);
    /// Starts a routine; it runs now up to its first wait.
    TaskId Start(Component* owner, Routine routine);
    /// Stops one call or routine; unknown or finished ids are ignored.
    void Cancel(TaskId id);
    /// Stops everything `owner` owns.
    void CancelOwned(const Component* owner);
    /// True while the call or routine is still pending.
    bool IsPending(TaskId id) const;
    /// Pending calls and routines.
    size_t Count() const;
    /// Runs whatever is due at the current game time. Called once per frame by the engine.
    void Tick();
    /// The game time routines measure waits against.
    double now() const { return now_; }
    /// The frame one-frame waits count from.
    int64_t frame() const { return *frame_; }

  private:
    struct Task {
        TaskId id;
        Ref<Component> owner;
        bool hasOwner;
        const Component* ownerPtr;
        double due;
        double interval;  // < 0: once
        std::function<void()> fn;
        std::coroutine_handle<Routine::promise_type> routine;
        bool cancelled = false;
    };
    bool Ready(const Task& t) const;
    void Destroy(Task& t);

    const double& now_;
    const int64_t* frame_;
    int64_t ownFrame_ = 0;
    TaskId next_ = 1;
    std::vector<Task> tasks_;
    bool ticking_ = false;
};

}  // namespace engine
