/*
 * Checks the money event's call order, its removal by subscriber address and changes made during a
 * call; the subscriber list is static, so the fixture empties it to keep callbacks from leaking
 * into the next test.
 */
#include <gtest/gtest.h>

#include <string>

#include "economy/EventManagerScript.h"

namespace {

class MoneyEventTest : public ::testing::Test {
  protected:
    void TearDown() override { EventManagerScript::OnMoneyUpdated.Clear(); }
    std::string calls;
};

TEST_F(MoneyEventTest, CallsSubscribersInOrderAndRemovesTheLatestOfASubscriber) {
    EventManagerScript::MoneyUpdateCalled();  // nobody listens: nothing happens
    int a = 0, b = 0;
    EventManagerScript::OnMoneyUpdated.Add(&a, [this] { calls += "a1"; });
    EventManagerScript::OnMoneyUpdated.Add(&b, [this] { calls += "b"; });
    EventManagerScript::OnMoneyUpdated.Add(&a, [this] { calls += "a2"; });
    EventManagerScript::MoneyUpdateCalled();
    EXPECT_EQ(calls, "a1ba2");

    calls.clear();
    // One Remove takes off one entry for that address, the newest: "a2" goes and "a1" stays
    // subscribed.
    EventManagerScript::OnMoneyUpdated.Remove(&a);
    EventManagerScript::MoneyUpdateCalled();
    EXPECT_EQ(calls, "a1b");

    calls.clear();
    EventManagerScript::OnMoneyUpdated.Remove(&a);
    EventManagerScript::OnMoneyUpdated.Remove(&a);  // none left: ignored
    EventManagerScript::OnMoneyUpdated.Remove(&b);
    EventManagerScript::MoneyUpdateCalled();
    EXPECT_EQ(calls, "");
    EXPECT_FALSE(EventManagerScript::OnMoneyUpdated.HasSubscribers());
}

TEST_F(MoneyEventTest, ACallbackThatUnsubscribesDoesNotDisturbTheCurrentRound) {
    int a = 0, b = 0;
    EventManagerScript::OnMoneyUpdated.Add(&a, [this, &a] {
        calls += "a";
        EventManagerScript::OnMoneyUpdated.Remove(&a);
    });
    EventManagerScript::OnMoneyUpdated.Add(&b, [this] { calls += "b"; });
    // The first round gives "ab" although a removes itself during its own call; the second adds
    // only "b".
    EventManagerScript::MoneyUpdateCalled();
    EventManagerScript::MoneyUpdateCalled();
    EXPECT_EQ(calls, "abb");
}

}  // namespace
