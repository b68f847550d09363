// The main screen of the gameplay scene: the widget tree comes from scenes/content/ui_gameplay.json,
// and this builder attaches the panels' logic to it by object name and wires the buttons.
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "boosters/NotEnoughPanel.h"
#include "boosters/SettingPanel.h"
#include "boosters/ShopPanel.h"
#include "economy/GamePlayGui.h"
#include "economy/HudScript.h"
#include "economy/LevelUpPanel.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "services/SoundManager.h"

namespace scenes {

namespace {

using nlohmann::json;

constexpr const char* kLayoutFile = "ui_gameplay.json";
constexpr int kCoinSection = 0;
constexpr int kGemSection = 1;

/// A content error in the layout file, naming the file and the widget.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(std::string(kLayoutFile) + ": " + where + ": " + what);
}

void CheckKeys(const json& node, const std::string& where, std::initializer_list<std::string_view> allowed) {
    if (!node.is_object()) Fail(where, "must be an object");
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (std::string_view k : allowed) known = known || it.key() == k;
        if (!known) Fail(where, "unknown key \"" + it.key() + "\"");
    }
}

float Number(const json& node, const char* key, const std::string& where, float fallback) {
    if (!node.contains(key)) return fallback;
    const json& v = node[key];
    if (!v.is_number()) Fail(where, std::string("\"") + key + "\" must be a number");
    return v.get<float>();
}

bool Flag(const json& node, const char* key, const std::string& where, bool fallback) {
    if (!node.contains(key)) return fallback;
    const json& v = node[key];
    if (!v.is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

std::string Str(const json& node, const char* key, const std::string& where, std::string fallback) {
    if (!node.contains(key)) return fallback;
    const json& v = node[key];
    if (!v.is_string()) Fail(where, std::string("\"") + key + "\" must be a text");
    return v.get<std::string>();
}

engine::Vec2 Pair(const json& node, const char* key, const std::string& where, engine::Vec2 fallback,
                  bool positive) {
    if (!node.contains(key)) return fallback;
    const json& v = node[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(where, std::string("\"") + key + "\" must be [x, y] numbers");
    engine::Vec2 p{v[0].get<float>(), v[1].get<float>()};
    if (positive && !(p.x > 0 && p.y > 0)) Fail(where, std::string("\"") + key + "\" must be positive");
    return p;
}

engine::Color Rgba(const json& node, const std::string& where, engine::Color fallback) {
    if (!node.contains("color")) return fallback;
    const json& v = node["color"];
    if (!v.is_array() || v.size() != 4) Fail(where, "\"color\" must be [r, g, b, a] from 0 to 1");
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!v[i].is_number() || v[i].get<float>() < 0 || v[i].get<float>() > 1)
            Fail(where, "\"color\" must be [r, g, b, a] from 0 to 1");
        c[i] = v[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

/// The widget tree of the layout file, created in a scene, with every object by name.
class Layout {
  public:
    Layout(engine::Scene& scene, const json& doc) : scene_(scene) {
        CheckKeys(doc, "top level", {"about", "canvas", "settings", "widgets"});
        if (!doc.contains("canvas")) Fail("top level", "\"canvas\" is missing");
        if (!doc.contains("widgets") || !doc["widgets"].is_array())
            Fail("top level", "\"widgets\" must be a list");
        const json& canvas = doc["canvas"];
        CheckKeys(canvas, "canvas", {"name", "sortOrder"});
        std::string rootName = Str(canvas, "name", "canvas", "");
        if (rootName.empty()) Fail("canvas", "\"name\" is missing");
        Claim(rootName, "canvas");
        root_ = &scene.Create(rootName);
        root_->AddComponent<engine::Canvas>().sortOrder =
            static_cast<int>(Number(canvas, "sortOrder", "canvas", 0));
        objects_[rootName] = root_;
        for (size_t i = 0; i < doc["widgets"].size(); ++i)
            Create(doc["widgets"][i], root_, "widgets[" + std::to_string(i) + "]");
        if (doc.contains("settings")) {
            settings_ = doc["settings"];
            CheckKeys(settings_, "settings", {"shopCoinLocation", "shopGemLocation", "levelUpGemPrice"});
        }
    }

    engine::SceneObject& root() const { return *root_; }

    /// The object named `name`; a missing one is a content error.
    engine::SceneObject& Object(const std::string& name) const {
        auto it = objects_.find(name);
        if (it == objects_.end()) Fail("widget \"" + name + "\"", "is missing; the game needs it");
        return *it->second;
    }

    /// The widget of kind T on the object named `name`.
    template <class T>
    T& Get(const std::string& name, const char* kind) const {
        T* w = Object(name).GetComponent<T>();
        if (!w) Fail("widget \"" + name + "\"", std::string("must be ") + kind);
        return *w;
    }

    float Setting(const char* key, float fallback) const {
        return settings_.is_null() ? fallback : Number(settings_, key, "settings", fallback);
    }

  private:
    void Claim(const std::string& name, const std::string& where) {
        if (!taken_.insert(name).second) Fail(where, "the name \"" + name + "\" is used twice");
        // Buttons and panels are found by name across the whole scene, so the island may not share one.
        for (size_t i = 0; i < scene_.rootCount(); ++i) {
            const engine::SceneObject& r = scene_.root(i);
            if (r.name() == name || r.FindDescendant(name))
                Fail(where, "the name \"" + name + "\" is already used by an object of the scene");
        }
    }

    void Create(const json& node, engine::SceneObject* parent, const std::string& at) {
        if (!node.is_object()) Fail(at, "must be an object");
        const std::string name = Str(node, "name", at, "");
        if (name.empty()) Fail(at, "\"name\" is missing");
        const std::string where = "widget \"" + name + "\"";
        CheckKeys(
            node, where,
            {"name", "pos", "size", "active", "image", "text", "button", "toggle", "scroll", "children"});
        Claim(name, where);
        int kinds = 0;
        for (const char* k : {"text", "button", "toggle", "scroll"}) kinds += node.contains(k) ? 1 : 0;
        if (kinds > 1) Fail(where, "takes at most one of \"text\", \"button\", \"toggle\" and \"scroll\"");
        const bool isWidget = kinds > 0 || node.contains("image");
        if (isWidget && !node.contains("size")) Fail(where, "\"size\" is missing");

        engine::SceneObject& o = scene_.Create(name, parent);
        objects_[name] = &o;
        const engine::Vec2 pos = Pair(node, "pos", where, {0, 0}, false);
        o.SetLocalPosition({pos.x, pos.y, 0});
        const engine::Vec2 size = Pair(node, "size", where, {0, 0}, true);
        if (!Flag(node, "active", where, true)) o.SetActive(false);

        // The image goes first so that it draws beneath the widget it dresses.
        if (node.contains("image")) {
            const json& n = node["image"];
            const std::string w = where + " image";
            CheckKeys(n, w, {"sprite", "color", "fill", "raycastTarget"});
            auto& img = o.AddComponent<engine::Image>();
            img.size = img.nativeSize = size;
            img.sprite = Str(n, "sprite", w, "");
            img.color = Rgba(n, w, img.color);
            img.fillAmount = Number(n, "fill", w, 1.0f);
            if (img.fillAmount < 0 || img.fillAmount > 1) Fail(w, "\"fill\" must be from 0 to 1");
            img.raycastTarget = Flag(n, "raycastTarget", w, false);
        }
        if (node.contains("text")) {
            const json& n = node["text"];
            const std::string w = where + " text";
            CheckKeys(n, w, {"text", "fontSize", "color", "align"});
            auto& t = o.AddComponent<engine::Text>();
            t.size = size;
            t.text = Str(n, "text", w, "");
            t.fontSize = Number(n, "fontSize", w, t.fontSize);
            if (!(t.fontSize > 0)) Fail(w, "\"fontSize\" must be positive");
            t.color = Rgba(n, w, t.color);
            const std::string align = Str(n, "align", w, "center");
            if (align == "left")
                t.align = engine::TextAlign::Left;
            else if (align == "right")
                t.align = engine::TextAlign::Right;
            else if (align == "center")
                t.align = engine::TextAlign::Center;
            else
                Fail(w, "\"align\" must be \"left\", \"center\" or \"right\"");
        }
        if (node.contains("button")) {
            const json& n = node["button"];
            CheckKeys(n, where + " button", {"interactable"});
            auto& b = o.AddComponent<engine::Button>();
            b.size = size;
            b.interactable = Flag(n, "interactable", where + " button", true);
        }
        if (node.contains("toggle")) {
            const json& n = node["toggle"];
            CheckKeys(n, where + " toggle", {"isOn"});
            auto& t = o.AddComponent<engine::Toggle>();
            t.size = size;
            t.isOn = Flag(n, "isOn", where + " toggle", true);
        }
        if (node.contains("scroll")) {
            const json& n = node["scroll"];
            const std::string w = where + " scroll";
            CheckKeys(n, w, {"contentHeight", "position"});
            auto& s = o.AddComponent<engine::ScrollView>();
            s.size = size;
            s.contentHeight = Number(n, "contentHeight", w, size.y);
            s.verticalNormalizedPosition = Number(n, "position", w, 1.0f);
            if (s.verticalNormalizedPosition < 0 || s.verticalNormalizedPosition > 1)
                Fail(w, "\"position\" must be from 0 (bottom) to 1 (top)");
        }
        if (node.contains("children")) {
            const json& list = node["children"];
            if (!list.is_array()) Fail(where, "\"children\" must be a list");
            for (size_t i = 0; i < list.size(); ++i)
                Create(list[i], &o, where + " children[" + std::to_string(i) + "]");
        }
    }

    engine::Scene& scene_;
    engine::SceneObject* root_ = nullptr;
    std::map<std::string, engine::SceneObject*, std::less<>> objects_;
    std::set<std::string, std::less<>> taken_;
    json settings_;
};

bool HasMainCamera(const engine::SceneObject& o) {
    if (o.tag == "MainCamera") return true;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (HasMainCamera(o.child(i))) return true;
    return false;
}

/// A camera over the island for scenes whose island brings none.
void EnsureMainCamera(engine::Scene& scene) {
    for (size_t i = 0; i < scene.rootCount(); ++i)
        if (HasMainCamera(scene.root(i))) return;
    engine::SceneObject& cam = scene.Create("Main Camera");
    cam.tag = "MainCamera";
    cam.SetLocalPosition({0, 28, -30});
    cam.SetLocalEulerAngles({42, 0, 0});
    cam.AddComponent<engine::Camera>();
}

void OnClick(engine::Button& button, std::function<void()> fn) {
    button.AddListener(std::move(fn));
}

}  // namespace

void BuildGamePlayUi(engine::Scene& scene) {
    EnsureMainCamera(scene);
    // The settings panel writes through the sound manager, so one lives wherever the panel does.
    scene.Create("SoundManager").AddComponent<SoundManager>();

    const json doc = [] {
        try {
            return json::parse(content::Read(kLayoutFile));
        } catch (const json::parse_error& e) {
            throw std::runtime_error(std::string(kLayoutFile) + ": not valid JSON: " + e.what());
        }
    }();
    Layout ui(scene, doc);

    // The components, in creation order: the upgrade panel and the level display read the economy.
    auto& gui = ui.root().AddComponent<GamePlayGui>();
    auto& hud = ui.root().AddComponent<HudScript>();
    auto& levelUp = ui.Object("LevelUpPanel").AddComponent<UI::LevelUpPanel>();
    auto& settings = ui.Object("SettingPanel").AddComponent<UI::SettingPanel>();
    auto& shop = ui.Object("ShopPanel").AddComponent<UI::ShopPanel>();
    auto& notEnough = ui.Object("NotEnoughPanel").AddComponent<UI::NotEnoughPanel>();

    gui.totalMoney = &ui.Get<engine::Text>("TotalMoneyText", "a text");
    gui.totalDiamonds = &ui.Get<engine::Text>("TotalGemsText", "a text");
    gui.employeeEarningButton = &ui.Get<engine::Button>("EmployeeEarningButton", "a button");
    gui.employeeSpeedButton = &ui.Get<engine::Button>("EmployeeSpeedButton", "a button");
    gui.employeeCountButton = &ui.Get<engine::Button>("EmployeeCountButton", "a button");
    gui.employeeEarningPriceText = &ui.Get<engine::Text>("EmployeeEarningPriceText", "a text");
    gui.employeeSpeedPriceText = &ui.Get<engine::Text>("EmployeeSpeedPriceText", "a text");
    gui.employeeCountPriceText = &ui.Get<engine::Text>("EmployeeCountPriceText", "a text");
    gui.employeeEarningLevelText = &ui.Get<engine::Text>("EmployeeEarningLevelText", "a text");
    gui.employeeSpeedLevelText = &ui.Get<engine::Text>("EmployeeSpeedLevelText", "a text");
    gui.employeeCountLevelText = &ui.Get<engine::Text>("EmployeeCountLevelText", "a text");
    gui.levelUpPanel = &levelUp;
    gui.settingPanel = &settings;
    gui.notEnoughPanel = &notEnough;
    gui.nextWorldPanel = &ui.Object("NextWorldPanel");

    hud.levelFillBarParent = &ui.Object("LevelFillBarParent");
    hud.levelButton = &ui.Object("LevelButton");
    hud.levelFillBar = &ui.Get<engine::Image>("LevelFillBar", "an image");
    hud.levelText = &ui.Get<engine::Text>("LevelText", "a text");

    const float gemPrice = ui.Setting("levelUpGemPrice", static_cast<float>(levelUp.gemRequiredToGetReward));
    if (!(gemPrice >= 0) || gemPrice != static_cast<float>(static_cast<int>(gemPrice)))
        Fail("settings", "\"levelUpGemPrice\" must be a whole number of gems");
    levelUp.gemRequiredToGetReward = static_cast<int>(gemPrice);
    levelUp.levelUpRewardText = &ui.Get<engine::Text>("LevelUpRewardText", "a text");
    levelUp.levelUpRewardX3Text = &ui.Get<engine::Text>("LevelUpRewardX3Text", "a text");
    levelUp.levelUpRewardX5Text = &ui.Get<engine::Text>("LevelUpRewardX5Text", "a text");
    levelUp.btnCloseLevelUp = &ui.Object("LevelUpCloseButton");
    ui.Get<engine::Text>("LevelUpGemsCaption", "a text").text =
        "Pay " + std::to_string(levelUp.gemRequiredToGetReward) + " gems: 3x bonus";

    settings.soundToggle = &ui.Get<engine::Toggle>("SoundToggle", "a toggle");
    settings.musicToggle = &ui.Get<engine::Toggle>("MusicToggle", "a toggle");
    settings.vibrationToggle = &ui.Get<engine::Toggle>("VibrationToggle", "a toggle");

    shop.scrollRect = &ui.Get<engine::ScrollView>("ShopScrollView", "a scroll view");
    shop.coinLocation = ui.Setting("shopCoinLocation", static_cast<float>(shop.coinLocation));
    shop.gemLocation = ui.Setting("shopGemLocation", static_cast<float>(shop.gemLocation));
    for (double loc : {shop.coinLocation, shop.gemLocation})
        if (loc < 0 || loc > 1) Fail("settings", "shop locations must be from 0 (bottom) to 1 (top)");

    // Every way into the shop goes through the panel stack; a shop that is already on top only scrolls.
    GamePlayGui* g = &gui;
    UI::ShopPanel* s = &shop;
    auto openShop = [g, s](int section) {
        if (!g->uiStack.empty() && g->uiStack.back() == s) {
            g->canShowStore = false;
        } else {
            g->ShowPopUp(*s);
            if (g->uiStack.empty() || g->uiStack.back() != s) return;
        }
        if (section >= 0) s->ScrollToPosition(section);
    };

    auto button = [&ui](const std::string& name) -> engine::Button& {
        return ui.Get<engine::Button>(name, "a button");
    };
    OnClick(*gui.employeeEarningButton, [g] { g->UpdateEmployeeEarning(); });
    OnClick(*gui.employeeSpeedButton, [g] { g->UpdateEmployeeSpeed(); });
    OnClick(*gui.employeeCountButton, [g] { g->UpdateEmployeeCount(); });
    OnClick(button("LevelButton"), [g] { g->LevelUpButtonClick(); });
    OnClick(button("SettingsButton"), [g] { g->SettingsButtonClick(); });
    OnClick(button("StoreButton"), [g, openShop] {
        g->StoreButtonClick();
        openShop(-1);
    });
    OnClick(button("StoreCoinButton"), [g, openShop] {
        g->StoreCoinButtonClick();
        openShop(kCoinSection);
    });
    OnClick(button("StoreGemsButton"), [g, openShop] {
        g->StoreGemsButtonClick();
        openShop(kGemSection);
    });
    OnClick(button("NextWorldButton"), [g] { g->NextWorld(); });

    UI::LevelUpPanel* lu = &levelUp;
    OnClick(button("LevelUpCloseButton"), [lu] { lu->ClosePanel(); });
    OnClick(button("LevelUpGemsButton"), [lu] { lu->GiveRewardWithGems(); });

    UI::SettingPanel* st = &settings;
    settings.soundToggle->onValueChanged.push_back([st](bool) { st->SoundUpdate(); });
    settings.musicToggle->onValueChanged.push_back([st](bool) { st->MusicUpdate(); });
    settings.vibrationToggle->onValueChanged.push_back([st](bool) { st->VibrationUpdate(); });
    OnClick(button("SettingsCloseButton"), [st] { st->ClosePanel(); });

    OnClick(button("ShopCloseButton"), [s] { s->ClosePanel(); });
    OnClick(button("ShopCoinsTabButton"), [s] { s->ScrollToPosition(kCoinSection); });
    OnClick(button("ShopGemsTabButton"), [s] { s->ScrollToPosition(kGemSection); });

    UI::NotEnoughPanel* ne = &notEnough;
    OnClick(button("NotEnoughCloseButton"), [ne] { ne->ClosePanel(); });
    OnClick(button("NotEnoughShopButton"), [ne, openShop] {
        ne->ShopButtonClick();
        openShop(kGemSection);
    });
}

}  // namespace scenes
