#include "app/Players.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "boosters/BoosterManager.h"
#include "boosters/ButtonScript.h"
#include "boosters/FreeGemsTimer.h"
#include "boosters/InGameBooster.h"
#include "boosters/RewardButton.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "engine/Ui.h"
#include "scenes/ConsentPopupData.h"
#include "scenes/GameScenes.h"

namespace app {
namespace {

class IdlePlayer final : public Player {
  public:
    void Act(engine::Engine&) override {}
};

// Finding a widget walks the whole scene, so each is looked up once per loaded scene and then held.
class ButtonCache {
  public:
    engine::Button* Get(engine::Engine& engine, const char* name) {
        // Names are the string literals of the callers, so the pointer identifies the slot: the player asks
        // for a dozen buttons every frame.
        engine::Ref<engine::Button>& button = slots_[name];
        if (!button) {
            engine::SceneObject* o = engine.Find(name, true);
            button = engine::Ref<engine::Button>(o ? o->GetComponent<engine::Button>() : nullptr);
        }
        return button.get();
    }
    /// Visible and interactable.
    engine::Button* Ready(engine::Engine& engine, const char* name) {
        engine::Button* b = Get(engine, name);
        return b && b->interactable && b->Visible() ? b : nullptr;
    }

  private:
    std::unordered_map<const char*, engine::Ref<engine::Button>> slots_;
};

// The booster and time-warp buttons, in option order.
constexpr std::array<const char*, 8> kBoosterButtons{
    "BoosterOption0Button", "BoosterOption1Button", "BoosterOption2Button", "BoosterOption3Button",
    "BoosterOption4Button", "BoosterOption5Button", "BoosterOption6Button", "BoosterOption7Button"};
constexpr std::array<const char*, 3> kTimeWarpButtons{"TimeWarp30Button", "TimeWarp60Button",
                                                      "TimeWarp120Button"};

// The dearest option whose price `gems` cover, or -1.
int DearestAffordable(const std::vector<int>& prices, int gems, size_t buttons) {
    int best = -1;
    for (size_t i = 0; i < prices.size() && i < buttons; ++i)
        if (prices[i] <= gems && (best < 0 || prices[i] >= prices[static_cast<size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

// The longest the greedy player waits for a video it asked for to grant its reward, in game seconds.
constexpr double kVideoWaitSeconds = 10.0;
// How long it waits on the level-up panel for the 5x video to be ready before it takes the plain bonus.
constexpr double kLevelUpVideoWaitSeconds = 5.0;

// Buys the cheapest affordable upgrade whenever one is affordable, takes every level-up bonus plainly
// and moves on to the next world when it is offered. With `buyBoosters` it also spends its gems, through the
// panels as a player does: the dearest affordable speed booster whenever none runs, and while one runs the
// dearest affordable time warp, collected at once. With `watchVideos` it watches every rewarded video it is
// offered (the 5x level-up bonus in place of the plain one, the earning doubler, the timed offers, and the
// shop's gem video, for which it opens the shop) and does nothing else while one plays; with `claimGems` it
// opens the shop for the free gems whenever they are ready.
class GreedyPlayer final : public Player {
  public:
    explicit GreedyPlayer(const PlayerOptions& options) : options_(options) {}

    void Act(engine::Engine& engine) override {
        if (auto* b = buttons_.Ready(engine, "NextWorldButton")) {
            b->Press();
            return;
        }
        if (WatchingVideo(engine)) return;
        if (options_.watchVideos && LevelUpVideo(engine)) return;
        // The welcome-back panel sits on the panel stack and would refuse every other panel.
        if (auto* b = buttons_.Ready(engine, "WelcomeBackCollectButton")) {
            b->Press();
            return;
        }
        if (auto* b = buttons_.Ready(engine, "LevelUpCloseButton")) {
            b->Press();
            return;
        }
        // The level-up panel opens only over no other panel; a press then would be refused again every
        // frame and keep the player from closing the panel that is open.
        auto* b = buttons_.Ready(engine, "LevelButton");
        if (b && NoPanelOpen()) {
            b->Press();
            return;
        }
        auto* gm = Managers::GameManager::Instance.get();
        if (!gm) return;
        if (Rewards(engine)) return;
        if (options_.buyBoosters && SpendGems(engine, *gm)) return;
        struct Option {
            const char* name;
            double price;
        };
        const std::array<Option, 3> options{
            {{"EmployeeCountButton", gm->currentEmployeeCountPrice.ToDouble()},
             {"EmployeeSpeedButton", gm->currentSpeedUpgradePrice.ToDouble()},
             {"EmployeeEarningButton", gm->currentEarningUpgradePrice.ToDouble()}}};
        engine::Button* best = nullptr;
        double bestPrice = 0;
        for (auto& o : options) {
            engine::Button* b = buttons_.Ready(engine, o.name);
            if (b && (!best || o.price < bestPrice)) {
                best = b;
                bestPrice = o.price;
            }
        }
        if (best) best->Press();
    }

  private:
    static bool NoPanelOpen() {
        const GamePlayGui* gui = GamePlayGui::Instance.get();
        return !gui || gui->uiStack.empty();
    }

    // Presses a video button that is ready, then waits for its reward; false when there is none.
    bool Watch(engine::Engine& engine, engine::Button* button) {
        if (!button || !button->Press()) return false;
        videosBefore_ = Ads_Integration::RewardButton::VideosWatched(engine);
        waitUntil_ = engine.time.time + kVideoWaitSeconds;
        return true;
    }

    // On the level-up panel: the 5x video when it is ready, or a wait of a few seconds for it; false when the
    // panel is not open or the wait is over.
    bool LevelUpVideo(engine::Engine& engine) {
        engine::Button* b = buttons_.Get(engine, "LevelUpVideoButton");
        if (!b || !b->Visible()) {
            levelUpSince_ = -1;
            return false;
        }
        if (levelUpSince_ < 0 || engine.time.time < levelUpSince_) levelUpSince_ = engine.time.time;
        if (Watch(engine, buttons_.Ready(engine, "LevelUpVideoButton"))) return true;
        return engine.time.time < levelUpSince_ + kLevelUpVideoWaitSeconds;
    }

    // Whether a video asked for is still playing: its reward has not come and the wait is not over.
    bool WatchingVideo(engine::Engine& engine) {
        if (waitUntil_ < 0) return false;
        // A restarted game counts its time and its videos from zero again.
        if (engine.time.time < waitUntil_ - kVideoWaitSeconds ||
            Ads_Integration::RewardButton::VideosWatched(engine) != videosBefore_ ||
            engine.time.time >= waitUntil_) {
            waitUntil_ = -1;
            return false;
        }
        return true;
    }

    // The rewarded-video button on the button named `name`, when it has a video ready.
    Ads_Integration::RewardButton* VideoReady(engine::Engine& engine, const char* name) {
        engine::Button* b = buttons_.Get(engine, name);
        auto* video = b ? b->object().GetComponent<Ads_Integration::RewardButton>() : nullptr;
        return video && video->rvLoaded ? video : nullptr;
    }

    // One press towards a rewarded video or the free gems; false when there is nothing to press.
    bool Rewards(engine::Engine& engine) {
        if (options_.watchVideos) {
            if (Watch(engine, buttons_.Ready(engine, "PermanentEarningButton"))) return true;
            if (const InGameBooster* offers = InGameBooster::Instance.get())
                for (const TimeBonusScripts::ButtonScript* offer : offers->inLoopBonuses) {
                    auto* b = offer ? offer->object().GetComponent<engine::Button>() : nullptr;
                    if (b && b->interactable && b->Visible() && Watch(engine, b)) return true;
                }
        }
        // In the shop: the free gems, the gem video, or out again once it was opened for them.
        const bool inShop = buttons_.Ready(engine, "ShopCloseButton") != nullptr;
        if (options_.claimGems)
            if (auto* b = buttons_.Ready(engine, "FreeGemsButton")) {
                b->Press();
                return true;
            }
        if (options_.watchVideos && Watch(engine, buttons_.Ready(engine, "VideoGemsButton"))) return true;
        if (inShop && shopForRewards_) {
            shopForRewards_ = false;
            buttons_.Ready(engine, "ShopCloseButton")->Press();
            return true;
        }
        if (inShop || !NoPanelOpen()) return false;
        const bool gemsReady = options_.claimGems && FreeGemsReady(engine);
        const bool videoReady = options_.watchVideos && VideoReady(engine, "VideoGemsButton");
        if (!gemsReady && !videoReady) return false;
        if (auto* b = buttons_.Ready(engine, "StoreGemsButton")) {
            b->Press();
            shopForRewards_ = true;
            return true;
        }
        return false;
    }

    bool FreeGemsReady(engine::Engine& engine) {
        engine::Button* b = buttons_.Get(engine, "FreeGemsButton");
        const auto* timer = b ? b->object().GetComponent<FreeGemsTimer>() : nullptr;
        return timer && timer->RemainingSeconds() <= 0;
    }

    // One press towards a booster or a time warp; false when there is nothing to press.
    bool SpendGems(engine::Engine& engine, const Managers::GameManager& gm) {
        const BoosterManager* boosters = BoosterManager::Instance.get();
        if (!boosters) return false;
        for (const char* done : {"BoosterPanelCloseButton", "TimeWarpCollectButton"}) {
            if (auto* b = buttons_.Ready(engine, done)) {
                b->Press();
                return true;
            }
        }
        const bool boosting = boosters->currentBoosterSpeed > 1;
        const int booster =
            DearestAffordable(boosters->boosterGemsRequired, gm.totalDiamonds, kBoosterButtons.size());
        const int warp =
            DearestAffordable(boosters->timeWarpGemsRequired, gm.totalDiamonds, kTimeWarpButtons.size());
        // In the booster panel: buy, or close it once there is nothing to buy.
        if (buttons_.Ready(engine, "BoosterShopCloseButton")) {
            engine::Button* b = !boosting && booster >= 0
                                    ? buttons_.Ready(engine, kBoosterButtons[static_cast<size_t>(booster)])
                                    : nullptr;
            (b ? b : buttons_.Ready(engine, "BoosterShopCloseButton"))->Press();
            return true;
        }
        // In the shop: the same with the time warps.
        if (buttons_.Ready(engine, "ShopCloseButton")) {
            engine::Button* b = boosting && warp >= 0
                                    ? buttons_.Ready(engine, kTimeWarpButtons[static_cast<size_t>(warp)])
                                    : nullptr;
            (b ? b : buttons_.Ready(engine, "ShopCloseButton"))->Press();
            return true;
        }
        const char* open = !boosting && booster >= 0 ? "BoostersButton"
                           : boosting && warp >= 0   ? "StoreButton"
                                                     : nullptr;
        if (!open) return false;
        if (auto* b = buttons_.Ready(engine, open)) {
            b->Press();
            return true;
        }
        return false;
    }

    ButtonCache buttons_;
    PlayerOptions options_;
    // While a video asked for plays: the watched count before it, and the end of the wait (-1: none).
    int videosBefore_ = 0;
    double waitUntil_ = -1;
    // The shop was opened for the free gems or the gem video, and is closed again once they are taken.
    bool shopForRewards_ = false;
    // Game time at which the level-up panel was first seen open (-1: it is not open).
    double levelUpSince_ = -1;
};

// Where on a widget a tap may land: the centre first, then points across the rectangle, so that a control
// partly under a panel is still reached through its uncovered part.
constexpr std::array<std::array<float, 2>, 9> kTapPoints{{{0.5f, 0.5f},
                                                          {0.15f, 0.15f},
                                                          {0.5f, 0.15f},
                                                          {0.85f, 0.15f},
                                                          {0.15f, 0.5f},
                                                          {0.85f, 0.5f},
                                                          {0.15f, 0.85f},
                                                          {0.5f, 0.85f},
                                                          {0.85f, 0.85f}}};

// Whether a tap somewhere on `w` reaches it, by the engine's own hit test: whatever draws above it and
// takes input (an open panel's backdrop, another control) takes the tap instead.
bool TapReaches(const std::vector<engine::Widget*>& drawList, engine::Widget& w) {
    engine::Rect r = w.ScreenRect();
    for (auto& p : kTapPoints)
        if (engine::ui::HitTest(drawList, engine::Vec2{r.x + r.w * p[0], r.y + r.h * p[1]}) == &w)
            return true;
    return false;
}

// Now and then taps a random control that would take a tap: any visible, interactable button or toggle
// that a finger can reach.
class RandomPlayer final : public Player {
  public:
    explicit RandomPlayer(uint64_t seed) : rng_(seed) {}
    void Act(engine::Engine& engine) override {
        if (engine.time.time < lastSeen_) nextAt_ = 0;  // a restarted game counts from zero again
        lastSeen_ = engine.time.time;
        if (engine.time.time < nextAt_) return;
        nextAt_ = engine.time.time + 0.5 + static_cast<double>(rng_() % 2500) / 1000.0;
        const std::vector<engine::Widget*> drawList = engine::ui::DrawList(engine);
        std::vector<engine::Widget*> candidates;
        for (engine::Widget* w : drawList) {
            auto* b = dynamic_cast<engine::Button*>(w);
            auto* t = dynamic_cast<engine::Toggle*>(w);
            if (((b && b->interactable) || (t && t->interactable)) && TapReaches(drawList, *w))
                candidates.push_back(w);
        }
        if (candidates.empty()) return;
        engine::Widget* w = candidates[rng_() % candidates.size()];
        if (auto* b = dynamic_cast<engine::Button*>(w))
            b->Press();
        else if (auto* t = dynamic_cast<engine::Toggle*>(w))
            t->Press();
    }

  private:
    std::mt19937_64 rng_;
    double nextAt_ = 0;
    double lastSeen_ = 0;
};

// Accepts the consent popup as a player would, one tap a frame, then leaves the game to `next`. Only the
// consent scene is searched, so the rest of the run costs nothing.
class ConsentAccepter final : public Player {
  public:
    explicit ConsentAccepter(std::unique_ptr<Player> next) : next_(std::move(next)) {}
    void Act(engine::Engine& engine) override {
        if (engine.activeSceneName() == scenes::kConsent) {
            for (const char* name : {scenes::kConfirmSlider, scenes::kConsentSlider}) {
                engine::Slider* s = engine::ui::FindSlider(engine, name);
                if (s && s->value == 0.0f && s->Press()) return;
            }
            if (engine::ui::Press(engine, scenes::kValidateButton)) return;
        }
        next_->Act(engine);
    }

  private:
    std::unique_ptr<Player> next_;
};

}  // namespace

std::unique_ptr<Player> AcceptingConsent(std::unique_ptr<Player> next) {
    return std::make_unique<ConsentAccepter>(std::move(next));
}

bool IsKnownPolicy(const std::string& p) {
    return p == "idle" || p == "greedy" || p == "random";
}

std::unique_ptr<Player> MakePlayer(const std::string& policy, uint64_t seed, bool buyBoosters) {
    PlayerOptions options;
    options.buyBoosters = buyBoosters;
    return MakePlayer(policy, seed, options);
}

std::unique_ptr<Player> MakePlayer(const std::string& policy, uint64_t seed, const PlayerOptions& options) {
    if (policy == "greedy") return std::make_unique<GreedyPlayer>(options);
    if (policy == "random") return std::make_unique<RandomPlayer>(seed);
    if (policy == "idle") return std::make_unique<IdlePlayer>();
    return nullptr;
}

}  // namespace app
