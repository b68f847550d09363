/*
 * Keeps callbacks in one static list and runs a copy of it on each raise; subscriber pointers are
 * only compared, never dereferenced.
 */
#include "economy/EventManagerScript.h"

#include <algorithm>

EventManagerScript::MoneyUpdateEvent EventManagerScript::OnMoneyUpdated;

void EventManagerScript::MoneyUpdateEvent::Add(const void* subscriber, MoneyUpdate callback) {
    subscriptions_.push_back({subscriber, std::move(callback)});
}

void EventManagerScript::MoneyUpdateEvent::Remove(const void* subscriber) {
    auto it = std::find_if(subscriptions_.rbegin(), subscriptions_.rend(),
                           [subscriber](const Subscription& s) { return s.subscriber == subscriber; });
    // A reverse iterator's base() lies one element further on, hence the step: with A, B, A,
    // removing A erases index 2.
    if (it != subscriptions_.rend()) subscriptions_.erase(std::next(it).base());
}

void EventManagerScript::MoneyUpdateEvent::Invoke() const {
    // A callback may subscribe or unsubscribe; the list as it stood when the event was raised is served.
    const auto snapshot = subscriptions_;
    // A callback removed earlier in this pass still runs, so whatever it captured must still be
    // valid.
    for (const auto& s : snapshot)
        if (s.callback) s.callback();
}

void EventManagerScript::MoneyUpdateCalled() {
    if (OnMoneyUpdated.HasSubscribers()) OnMoneyUpdated.Invoke();
}
