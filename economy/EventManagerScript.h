// The money-updated event: raised whenever the money total changes, so the displays can follow it.
#pragma once
#include <functional>
#include <vector>

#include "engine/Engine.h"

/// A money-updated callback: no arguments, no result.
using MoneyUpdate = std::function<void()>;

/// Holds the game's money-updated event; the component itself has no behaviour.
class EventManagerScript : public engine::Component {
  public:
    /// A list of callbacks, each remembered with the object that subscribed it.
    class MoneyUpdateEvent {
      public:
        /// Subscribes `callback` on behalf of `subscriber`; the same subscriber may subscribe more than once.
        void Add(const void* subscriber, MoneyUpdate callback);
        /// Removes the latest subscription of `subscriber`; does nothing when it has none.
        void Remove(const void* subscriber);
        /// Whether anybody listens.
        bool HasSubscribers() const { return !subscriptions_.empty(); }
        /// Subscriptions currently held.
        size_t Count() const { return subscriptions_.size(); }
        /// Drops every subscription.
        void Clear() { subscriptions_.clear(); }
        /// Calls each subscriber once, in subscription order; changes made by a callback take effect next
        /// time.
        void Invoke() const;

      private:
        struct Subscription {
            const void* subscriber;
            MoneyUpdate callback;
        };
        std::vector<Subscription> subscriptions_;
    };

    /// Raised by every change of the money total.
    static MoneyUpdateEvent OnMoneyUpdated;

    /// Calls every subscriber once; with none, does nothing.
    static void MoneyUpdateCalled();
};
