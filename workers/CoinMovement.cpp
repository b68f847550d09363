#include "workers/CoinMovement.h"

#include "workers/CoinsMove.h"

namespace UI {

void CoinMovement::OnCreate() {
    engine::SceneObject* to = destinationName.empty() ? nullptr : engine().Find(destinationName, true);
    if (!destinationName.empty() && !to)
        engine().log().Error("fly-in " + object().name() + ": no object named " + destinationName +
                             " to fly to");
    for (CoinsMove* coin : coins) {
        if (!coin) continue;
        coin->moveSpeed = startSpeed;
        startSpeed += addSpeed;
        if (!coin->destination) coin->destination = to;
    }
}

void CoinMovement::OnEnable() {
    // Icons still shown from the last show start over as the group appears; hidden ones are shown.
    for (CoinsMove* coin : coins)
        if (coin) coin->object().SetActive(true);
    engine().scheduler.Invoke(this, static_cast<float>(disableTime), [this] { object().SetActive(false); });
}

}  // namespace UI
