// The scene's reward effects: pools of coin fly-ins, gem fly-ins and coin bursts that the economy, the
// level-up panel and the time warp play when money or gems are granted.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"

/// Shows reward effects from three pools, each used in turn. Reached through Instance, which may be unset.
class ParticleManager : public engine::Component {
  public:
    /// The registered manager; the latest one created wins.
    static engine::Ref<ParticleManager> Instance;

    /// Coin fly-in groups, each carrying a UI::CoinMovement.
    std::vector<engine::SceneObject*> moveAbleCoins;
    /// Gem fly-in groups, likewise.
    std::vector<engine::SceneObject*> moveAbleGems;
    /// Coin bursts.
    std::vector<engine::SceneObject*> coinsParticles;
    /// The next entry of moveAbleCoins to use.
    int32_t coinsIndex = 0;
    /// The next entry of moveAbleGems to use.
    int32_t gemsIndex = 0;

    /// Shows the next coin fly-in (one still playing is left to play on). Does nothing on an empty pool.
    void ShowMoveAbleCoins();
    /// Shows the next gem fly-in, as ShowMoveAbleCoins does; the economy calls it when gems are gained.
    void ShowMoveAbleGems();
    /// Shows the first `length` coin bursts (all of them when it exceeds the pool, none when it is 0 or
    /// less), then one coin fly-in.
    void ShowCoinsParticle(int32_t length);

  protected:
    void OnCreate() override;
};
