// Handles that know when their object is gone.
#pragma once
#include <memory>

namespace engine {

/// A liveness token; objects reset theirs when destroyed, which expires every Ref to them.
using LifeToken = std::shared_ptr<const char>;

/// A non-owning handle to a scene object or component. get() is null once the target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Takes a handle to `p` (may be null); T must expose life().
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->life();
    }
    template <class U>
    Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

    /// The target, or null when it was never set or has been destroyed.
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when the handle was set to an object that is gone now.
    bool destroyed() const { return ptr_ && life_.expired(); }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

  private:
    template <class U>
    friend class Ref;
    std::weak_ptr<const char> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
