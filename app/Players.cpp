#include "app/Players.h"

#include <array>
#include <vector>

#include "boosters/BoosterManager.h"
#include "economy/GameManager.h"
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
        for (auto& slot : slots_)
            if (slot.name == name) return Resolve(engine, slot);
        slots_.push_back({name, {}});
        return Resolve(engine, slots_.back());
    }
    /// Visible and interactable.
    engine::Button* Ready(engine::Engine& engine, const char* name) {
        engine::Button* b = Get(engine, name);
        return b && b->interactable && b->Visible() ? b : nullptr;
    }

  private:
    // Names are the string literals of the callers, so the pointer identifies the slot.
    struct Slot {
        const char* name;
        engine::Ref<engine::Button> button;
    };
    static engine::Button* Resolve(engine::Engine& engine, Slot& slot) {
        if (!slot.button) {
            engine::SceneObject* o = engine.Find(slot.name, true);
            slot.button = engine::Ref<engine::Button>(o ? o->GetComponent<engine::Button>() : nullptr);
        }
        return slot.button.get();
    }
    std::vector<Slot> slots_;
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

// Buys the cheapest affordable upgrade whenever one is affordable, takes every level-up bonus plainly
// and moves on to the next world when it is offered. With `buyBoosters` it also spends its gems, through the
// panels as a player does: the dearest affordable speed booster whenever none runs, and while one runs the
// dearest affordable time warp, collected at once.
class GreedyPlayer final : public Player {
  public:
    explicit GreedyPlayer(bool buyBoosters) : buyBoosters_(buyBoosters) {}

    void Act(engine::Engine& engine) override {
        if (auto* b = buttons_.Ready(engine, "NextWorldButton")) {
            b->Press();
            return;
        }
        if (auto* b = buttons_.Ready(engine, "LevelUpCloseButton")) {
            b->Press();
            return;
        }
        if (auto* b = buttons_.Ready(engine, "LevelButton")) {
            b->Press();
            return;
        }
        auto* gm = Managers::GameManager::Instance.get();
        if (!gm) return;
        if (buyBoosters_ && SpendGems(engine, *gm)) return;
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
    bool buyBoosters_;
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
    if (policy == "greedy") return std::make_unique<GreedyPlayer>(buyBoosters);
    if (policy == "random") return std::make_unique<RandomPlayer>(seed);
    if (policy == "idle") return std::make_unique<IdlePlayer>();
    return nullptr;
}

}  // namespace app
