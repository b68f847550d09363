#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Unhandled.h"

namespace engine {
namespace {
// Frame times are 32-bit floats summed into a double; a call due at exactly a frame boundary
// must not slip a frame because of the last bit.
constexpr double kTimeSlack = 1e-6;
// The scheduler whose routine is running; its awaitables read the time and frame from it.
Scheduler* g_resuming = nullptr;

// Logs the exception being handled, which escaped `what` of a task of `owner`.
void ReportUnhandled(const Ref<Component>& owner, bool hasOwner, const char* what) {
    const Component* c = owner.get();
    LogUnhandled(c          ? Describe(*c)
                 : hasOwner ? "a destroyed component"
                            : "a call without an owner",
                 what, std::current_exception());
}

// Runs a delayed call or a routine up to its next wait. What it throws ends that call (a routine for good)
// and is logged with its owner; the pass goes on.
template <class F>
void Guarded(const Ref<Component>& owner, bool hasOwner, const char* what, F&& call) {
    try {
        call();
    } catch (...) {
        ReportUnhandled(owner, hasOwner, what);
    }
}

// `owner` is a copy: the routine may add tasks, which moves the list.
void Resume(Scheduler* scheduler, std::coroutine_handle<Routine::promise_type> h, Ref<Component> owner,
            bool hasOwner) {
    Scheduler* prev = g_resuming;
    g_resuming = scheduler;
    // A routine that throws ends at its final suspend point, so it counts as done.
    Guarded(owner, hasOwner, "a routine", [h] { h.resume(); });
    g_resuming = prev;
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    h.promise().resumeAt = g_resuming->now() + seconds;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    h.promise().resumeFrame = g_resuming->frame() + 1;
}

Scheduler::~Scheduler() {
    for (auto& t : tasks_) Destroy(t);
}

TaskId Scheduler::Invoke(Component* owner, float delay, std::function<void()> fn) {
    return InvokeRepeating(owner, delay, -1.0f, std::move(fn));
}

TaskId Scheduler::InvokeRepeating(Component* owner, float delay, float interval, std::function<void()> fn) {
    Task t{next_++, Ref<Component>(owner), owner != nullptr, owner, now_ + delay, interval, std::move(fn),
           {}};
    tasks_.push_back(std::move(t));
    return tasks_.back().id;
}

TaskId Scheduler::Start(Component* owner, Routine routine) {
    auto h = routine.h_;
    routine.h_ = {};
    TaskId id = next_++;
    Resume(this, h, Ref<Component>(owner), owner != nullptr);
    if (h.done()) {
        h.destroy();
        return id;
    }
    tasks_.push_back(Task{id, Ref<Component>(owner), owner != nullptr, owner, 0, -1, {}, h});
    return id;
}

void Scheduler::Destroy(Task& t) {
    if (t.routine) {
        t.routine.destroy();
        t.routine = {};
    }
    t.fn = nullptr;
    t.cancelled = true;
}

void Scheduler::Cancel(TaskId id) {
    for (auto& t : tasks_)
        if (t.id == id && !t.cancelled) {
            // A running call or routine is only marked; the pass frees it once it has returned.
            if (ticking_)
                t.cancelled = true;
            else
                Destroy(t);
        }
    if (!ticking_) std::erase_if(tasks_, [](const Task& t) { return t.cancelled; });
}

void Scheduler::CancelOwned(const Component* owner) {
    bool any = false;
    for (auto& t : tasks_)
        if (t.hasOwner && t.ownerPtr == owner && !t.cancelled) {
            any = true;
            if (ticking_)
                t.cancelled = true;
            else
                Destroy(t);
        }
    if (any && !ticking_) std::erase_if(tasks_, [](const Task& t) { return t.cancelled; });
}

bool Scheduler::IsPending(TaskId id) const {
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [&](const Task& t) { return t.id == id && !t.cancelled; });
}

size_t Scheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.cancelled; }));
}

bool Scheduler::Ready(const Task& t) const {
    if (!t.routine) return now_ + kTimeSlack >= t.due;
    auto& p = t.routine.promise();
    if (p.resumeFrame > 0) return frame() >= p.resumeFrame;
    if (p.until) return p.until();
    return now_ + kTimeSlack >= p.resumeAt;
}

void Scheduler::Tick() {
    if (frame_ == &ownFrame_) ++ownFrame_;
    ticking_ = true;
    // Tasks added while ticking wait for the next frame.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        if (tasks_[i].cancelled) continue;
        // Before Ready: a wait condition may look at its owner.
        if (tasks_[i].hasOwner) {
            const Component* owner = tasks_[i].owner.get();
            if (!owner || !owner->isActiveAndEnabled()) {
                tasks_[i].cancelled = true;
                continue;
            }
        }
        bool ready = false;
        try {
            ready = Ready(tasks_[i]);
        } catch (...) {
            // A routine whose wait condition throws can never go on.
            ReportUnhandled(tasks_[i].owner, tasks_[i].hasOwner, "a routine's wait condition");
            tasks_[i].cancelled = true;
            continue;
        }
        if (!ready) continue;
        if (tasks_[i].routine) {
            auto h = tasks_[i].routine;
            auto& p = h.promise();
            p.resumeFrame = 0;
            p.until = nullptr;
            Resume(this, h, tasks_[i].owner, tasks_[i].hasOwner);
            if (h.done()) tasks_[i].cancelled = true;
        } else if (tasks_[i].interval < 0) {
            auto fn = std::move(tasks_[i].fn);
            tasks_[i].cancelled = true;
            // Copied: the call may add tasks, which moves the list.
            const Ref<Component> owner = tasks_[i].owner;
            Guarded(owner, tasks_[i].hasOwner, "a delayed call", fn);
        } else {
            tasks_[i].due += std::max(tasks_[i].interval, 1e-6);
            auto fn = tasks_[i].fn;  // the call may cancel itself
            const Ref<Component> owner = tasks_[i].owner;
            Guarded(owner, tasks_[i].hasOwner, "a repeating call", fn);
        }
    }
    ticking_ = false;
    for (auto& t : tasks_)
        if (t.cancelled) Destroy(t);
    std::erase_if(tasks_, [](const Task& t) { return t.cancelled; });
}

}  // namespace engine
