// The main screen of the gameplay scene: the widget tree comes from scenes/content/ui_gameplay.json, checked
// by ParseUiLayout; this builder creates it, attaches the panels' logic by object name and wires the buttons.
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boosters/BasePanel.h"
#include "boosters/BoosterManager.h"
#include "boosters/ButtonScript.h"
#include "boosters/FreeGemsTimer.h"
#include "boosters/InGameBooster.h"
#include "boosters/InterfaceSize.h"
#include "boosters/NotEnoughPanel.h"
#include "boosters/OfflineEarnings.h"
#include "boosters/PermanentEarningBonus.h"
#include "boosters/PermanentEarningTimer.h"
#include "boosters/RenderDetail.h"
#include "boosters/RewardButton.h"
#include "boosters/RewardPanel.h"
#include "boosters/RvListManager.h"
#include "boosters/SettingPanel.h"
#include "boosters/ShopPanel.h"
#include "boosters/WelcomeBackPanel.h"
#include "economy/GamePlayGui.h"
#include "economy/HudScript.h"
#include "economy/LevelUpPanel.h"
#include "economy/UpgradeGlow.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "scenes/BoosterOptionsData.h"
#include "scenes/Content.h"
#include "scenes/ContentCache.h"
#include "scenes/GameScenes.h"
#include "scenes/RewardsData.h"
#include "scenes/UiLayoutData.h"
#include "services/SoundManager.h"
#include "workers/FirstBlockHint.h"
#include "workers/PaidAmount.h"

namespace scenes {

namespace {

constexpr const char* kLayoutFile = "ui_gameplay.json";
constexpr const char* kBoosterOptionsFile = "booster_options.json";
constexpr const char* kRewardsFile = "rewards.json";

// The options' limits are the manager's: what content may sell, a save may hold.
static_assert(kMinBoosterMultiplier == BoosterManager::kMinBoosterFactor);
static_assert(kMaxBoosterMultiplier == BoosterManager::kMaxBoosterFactor);
static_assert(static_cast<int>(kMaxBoosterOptions) <= BoosterManager::kMaxActiveBoosters);
// Content counts minutes and the timer counts seconds, hence the factor: 30 minutes are checked as
// 1800 seconds.
static_assert(kMaxBoosterMinutes * 60 <= SpeedBoosterTimer::kMaxDurationSeconds);
// BuildGamePlayUi fills one label per kPaidAmountLabels, so the two counts have to move together.
static_assert(kPaidAmountLabels == PaidAmount::kMaxLabels);
// These indices go to both OpenShop and ScrollToPosition, so the header's store buttons and the
// shop's tabs must agree on them.
constexpr int kCoinSection = 0;
constexpr int kGemSection = 1;

engine::Color C(const Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

engine::Vec2 V(const UiVec2& v) {
    return {v.x, v.y};
}

// There is no default case, so a compiler can warn when UiAlign gains a value. Center leaves the
// switch and shares the final return.
engine::TextAlign ToAlign(UiAlign a) {
    switch (a) {
        case UiAlign::Left:
            return engine::TextAlign::Left;
        case UiAlign::Right:
            return engine::TextAlign::Right;
        case UiAlign::Center:
            break;
    }
    return engine::TextAlign::Center;
}

// What the layout's checks need to know of the scene so far, gathered in one walk with a stack of its own: a
// digest of the names in walk order, which stands for them in the content cache (the island's thousands of
// names are gathered into a set only when a file is parsed), and whether there is a main camera.
struct SceneSoFar {
    // Depends on the order of the walk as well as on the names: the same names in another order
    // only cost a fresh parse.
    uint64_t names = 0;
    bool hasMainCamera = false;
};

// Depth first, with the last root and the last child taken first, because the stack is popped from
// its back. Roots A (children a1, a2) and B are visited as B, A, a2, a1. The order is fixed for a
// given tree, which the chained digest in Survey relies on. The visitor must not remove objects,
// since the stack holds plain pointers to those still to come.
template <class Visit>
void Walk(const engine::Scene& scene, Visit&& visit) {
    std::vector<const engine::SceneObject*> stack;
    for (size_t i = 0; i < scene.rootCount(); ++i) stack.push_back(&scene.root(i));
    while (!stack.empty()) {
        const engine::SceneObject* o = stack.back();
        stack.pop_back();
        visit(*o);
        for (size_t i = 0; i < o->childCount(); ++i) stack.push_back(&o->child(i));
    }
}

SceneSoFar Survey(const engine::Scene& scene) {
    SceneSoFar out;
    // Starts from the digest of an empty text, so a scene without objects has a defined value too.
    out.names = TextDigest({});
    Walk(scene, [&](const engine::SceneObject& o) {
        // Each name's digest seeds the next one. TextDigest also mixes in the length, so the names
        // "ab", "c" don't run together into the same input as "a", "bc".
        out.names = TextDigest(o.name(), out.names);
        out.hasMainCamera = out.hasMainCamera || o.tag == "MainCamera";
    });
    return out;
}

// Repeated names collapse into one entry. The transparent comparison lets a check look up a
// string_view without building a string. ParsedContent calls this through a lambda, and only when
// the cache has no matching form.
std::set<std::string, std::less<>> Names(const engine::Scene& scene) {
    std::set<std::string, std::less<>> names;
    Walk(scene, [&](const engine::SceneObject& o) { names.insert(o.name()); });
    return names;
}

/// A camera over the island for scenes whose island brings none.
void EnsureMainCamera(engine::Scene& scene) {
    // An island that brings a camera tagged "MainCamera" keeps it; the tag decides, not the
    // object's name.
    if (Survey(scene).hasMainCamera) return;
    engine::SceneObject& cam = scene.Create("Main Camera");
    cam.tag = "MainCamera";
    cam.SetLocalPosition({0, 28, -30});
    // From 28 up and 30 back, the angle down to the origin is atan(28/30), about 43 degrees, so a
    // pitch of 42 aims close to it.
    cam.SetLocalEulerAngles({42, 0, 0});
    cam.AddComponent<engine::Camera>();
}

/// The checked layout, created in a scene, with every object by name.
class Layout {
  public:
    // Widgets must be listed with parents before children: a parent is an index into the widgets
    // created so far. Canvas and widgets share one name map, so a repeated name would leave just
    // the last object reachable through Object.
    Layout(engine::Scene& scene, const UiLayoutData& layout) {
        root_ = &scene.Create(layout.canvasName);
        root_->AddComponent<engine::Canvas>().sortOrder = layout.sortOrder;
        objects_[layout.canvasName] = root_;
        std::vector<engine::SceneObject*> created;
        created.reserve(layout.widgets.size());
        for (const UiWidgetData& d : layout.widgets) {
            // A negative index hangs the widget directly on the canvas. A widget with parent 2
            // goes under created[2], which exists only if the widget itself comes fourth or later.
            engine::SceneObject* parent = d.parent < 0 ? root_ : created[static_cast<size_t>(d.parent)];
            created.push_back(&Create(scene, d, *parent));
            objects_[d.name] = created.back();
        }
    }

    engine::SceneObject& root() const { return *root_; }

    /// The object named `name`; the layout's checks make sure the game's names are there.
    engine::SceneObject& Object(std::string_view name) const {
        // The map's transparent comparison takes the string_view as it is, without a temporary
        // string.
        auto it = objects_.find(name);
        if (it == objects_.end())
            throw std::logic_error("layout has no object \"" + std::string(name) + "\"");
        return *it->second;
    }

    /// The widget of kind T on the object named `name`.
    template <class T>
    T& Get(std::string_view name) const {
        // A name that exists but carries no T throws here, so a mismatch between layout and code
        // stops the build of the scene rather than surfacing at a later click.
        T* w = Object(name).GetComponent<T>();
        if (!w) throw std::logic_error("layout object \"" + std::string(name) + "\" lacks a widget");
        return *w;
    }

  private:
    static engine::SceneObject& Create(engine::Scene& scene, const UiWidgetData& d,
                                       engine::SceneObject& parent) {
        engine::SceneObject& o = scene.Create(d.name, &parent);
        o.SetLocalPosition({d.pos.x, d.pos.y, 0});
        // Done before any component is added, so a widget that starts hidden is already off when
        // it gets them.
        if (!d.active) o.SetActive(false);
        // One size serves every component on the object, so the area that takes a press matches
        // the picture drawn for it.
        const engine::Vec2 size = V(d.size);
        // The image goes first so that it draws beneath the widget it dresses.
        if (d.image) {
            auto& img = o.AddComponent<engine::Image>();
            img.size = img.nativeSize = size;
            img.sprite = d.image->sprite;
            img.color = C(d.image->color);
            img.fillAmount = d.image->fill;
            img.raycastTarget = d.image->raycastTarget;
        }
        // The parts are independent of each other: one object may carry an image, a text and a
        // button together, and one with none of them is a plain group for its children.
        if (d.text) {
            auto& t = o.AddComponent<engine::Text>();
            t.size = size;
            t.text = d.text->text;
            t.fontSize = d.text->fontSize;
            t.color = C(d.text->color);
            t.align = ToAlign(d.text->align);
        }
        if (d.button) {
            auto& b = o.AddComponent<engine::Button>();
            b.size = size;
            b.interactable = d.button->interactable;
        }
        if (d.toggle) {
            auto& t = o.AddComponent<engine::Toggle>();
            t.size = size;
            t.isOn = d.toggle->isOn;
        }
        if (d.scroll) {
            auto& s = o.AddComponent<engine::ScrollView>();
            s.size = size;
            s.contentHeight = d.scroll->contentHeight;
            s.verticalNormalizedPosition = d.scroll->position;
        }
        return o;
    }

    // Both members only point at objects that belong to the scene. The Layout itself is a local of
    // BuildGamePlayUi and is gone once the screen is built.
    engine::SceneObject* root_ = nullptr;
    std::map<std::string, engine::SceneObject*, std::less<>> objects_;
};

// The listener outlives the builder, so it must capture by value. The callers here capture raw
// pointers to components of the same scene as the button, never the Layout or a loop variable.
void OnClick(engine::Button& button, std::function<void()> fn) {
    button.AddListener(std::move(fn));
}

BoosterSprite Sprite(const BoosterIconData& icon) {
    return {icon.sprite, V(icon.size)};
}

// Only exactly one is singular: 1 gives "1 gem", while 0 and 5 give "0 gems" and "5 gems".
std::string Gems(int gems) {
    return std::to_string(gems) + (gems == 1 ? " gem" : " gems");
}

/// The booster manager with its options, its countdown template, its panels and its buttons.
void BuildBoosters(engine::Scene& scene, const Layout& ui, const UiLayoutData& layout, GamePlayGui& gui) {
    // The number of booster buttons in the layout is both an input to the checks and part of the
    // cache key, so a layout with another number has the options checked again even when their own
    // text is unchanged. The returned pointer is a temporary; the reference stays valid because
    // the cache holds the form until another text replaces it in the same slot.
    const BoosterOptionsData& options = *ParsedContent<BoosterOptionsData>(
        scene.engine(), kBoosterOptionsFile, ParseBoosterOptions, layout.boosterButtons);

    engine::SceneObject& managerObject = scene.Create("BoosterManager");
    auto& manager = managerObject.AddComponent<BoosterManager>();
    // The countdown template stays hidden; every active booster gets a clone of it under the manager.
    engine::SceneObject& timerTemplate = scene.Create("BoosterTimer", &managerObject);
    // Switched off before the timer component is added, so the template is never active while it
    // carries one here.
    timerTemplate.SetActive(false);
    manager.boosterSpeedBoosterTimer = &timerTemplate.AddComponent<SpeedBoosterTimer>();

    for (const BoosterOptionData& o : options.boosters) {
        // These five lists run in parallel: entry i of each describes option i, and the click
        // handler below passes that same i. An option must therefore be pushed to all of them or
        // to none.
        manager.boosterGemsRequired.push_back(o.gems);
        manager.boosterTime.push_back(o.minutes);
        manager.boosterFactor.push_back(o.multiplier);
        manager.boosterIcon.push_back(Sprite(o.icon));
        manager.headerBoosterIcon.push_back(Sprite(o.headerIcon));
    }
    for (const TimeWarpOptionData& o : options.timeWarps) {
        // The same pairing for time warps: price i belongs to jump i, which
        // On_Time_Warp_ButtonClick receives as its index.
        manager.timeWarpGemsRequired.push_back(o.gems);
        manager.jumpTime.push_back(o.minutes);
    }
    manager.timeTextAmount = &ui.Get<engine::Text>("TimeRewardAmountText");
    manager.timeRewardPanel = &ui.Object("TimeRewardPanel");
    manager.timeWarp30 = &ui.Get<engine::Text>("TimeWarp30Text");
    manager.timeWarp60 = &ui.Get<engine::Text>("TimeWarp60Text");
    manager.timeWarp120 = &ui.Get<engine::Text>("TimeWarp120Text");
    manager.boosterPanel = &ui.Object("BoosterPanel");
    manager.iconImage = &ui.Get<engine::Image>("BoosterIconImage");
    manager.headerIconImage = &ui.Get<engine::Image>("BoosterHeaderIcon");
    manager.timerPanel = &ui.Object("BoosterTimerPanel");
    manager.timerText = &ui.Get<engine::Text>("BoosterTimerText");
    manager.multiplierBoosterText = &ui.Get<engine::Text>("BoosterMultiplierText");

    BoosterManager* m = &manager;
    for (size_t i = 0; i < options.boosters.size(); ++i) {
        const BoosterOptionData& o = options.boosters[i];
        // Option 0 needs the layout objects BoosterOption0Text, BoosterOption0PriceText and
        // BoosterOption0Button, and so on for each option in the file. With multiplier 2 and 5
        // minutes the text reads "x2 speed for 5 min".
        const std::string option = "BoosterOption" + std::to_string(i);
        ui.Get<engine::Text>(option + "Text").text =
            "x" + std::to_string(o.multiplier) + " speed for " + std::to_string(o.minutes) + " min";
        ui.Get<engine::Text>(option + "PriceText").text = Gems(o.gems);
        // Copied into the lambda, since neither the loop counter nor the option reference may be
        // relied on when the click comes.
        const int index = static_cast<int>(i);
        OnClick(ui.Get<engine::Button>(option + "Button"), [m, index] { m->OnBoosterButtonClick(index); });
    }
    // Position matters: option 0 is written to the TimeWarp30 widgets, option 1 to TimeWarp60 and
    // option 2 to TimeWarp120. The loop below indexes this array by the number of options, so the
    // file may hold no more time warps than there are names here.
    const char* warps[] = {"TimeWarp30", "TimeWarp60", "TimeWarp120"};
    static_assert(std::size(warps) == std::size(kTimeWarpMinutes));
    for (size_t i = 0; i < options.timeWarps.size(); ++i) {
        ui.Get<engine::Text>(std::string(warps[i]) + "PriceText").text =
            "for " + Gems(options.timeWarps[i].gems);
        const int index = static_cast<int>(i);
        OnClick(ui.Get<engine::Button>(std::string(warps[i]) + "Button"),
                [m, index] { m->On_Time_Warp_ButtonClick(index); });
    }
    OnClick(ui.Get<engine::Button>("TimeWarpCollectButton"), [m] { m->OnTimeWarpCollectButtonClick(); });
    OnClick(ui.Get<engine::Button>("BoosterPanelCloseButton"), [m] { m->HideBoosterPanel(); });

    // The booster panel opens on the upgrade panel's stack, like the shop.
    auto& boosterShop = ui.Object("BoosterShopPanel").AddComponent<UI::BasePanel>();
    GamePlayGui* g = &gui;
    UI::BasePanel* bs = &boosterShop;
    // The panel is a plain BasePanel with no logic of its own attached here; the upgrade panel
    // opens it and the panel closes itself.
    OnClick(ui.Get<engine::Button>("BoostersButton"), [g, bs] { g->ShowPopUp(*bs); });
    OnClick(ui.Get<engine::Button>("BoosterShopCloseButton"), [bs] { bs->ClosePanel(); });
}

/// A rewarded-video button of `type` on `button`'s object; a press hands the video over to the service. It
/// only stops being pressable without a video, so that it never hides what another part shows.
Ads_Integration::RewardButton& AddVideoButton(engine::Button& button, Ads_Integration::RewardType type) {
    // The component sits on the button's own object and also points at the button, so each button
    // should be passed here once: a second call would add a second component and a second listener
    // to the same press.
    auto& video = button.object().AddComponent<Ads_Integration::RewardButton>();
    video.myRewardType = type;
    video.myButton = &button;
    video.enableDisable = false;
    Ads_Integration::RewardButton* v = &video;
    OnClick(button, [v] { v->WatchRewardedVideo(); });
    return video;
}

/// One timed offer from rewards.json under the offers' spot, hidden until the scheduler shows it: its
/// picture, its title and caption, and the fill bar along its bottom edge.
TimeBonusScripts::ButtonScript& BuildOffer(engine::Scene& scene, engine::SceneObject& spot,
                                           const BonusOfferData& o) {
    // The order is fixed: the offer itself, its fill bar, its title, its caption. Taking the names
    // from OfferObjectNames keeps them in one place; all four are used below.
    const std::vector<std::string> names = OfferObjectNames(o);
    engine::SceneObject& offer = scene.Create(names[0], &spot);
    // Off before its components are added, and left off when this function returns.
    offer.SetActive(false);
    const engine::Vec2 size = V(o.size);
    auto& picture = offer.AddComponent<engine::Image>();
    picture.size = picture.nativeSize = size;
    picture.sprite = o.picture.sprite;
    picture.color = C(o.picture.color);
    // No listener is attached yet. BuildRewards fetches this button from the offer's object and
    // makes it a video button.
    offer.AddComponent<engine::Button>().size = size;

    engine::SceneObject& fillObject = scene.Create(names[1], &offer);
    // Positions are offsets from the offer's centre, with y growing downwards. For an offer 300
    // wide and 200 high the bar's centre is at 100 - 18 = 82; being 16 high it covers 74 to 90,
    // which leaves 10 beneath it. Its width is 270, a margin of 15 on each side.
    fillObject.SetLocalPosition({0, size.y * 0.5f - 18.0f, 0});
    auto& fill = fillObject.AddComponent<engine::Image>();
    fill.size = fill.nativeSize = {size.x - 30.0f, 16.0f};
    fill.sprite = o.fill.sprite;
    fill.color = C(o.fill.color);

    // The three numbers are fractions of the offer's height: centre, box height and font size. At
    // a height of 200 the title is centred at -56 in a box of 52 with font size 32, and the
    // caption at 20 in a box of 80 with font size 22. The title then covers -82 to -30 and the
    // caption -20 to 60, clear of each other and of the bar. The strings are references into names
    // and o, which both outlive the loop.
    const struct {
        const std::string& name;
        const std::string& text;
        float y, height, fontSize;
    } labels[] = {{names[2], o.title, -0.28f, 0.26f, 0.16f}, {names[3], o.caption, 0.1f, 0.4f, 0.11f}};
    for (const auto& l : labels) {
        engine::SceneObject& label = scene.Create(l.name, &offer);
        label.SetLocalPosition({0, size.y * l.y, 0});
        auto& text = label.AddComponent<engine::Text>();
        text.size = {size.x - 20.0f, size.y * l.height};
        text.text = l.text;
        text.fontSize = size.y * l.fontSize;
        text.color = C(o.textColor);
    }

    auto& script = offer.AddComponent<TimeBonusScripts::ButtonScript>();
    // The script drives the bar made above, so the image has to exist first.
    script.fillAmountImage = &fill;
    script.timeToFillAmount = o.timeToFillAmount;
    return script;
}

/// The rewarded-video buttons, the earning doubler, the free-gems button, the booster countdown in the
/// booster panel and the timed offers (rewards.json); the rewarded-video list last, since its start hands
/// every button of the scene to the video service.
void BuildRewards(engine::Scene& scene, const Layout& ui) {
    using Ads_Integration::RewardButton;
    using Ads_Integration::RewardType;
    // Surveyed after the layout and the boosters are in the scene, so that their names are among
    // those the rewards are checked against, and before the offers are created, so that an offer's
    // own name isn't. The digest is computed at every build; the set of names only when the file
    // has to be parsed.
    const RewardsData& rewards = *ParsedContent<RewardsData>(
        scene.engine(), kRewardsFile, ParseRewards, Survey(scene).names, [&] { return Names(scene); });

    // Collects the video buttons by object name, so that the list in rewards.json can refer to
    // them as text. Every button that file may list has to be entered here before the list is
    // filled at the end.
    std::map<std::string, RewardButton*, std::less<>> videos;
    videos[std::string(kLevelUpVideoButton)] =
        &AddVideoButton(ui.Get<engine::Button>(kLevelUpVideoButton), RewardType::LevelUpX5Bonus);
    videos[std::string(kVideoGemsButton)] =
        &AddVideoButton(ui.Get<engine::Button>(kVideoGemsButton), RewardType::FreeGems);
    // Kept in a reference as well as in the map, because the list manager also needs this one
    // separately as its permanentBonus.
    RewardButton& doublerVideo =
        AddVideoButton(ui.Get<engine::Button>(kPermanentEarningButton), RewardType::PermanentEarning);
    videos[std::string(kPermanentEarningButton)] = &doublerVideo;

    auto& doubler = scene.Create("PermanentEarningBonus").AddComponent<PermanentEarningBonus>();
    auto& countdown = ui.Object("PermanentEarningTimer").AddComponent<PermanentEarningTimer>();
    countdown.timerText = &ui.Get<engine::Text>("PermanentEarningTimerText");
    doubler.timer = &countdown;
    doubler.permanentBoosterTimer = &ui.Get<engine::Text>("PermanentBoosterTimerText");
    doubler.permanentEarningButton = &ui.Get<engine::Button>(kPermanentEarningButton);
    doubler.permanentEarningTimerImage = &ui.Object("PermanentEarningTimerImage");

    auto& freeGems = ui.Object("FreeGemsButton").AddComponent<FreeGemsTimer>();
    freeGems.rewardButton = &ui.Get<engine::Button>("FreeGemsButton");
    freeGems.freeText = &ui.Get<engine::Text>("FreeGemsFreeText");
    freeGems.gemsTimer = &ui.Get<engine::Text>("FreeGemsTimerText");
    FreeGemsTimer* fg = &freeGems;
    OnClick(*freeGems.rewardButton, [fg] { fg->ButtonClick(); });

    // The same object already has the BasePanel that BuildBoosters gave it; this adds the
    // countdown beside it.
    ui.Object("BoosterShopPanel").AddComponent<RewardPanel>().timerText =
        &ui.Get<engine::Text>("BoosterShopTimerText");

    // Filled in the order of rewards.offers, so an index into that list is also an index into this
    // one.
    std::vector<TimeBonusScripts::ButtonScript*> offers;
    for (const BonusOfferData& o : rewards.offers) {
        TimeBonusScripts::ButtonScript& offer = BuildOffer(scene, ui.Object("BonusOffers"), o);
        // BuildOffer adds a Button to each offer, which is why the result is used without a null
        // check.
        videos[o.name] = &AddVideoButton(*offer.object().GetComponent<engine::Button>(), o.reward);
        offers.push_back(&offer);
    }
    auto& scheduler = scene.Create("InGameBooster").AddComponent<InGameBooster>();
    // inLoop holds indices, not names: {2, 0} puts the third offer first and the first one second.
    // The access is unchecked, so each index must be below the number of offers.
    for (size_t i : rewards.inLoop) scheduler.inLoopBonuses.push_back(offers[i]);

    auto& list = scene.Create("RvListManager").AddComponent<Ads_Integration::RvListManager>();
    // Keeps the file's order. A name that no button above was entered under makes at() throw
    // std::out_of_range.
    for (const std::string& name : rewards.videoList) list.myRewardedList.push_back(videos.at(name));
    list.permanentBonus = &doublerVideo;
}

}  // namespace

void BuildGamePlayUi(engine::Scene& scene) {
    // Comes before the survey for the layout, so the camera's name is among those the layout is
    // checked against, whether the island or this call brought it.
    EnsureMainCamera(scene);
    // The settings panel writes through the sound manager, so one lives wherever the panel does.
    scene.Create("SoundManager").AddComponent<SoundManager>();

    // A rebuild that reaches this point with the same names in the same order and an unchanged
    // file gets the kept form without a parse or a set of names. As with the booster options, it
    // is the cache that keeps the referenced data alive.
    const UiLayoutData& layout = *ParsedContent<UiLayoutData>(
        scene.engine(), kLayoutFile, ParseUiLayout, Survey(scene).names, [&] { return Names(scene); });
    Layout ui(scene, layout);

    // The components, in creation order: the upgrade panel and the level display read the economy.
    auto& gui = ui.root().AddComponent<GamePlayGui>();
    // Both of these sit on the canvas object, while the panels below sit on their own objects,
    // which the layout may start switched off.
    auto& hud = ui.root().AddComponent<HudScript>();
    auto& levelUp = ui.Object("LevelUpPanel").AddComponent<UI::LevelUpPanel>();
    auto& settings = ui.Object("SettingPanel").AddComponent<UI::SettingPanel>();
    auto& shop = ui.Object("ShopPanel").AddComponent<UI::ShopPanel>();
    auto& notEnough = ui.Object("NotEnoughPanel").AddComponent<UI::NotEnoughPanel>();

    // From here on the components get pointers to widgets of the layout. Get and Object throw on a
    // missing name or widget, so none of these pointers is left null by a misspelt name.
    gui.totalMoney = &ui.Get<engine::Text>("TotalMoneyText");
    gui.totalDiamonds = &ui.Get<engine::Text>("TotalGemsText");
    gui.employeeEarningButton = &ui.Get<engine::Button>("EmployeeEarningButton");
    gui.employeeSpeedButton = &ui.Get<engine::Button>("EmployeeSpeedButton");
    gui.employeeCountButton = &ui.Get<engine::Button>("EmployeeCountButton");
    gui.employeeEarningPriceText = &ui.Get<engine::Text>("EmployeeEarningPriceText");
    gui.employeeSpeedPriceText = &ui.Get<engine::Text>("EmployeeSpeedPriceText");
    gui.employeeCountPriceText = &ui.Get<engine::Text>("EmployeeCountPriceText");
    gui.employeeEarningLevelText = &ui.Get<engine::Text>("EmployeeEarningLevelText");
    gui.employeeSpeedLevelText = &ui.Get<engine::Text>("EmployeeSpeedLevelText");
    gui.employeeCountLevelText = &ui.Get<engine::Text>("EmployeeCountLevelText");
    gui.levelUpPanel = &levelUp;
    gui.settingPanel = &settings;
    gui.notEnoughPanel = &notEnough;
    gui.shopPanel = &shop;
    gui.nextWorldPanel = &ui.Object("NextWorldPanel");

    hud.levelFillBarParent = &ui.Object("LevelFillBarParent");
    hud.levelButton = &ui.Object("LevelButton");
    hud.levelFillBar = &ui.Get<engine::Image>("LevelFillBar");
    hud.levelText = &ui.Get<engine::Text>("LevelText");

    // The layout's settings are optional: when one is absent the component keeps its own default.
    if (layout.settings.levelUpGemPrice) levelUp.gemRequiredToGetReward = *layout.settings.levelUpGemPrice;
    levelUp.levelUpRewardText = &ui.Get<engine::Text>("LevelUpRewardText");
    levelUp.levelUpRewardX3Text = &ui.Get<engine::Text>("LevelUpRewardX3Text");
    levelUp.levelUpRewardX5Text = &ui.Get<engine::Text>("LevelUpRewardX5Text");
    levelUp.btnCloseLevelUp = &ui.Object("LevelUpCloseButton");
    // Has to follow the price above, since it shows whichever value won, the layout's or the
    // default. A price of 20 reads "Pay 20 gems: 3x bonus".
    ui.Get<engine::Text>("LevelUpGemsCaption").text =
        "Pay " + std::to_string(levelUp.gemRequiredToGetReward) + " gems: 3x bonus";

    settings.soundToggle = &ui.Get<engine::Toggle>("SoundToggle");
    settings.musicToggle = &ui.Get<engine::Toggle>("MusicToggle");
    settings.vibrationToggle = &ui.Get<engine::Toggle>("VibrationToggle");
    settings.vibrationLabel = &ui.Object("VibrationLabel");
    settings.closeButton = &ui.Object("SettingsCloseButton");
    settings.window = &ui.Object("SettingsWindow");

    shop.scrollRect = &ui.Get<engine::ScrollView>("ShopScrollView");
    // Optional like the price above, each of the two on its own.
    if (layout.settings.shopCoinLocation) shop.coinLocation = *layout.settings.shopCoinLocation;
    if (layout.settings.shopGemLocation) shop.gemLocation = *layout.settings.shopGemLocation;

    GamePlayGui* g = &gui;
    UI::ShopPanel* s = &shop;

    // Holds a reference to the local Layout, so it is for use during the build only and must not
    // be captured by a listener.
    auto button = [&ui](std::string_view name) -> engine::Button& { return ui.Get<engine::Button>(name); };
    OnClick(*gui.employeeEarningButton, [g] { g->UpdateEmployeeEarning(); });
    OnClick(*gui.employeeSpeedButton, [g] { g->UpdateEmployeeSpeed(); });
    OnClick(*gui.employeeCountButton, [g] { g->UpdateEmployeeCount(); });
    OnClick(button("LevelButton"), [g] { g->LevelUpButtonClick(); });
    OnClick(button("SettingsButton"), [g] { g->SettingsButtonClick(); });
    // The general store button passes -1, which is neither of the two section indices; the coin
    // and gem buttons below pass theirs.
    OnClick(button("StoreButton"), [g] {
        g->StoreButtonClick();
        g->OpenShop(-1);
    });
    OnClick(button("StoreCoinButton"), [g] {
        g->StoreCoinButtonClick();
        g->OpenShop(kCoinSection);
    });
    OnClick(button("StoreGemsButton"), [g] {
        g->StoreGemsButtonClick();
        g->OpenShop(kGemSection);
    });
    OnClick(button("NextWorldButton"), [g] { g->NextWorld(); });

    UI::LevelUpPanel* lu = &levelUp;
    OnClick(button("LevelUpCloseButton"), [lu] { lu->ClosePanel(); });
    OnClick(button("LevelUpGemsButton"), [lu] { lu->GiveRewardWithGems(); });

    UI::SettingPanel* st = &settings;
    // The listeners ignore the value they are given and just notify the panel, which holds
    // pointers to the toggles. The layout set isOn before these were attached, so building the
    // screen doesn't trigger them.
    settings.soundToggle->onValueChanged.push_back([st](bool) { st->SoundUpdate(); });
    settings.musicToggle->onValueChanged.push_back([st](bool) { st->MusicUpdate(); });
    settings.vibrationToggle->onValueChanged.push_back([st](bool) { st->VibrationUpdate(); });
    OnClick(button("SettingsCloseButton"), [st] { st->ClosePanel(); });

    OnClick(button("ShopCloseButton"), [s] { s->ClosePanel(); });
    OnClick(button("ShopCoinsTabButton"), [s] { s->ScrollToPosition(kCoinSection); });
    OnClick(button("ShopGemsTabButton"), [s] { s->ScrollToPosition(kGemSection); });

    UI::NotEnoughPanel* ne = &notEnough;
    OnClick(button("NotEnoughCloseButton"), [ne] { ne->ClosePanel(); });
    // The panel handles its own button first, and only then is the shop opened at the gems.
    OnClick(button("NotEnoughShopButton"), [ne, g] {
        ne->ShopButtonClick();
        g->OpenShop(kGemSection);
    });

    // What the player sees of the game going on: each paid block's amount, the hint before the first one,
    // and a glow behind every upgrade that can be bought.
    auto& hint = ui.root().AddComponent<UI::FirstBlockHint>();
    hint.hint = &ui.Get<engine::Text>("FirstBlockHint");
    auto& amounts = ui.Object("PaidAmounts").AddComponent<PaidAmount>();
    // Needs the layout objects PaidAmount0, PaidAmount1 and so on up to kPaidAmountLabels - 1;
    // label i is stored at index i.
    for (size_t i = 0; i < kPaidAmountLabels; ++i)
        amounts.labels.push_back(&ui.Get<engine::Text>("PaidAmount" + std::to_string(i)));
    amounts.firstBlockHint = &hint;
    // Puts the component on the very object whose image it controls, so one name serves for both.
    // Inside this lambda g is the glow and hides the outer g, the upgrade panel.
    auto glow = [&ui](std::string_view name) {
        auto& g = ui.Object(name).AddComponent<UI::UpgradeGlow>();
        g.glow = &ui.Get<engine::Image>(name);
        return &g;
    };
    gui.employeeEarningGlow = glow("EmployeeEarningGlow");
    gui.employeeSpeedGlow = glow("EmployeeSpeedGlow");
    gui.employeeCountGlow = glow("EmployeeCountGlow");

    // The welcome-back money is measured once the economy is in and offered on the panel stack.
    scene.Create("OfflineEarnings").AddComponent<OfflineEarnings>();
    auto& welcomeBack = ui.Object("WelcomeBackPanel").AddComponent<UI::WelcomeBackPanel>();
    welcomeBack.awayText = &ui.Get<engine::Text>("WelcomeBackAwayText");
    welcomeBack.limitText = &ui.Get<engine::Text>("WelcomeBackLimitText");
    welcomeBack.amountText = &ui.Get<engine::Text>("WelcomeBackAmountText");
    gui.welcomeBackPanel = &welcomeBack;
    UI::WelcomeBackPanel* wb = &welcomeBack;
    OnClick(button("WelcomeBackCollectButton"), [wb] { wb->CollectButtonClick(); });

    // After every other component of the scene: the manager restores the saved boosters at its start.
    BuildBoosters(scene, ui, layout, gui);
    // After BuildBoosters, which has to add its own objects before the rewards survey the scene.
    // No button is created after this call, so the video list finds the set complete.
    BuildRewards(scene, ui);

    // Back and a click on the dim backdrop press each pop-up's own way out.
    const struct {
        const char* panel;
        const char* close;
    } closers[] = {{"LevelUpPanel", "LevelUpCloseButton"},
                   {"SettingPanel", "SettingsCloseButton"},
                   {"ShopPanel", "ShopCloseButton"},
                   {"NotEnoughPanel", "NotEnoughCloseButton"},
                   {"WelcomeBackPanel", "WelcomeBackCollectButton"},
                   {"BoosterShopPanel", "BoosterShopCloseButton"},
                   {"BoosterPanel", "BoosterPanelCloseButton"},
                   {"TimeRewardPanel", "TimeWarpCollectButton"}};
    // For the welcome-back and time-reward panels the way out is the collect button, so Back
    // collects there instead of dismissing the money. Both names of a pair must exist in the
    // layout, and the second must carry a Button.
    for (const auto& c : closers)
        ui.Object(c.panel).AddComponent<engine::CloseOnBack>().closeButton = &button(c.close);

    auto& interfaceSize = ui.root().AddComponent<UI::InterfaceSize>();
    // The scaler goes on the canvas object, next to the component that is given a pointer to it.
    interfaceSize.scaler = &ui.root().AddComponent<engine::CanvasScaler>();
    interfaceSize.valueText = &ui.Get<engine::Text>("UiScaleValueText");
    UI::InterfaceSize* is = &interfaceSize;
    OnClick(button("UiScaleButton"), [is] { is->NextStep(); });

    auto& renderDetail = ui.root().AddComponent<UI::RenderDetail>();
    renderDetail.valueText = &ui.Get<engine::Text>("RenderDetailValueText");
    UI::RenderDetail* rd = &renderDetail;
    OnClick(button("RenderDetailButton"), [rd] { rd->NextStep(); });
}

}  // namespace scenes
