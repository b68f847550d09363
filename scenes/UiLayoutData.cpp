/*
 * Turns the JSON text of a screen layout into a flat list of widgets and refuses one that lacks a
 * widget the game wires by name. ParseUiLayout passes the parsed JSON to a Parser, which reads the
 * canvas, then the widget tree, then the settings, and last checks the finished list against the
 * wiring table and the booster button rules. The name index joins these steps: it fills while
 * names are read, and the checks use its numbers to find widgets in the list. Those numbers fit
 * only because the canvas is claimed first and each widget is claimed just before it is appended.
 */
#include "scenes/UiLayoutData.h"

#include <map>
#include <utility>

#include "scenes/ContentReader.h"

namespace scenes {
namespace {

using namespace reader;

// Object asks only that the widget exists; the other values also ask for the part of the same
// name. Further parts do not matter, so a button that also has an image passes as either.
enum class Wired { Object, Image, Text, Button, Toggle, Scroll };

// The widgets the gameplay screen's builder wires by name, and what each is wired as.
constexpr std::pair<std::string_view, Wired> kWired[] = {
    {"LevelUpPanel", Wired::Object},
    {"SettingPanel", Wired::Object},
    {"ShopPanel", Wired::Object},
    {"NotEnoughPanel", Wired::Object},
    {"NextWorldPanel", Wired::Object},
    {"LevelFillBarParent", Wired::Object},
    {"TotalMoneyText", Wired::Text},
    {"TotalGemsText", Wired::Text},
    {"EmployeeEarningPriceText", Wired::Text},
    {"EmployeeSpeedPriceText", Wired::Text},
    {"EmployeeCountPriceText", Wired::Text},
    {"EmployeeEarningLevelText", Wired::Text},
    {"EmployeeSpeedLevelText", Wired::Text},
    {"EmployeeCountLevelText", Wired::Text},
    {"LevelText", Wired::Text},
    {"LevelUpRewardText", Wired::Text},
    {"LevelUpRewardX3Text", Wired::Text},
    {"LevelUpRewardX5Text", Wired::Text},
    {"LevelUpGemsCaption", Wired::Text},
    {"LevelFillBar", Wired::Image},
    {"SoundToggle", Wired::Toggle},
    {"MusicToggle", Wired::Toggle},
    {"VibrationToggle", Wired::Toggle},
    {"VibrationLabel", Wired::Object},
    {"SettingsWindow", Wired::Object},
    {"UiScaleButton", Wired::Button},
    {"UiScaleValueText", Wired::Text},
    {"RenderDetailButton", Wired::Button},
    {"RenderDetailValueText", Wired::Text},
    {"ShopScrollView", Wired::Scroll},
    {"EmployeeEarningButton", Wired::Button},
    {"EmployeeSpeedButton", Wired::Button},
    {"EmployeeCountButton", Wired::Button},
    {"LevelButton", Wired::Button},
    {"SettingsButton", Wired::Button},
    {"StoreButton", Wired::Button},
    {"StoreCoinButton", Wired::Button},
    {"StoreGemsButton", Wired::Button},
    {"NextWorldButton", Wired::Button},
    {"LevelUpCloseButton", Wired::Button},
    {"LevelUpGemsButton", Wired::Button},
    {"SettingsCloseButton", Wired::Button},
    {"ShopCloseButton", Wired::Button},
    {"ShopCoinsTabButton", Wired::Button},
    {"ShopGemsTabButton", Wired::Button},
    {"NotEnoughCloseButton", Wired::Button},
    {"NotEnoughShopButton", Wired::Button},
    // Speed boosters and time warps.
    {"BoosterShopPanel", Wired::Object},
    {"BoosterPanel", Wired::Object},
    {"BoosterTimerPanel", Wired::Object},
    {"TimeRewardPanel", Wired::Object},
    {"BoosterIconImage", Wired::Image},
    {"BoosterHeaderIcon", Wired::Image},
    {"BoosterTimerText", Wired::Text},
    {"BoosterMultiplierText", Wired::Text},
    {"TimeRewardAmountText", Wired::Text},
    {"TimeWarp30Text", Wired::Text},
    {"TimeWarp60Text", Wired::Text},
    {"TimeWarp120Text", Wired::Text},
    {"TimeWarp30PriceText", Wired::Text},
    {"TimeWarp60PriceText", Wired::Text},
    {"TimeWarp120PriceText", Wired::Text},
    {"BoostersButton", Wired::Button},
    {"BoosterShopCloseButton", Wired::Button},
    {"BoosterPanelCloseButton", Wired::Button},
    {"TimeWarp30Button", Wired::Button},
    {"TimeWarp60Button", Wired::Button},
    {"TimeWarp120Button", Wired::Button},
    {"TimeWarpCollectButton", Wired::Button},
    // Rewarded videos, the earning doubler, free gems and the timed offers' spot.
    {"LevelUpVideoButton", Wired::Button},
    {"VideoGemsButton", Wired::Button},
    {"PermanentEarningButton", Wired::Button},
    {"PermanentBoosterTimerText", Wired::Text},
    {"PermanentEarningTimerImage", Wired::Object},
    {"PermanentEarningTimer", Wired::Object},
    {"PermanentEarningTimerText", Wired::Text},
    {"FreeGemsButton", Wired::Button},
    {"FreeGemsFreeText", Wired::Text},
    {"FreeGemsTimerText", Wired::Text},
    {"BoosterShopTimerText", Wired::Text},
    {"BonusOffers", Wired::Object},
    // What the player is shown of the game going on: paid amounts, the new player's hint, the glows.
    {"PaidAmounts", Wired::Object},
    {"PaidAmount0", Wired::Text},
    {"PaidAmount1", Wired::Text},
    {"PaidAmount2", Wired::Text},
    {"PaidAmount3", Wired::Text},
    {"PaidAmount4", Wired::Text},
    {"PaidAmount5", Wired::Text},
    {"FirstBlockHint", Wired::Text},
    {"EmployeeEarningGlow", Wired::Image},
    {"EmployeeSpeedGlow", Wired::Image},
    {"EmployeeCountGlow", Wired::Image},
    // The welcome-back panel.
    {"WelcomeBackPanel", Wired::Object},
    {"WelcomeBackAwayText", Wired::Text},
    {"WelcomeBackLimitText", Wired::Text},
    {"WelcomeBackAmountText", Wired::Text},
    {"WelcomeBackCollectButton", Wired::Button},
};

UiVec2 ReadPos(const json& j, const Where& w) {
    float v[2];
    ReadNumbers(j, w, 2, kMaxUiLength, "reference units", v);
    return {v[0], v[1]};
}

// Goes through ReadPos, so an extent has the same upper limit as a position.
UiVec2 ReadSize(const json& j, const Where& w) {
    const UiVec2 size = ReadPos(j, w);
    // The test runs on the floats, so a number such as 1e-60, which a float can only hold as 0,
    // cannot pass as an extent.
    if (!(size.x > 0.0f && size.y > 0.0f)) w.Fail("every extent must be above 0");
    return size;
}

Rgba ReadColor(const json& j, const Where& w) {
    float c[4];
    ReadRgba(j, w, c);
    return {c[0], c[1], c[2], c[3]};
}

// Reads one layout file into its data form.
class Parser {
  public:
    // Keeps a reference to `sceneNames`, so the caller's set must outlive the parser.
    Parser(std::string_view file, const std::set<std::string, std::less<>>& sceneNames)
        : top_(file), sceneNames_(sceneNames) {}

    // Serves one layout per Parser: `index_` is never cleared, so names from an earlier call would
    // count as duplicates and shift the numbers CheckWidget relies on.
    UiLayoutData Parse(const json& root) {
        ExpectObject(root, top_, {"about", "canvas", "settings", "widgets"});
        // The text itself is dropped, as nothing in the layout carries it; the call is there for
        // the checks that reading makes.
        if (const json* about = Find(root, "about")) ReadString(*about, top_.Field("about"));
        UiLayoutData layout;
        const Where cw = top_.Field("canvas");
        const json& canvas = Need(root, top_, "canvas");
        ExpectObject(canvas, cw, {"name", "sortOrder"});
        layout.canvasName = ReadName(Need(canvas, cw, "name"), cw.Field("name"));
        // Has to come before ReadTree: the canvas takes number 0, which CheckWidget treats as "not
        // a widget", and the widgets follow from 1.
        Claim(layout.canvasName, cw.Field("name"));
        if (const json* order = Find(canvas, "sortOrder"))
            layout.sortOrder = ReadInt(*order, cw.Field("sortOrder"), -kMaxSortOrder, kMaxSortOrder);
        ReadTree(Need(root, top_, "widgets"), layout.widgets);
        if (const json* settings = Find(root, "settings")) ReadSettings(*settings, layout.settings);
        // Waits for the whole tree, since a wired widget may sit at any level and under any
        // parent.
        CheckWired(layout.widgets);
        layout.boosterButtons = CheckBoosterButtons(layout.widgets);
        return layout;
    }

  private:
    // A node still to read: where it sits before its name is known, its parent and its level.
    struct Pending {
        // Points into the parsed JSON, which must stay alive and unchanged until the stack is
        // empty.
        const json* node;
        Where at;
        int parent;
        size_t depth;
    };

    // Depth first with a stack of its own, in file order, so that a parent comes before its children and the
    // objects are created in the order the file lists them.
    void ReadTree(const json& list, std::vector<UiWidgetData>& out) {
        const Where lw = top_.Field("widgets");
        ReadArray(list, lw);
        std::vector<Pending> pending;
        // Pushed last to first, so the first entry is popped first. For A with children a1 and a2,
        // followed by B, the output is A, a1, a2, B with parents -1, 0, 0, -1. The countdown tests
        // before it decrements, so an empty list ends at once without wrapping the unsigned index.
        for (size_t i = list.size(); i-- > 0;) pending.push_back({&list[i], lw.Item(i), -1, 1});
        while (!pending.empty()) {
            // Moved out rather than referenced, because the pushes below may reallocate the stack.
            Pending p = std::move(pending.back());
            pending.pop_back();
            // The position this widget is about to take in `out`; its children carry it as their
            // parent.
            const int index = static_cast<int>(out.size());
            // Reset for each node, since ReadWidget sets it only when the node has a "children"
            // field.
            const json* children = nullptr;
            out.push_back(ReadWidget(*p.node, p.at, p.parent, children));
            // An empty "children" array counts as none, so even a widget at the deepest level may
            // have one.
            if (children == nullptr || children->empty()) continue;
            const Where kw = Owner(out.back().name).Field("children");
            // Checked before the children are pushed: a widget may sit at level kMaxUiDepth, but
            // nothing may hang below it.
            if (p.depth >= kMaxUiDepth)
                kw.Fail("nested deeper than " + std::to_string(kMaxUiDepth) + " levels below the canvas");
            for (size_t i = children->size(); i-- > 0;)
                pending.push_back({&(*children)[i], kw.Item(i), index, p.depth + 1});
        }
    }

    // Names a place by its widget instead of its position in the file, so a message reads like:
    // widget "ShopPanel".
    Where Owner(const std::string& name) const { return top_.Owner("widget \"" + name + "\""); }

    // Reads one node without its children, which it hands back through `children` for ReadTree to
    // queue. Messages use the position `at` until the name is known, and the widget's name from
    // then on.
    UiWidgetData ReadWidget(const json& node, const Where& at, int parent, const json*& children) {
        // Checked by hand because the name is looked up before ExpectObject runs, and that call
        // needs the name for its messages.
        if (!node.is_object()) at.Fail(std::string("expected an object, found ") + node.type_name());
        UiWidgetData d;
        d.name = ReadName(Need(node, at, "name"), at.Field("name"));
        d.parent = parent;
        const Where w = Owner(d.name);
        // This list has to be kept in step with the fields read below.
        ExpectObject(
            node, w,
            {"name", "pos", "size", "active", "image", "text", "button", "toggle", "scroll", "children"});
        Claim(d.name, w.Field("name"));
        // An image is not counted, so it may accompany any of the four kinds. A button with a
        // label needs the label in a widget of its own, as button and text together are refused.
        int kinds = 0;
        for (const char* k : {"text", "button", "toggle", "scroll"}) kinds += Find(node, k) ? 1 : 0;
        if (kinds > 1) w.Fail("takes at most one of text, button, toggle and scroll");
        if (const json* pos = Find(node, "pos")) d.pos = ReadPos(*pos, w.Field("pos"));
        // Only a bare grouping object, with no image and none of the four kinds, may leave the
        // size out; it then keeps the default.
        if (const json* size = Find(node, "size")) {
            d.size = ReadSize(*size, w.Field("size"));
        } else if (kinds > 0 || Find(node, "image")) {
            w.Field("size").Fail("missing (every widget needs one)");
        }
        if (const json* active = Find(node, "active")) d.active = ReadBool(*active, w.Field("active"));

        if (const json* n = Find(node, "image")) {
            const Where iw = w.Field("image");
            ExpectObject(*n, iw, {"sprite", "color", "fill", "raycastTarget"});
            // An empty object is enough to give the widget this part: emplace starts from the
            // defaults and each field left out keeps its own. The text, button, toggle and scroll
            // parts below work the same way.
            UiImageData& img = d.image.emplace();
            if (const json* v = Find(*n, "sprite")) img.sprite = ReadString(*v, iw.Field("sprite"));
            if (const json* v = Find(*n, "color")) img.color = ReadColor(*v, iw.Field("color"));
            if (const json* v = Find(*n, "fill")) img.fill = ReadFloat(*v, iw.Field("fill"), 0.0, 1.0);
            if (const json* v = Find(*n, "raycastTarget"))
                img.raycastTarget = ReadBool(*v, iw.Field("raycastTarget"));
        }
        if (const json* n = Find(node, "text")) {
            const Where tw = w.Field("text");
            ExpectObject(*n, tw, {"text", "fontSize", "color", "align"});
            UiTextData& t = d.text.emplace();
            if (const json* v = Find(*n, "text")) t.text = ReadString(*v, tw.Field("text"));
            if (const json* v = Find(*n, "fontSize")) {
                t.fontSize = ReadFloat(*v, tw.Field("fontSize"), 0.0, kMaxUiLength);
                // The range passed to ReadFloat starts at 0, so zero itself has to be turned away
                // here.
                if (!(t.fontSize > 0.0f)) tw.Field("fontSize").Fail("must be above 0");
            }
            if (const json* v = Find(*n, "color")) t.color = ReadColor(*v, tw.Field("color"));
            if (const json* v = Find(*n, "align")) {
                const std::string align = ReadString(*v, tw.Field("align"));
                // "center" assigns nothing and so relies on UiTextData starting out centred.
                if (align == "left") {
                    t.align = UiAlign::Left;
                } else if (align == "right") {
                    t.align = UiAlign::Right;
                } else if (align != "center") {
                    tw.Field("align").Fail("expected \"left\", \"center\" or \"right\"");
                }
            }
        }
        if (const json* n = Find(node, "button")) {
            const Where bw = w.Field("button");
            ExpectObject(*n, bw, {"interactable"});
            UiButtonData& b = d.button.emplace();
            if (const json* v = Find(*n, "interactable"))
                b.interactable = ReadBool(*v, bw.Field("interactable"));
        }
        if (const json* n = Find(node, "toggle")) {
            const Where gw = w.Field("toggle");
            ExpectObject(*n, gw, {"isOn"});
            UiToggleData& t = d.toggle.emplace();
            if (const json* v = Find(*n, "isOn")) t.isOn = ReadBool(*v, gw.Field("isOn"));
        }
        if (const json* n = Find(node, "scroll")) {
            const Where sw = w.Field("scroll");
            ExpectObject(*n, sw, {"contentHeight", "position"});
            UiScrollData& s = d.scroll.emplace();
            // Without an authored height the content is as tall as the view, so a view 900 units
            // high gets 900. The size must be read before this, and the check above guarantees
            // that a scroll widget has one.
            s.contentHeight = d.size.y;
            if (const json* v = Find(*n, "contentHeight"))
                s.contentHeight = ReadFloat(*v, sw.Field("contentHeight"), 0.0, kMaxUiLength);
            if (const json* v = Find(*n, "position"))
                s.position = ReadFloat(*v, sw.Field("position"), 0.0, 1.0);
        }
        // Points into the JSON document rather than copying the list.
        if (const json* list = Find(node, "children")) children = &ReadArray(*list, w.Field("children"));
        return d;
    }

    // Fields left out keep the values `out` came in with.
    void ReadSettings(const json& j, UiSettingsData& out) {
        const Where w = top_.Field("settings");
        ExpectObject(j, w, {"shopCoinLocation", "shopGemLocation", "levelUpGemPrice"});
        if (const json* v = Find(j, "shopCoinLocation"))
            out.shopCoinLocation = ReadFloat(*v, w.Field("shopCoinLocation"), 0.0, 1.0);
        if (const json* v = Find(j, "shopGemLocation"))
            out.shopGemLocation = ReadFloat(*v, w.Field("shopGemLocation"), 0.0, 1.0);
        if (const json* v = Find(j, "levelUpGemPrice"))
            out.levelUpGemPrice = ReadInt(*v, w.Field("levelUpGemPrice"), 0, kMaxLevelUpGemPrice);
    }

    // Reserves a name and gives it the next number, which is the index's size before the
    // insertion: 0 for the canvas, 1 for the first widget, 2 for the second.
    void Claim(const std::string& name, const Where& w) {
        if (sceneNames_.count(name) != 0)
            w.Fail("the name \"" + name + "\" is already used by an object of the scene");
        // On a duplicate, emplace inserts nothing and reports false.
        if (!index_.emplace(name, index_.size()).second) w.Fail("the name \"" + name + "\" is used twice");
    }

    // The first failure ends the parse, so of several missing widgets the one listed earliest in
    // kWired is reported.
    void CheckWired(const std::vector<UiWidgetData>& widgets) const {
        for (const auto& [name, need] : kWired) CheckWidget(widgets, name, need);
    }

    // The numbered booster buttons with their two labels each, from 0 without a gap; returns how many.
    size_t CheckBoosterButtons(const std::vector<UiWidgetData>& widgets) const {
        // Builds names such as "BoosterOption0PriceText" from 0 and "PriceText".
        auto name = [](size_t i, const char* what) { return "BoosterOption" + std::to_string(i) + what; };
        // The loop below may run one past the limit, which is enough to tell that there are too
        // many buttons without counting them all.
        size_t count = 0;
        while (count <= kMaxBoosterButtons && index_.count(name(count, "Button")) != 0) ++count;
        if (count == 0) Owner(name(0, "Button")).Fail("missing (the game needs at least one booster button)");
        // Here count is kMaxBoosterButtons + 1, so count - 1 is the number of the first button
        // beyond the limit.
        if (count > kMaxBoosterButtons)
            Owner(name(count - 1, "Button"))
                .Fail("more than the " + std::to_string(kMaxBoosterButtons) + " booster buttons allowed");
        // Number `count` is known to be absent, so the search for a stray starts one later. With
        // buttons 0, 1 and 3, count is 2, and finding 3 reports that BoosterOption2Button is
        // missing.
        for (size_t i = count + 1; i <= kMaxBoosterButtons; ++i)
            if (index_.count(name(i, "Button")) != 0)
                Owner(name(i, "Button"))
                    .Fail("booster buttons are numbered from 0 without a gap, and " + name(count, "Button") +
                          " is missing");
        // The count proves only that the names exist, and the canvas could hold one of them; this
        // makes sure that each is a widget of the right kind and has both labels.
        for (size_t i = 0; i < count; ++i) {
            CheckWidget(widgets, name(i, "Button"), Wired::Button);
            CheckWidget(widgets, name(i, "Text"), Wired::Text);
            CheckWidget(widgets, name(i, "PriceText"), Wired::Text);
        }
        return count;
    }

    // `widgets` must be the list that was filled alongside `index_`, or the numbers point at the
    // wrong entries.
    void CheckWidget(const std::vector<UiWidgetData>& widgets, std::string_view name, Wired need) const {
        const Where w = Owner(std::string(name));
        auto it = index_.find(name);
        // index_ counts the canvas first, so widget i sits at i + 1.
        if (it == index_.end() || it->second == 0) w.Fail("missing (the game needs it)");
        // Reached only for a real widget, because Fail above does not return. The third widget has
        // number 3 and is found at widgets[2].
        const UiWidgetData& d = widgets[it->second - 1];
        // Stays null when the widget has what is asked of it; otherwise it holds the wording for
        // the message.
        const char* kind = nullptr;
        switch (need) {
            case Wired::Object:
                break;
            case Wired::Image:
                if (!d.image) kind = "an image";
                break;
            case Wired::Text:
                if (!d.text) kind = "a text";
                break;
            case Wired::Button:
                if (!d.button) kind = "a button";
                break;
            case Wired::Toggle:
                if (!d.toggle) kind = "a toggle";
                break;
            case Wired::Scroll:
                if (!d.scroll) kind = "a scroll view";
                break;
        }
        if (kind) w.Fail(std::string("must be ") + kind + " (the game wires it as one)");
    }

    // The root of every place named in a message; the others are derived from it.
    Where top_;
    // Not owned; these names belong to objects outside the layout file.
    const std::set<std::string, std::less<>>& sceneNames_;
    std::map<std::string, size_t, std::less<>>
        index_;  // every name in the file: the canvas, then each widget
};

}  // namespace

// The JSON and the parser are temporaries that last until the return statement is done, which
// covers all pointers kept into the tree. A failure leaves by exception, so the caller never gets
// a partly read layout.
UiLayoutData ParseUiLayout(std::string_view jsonText, std::string_view fileName,
                           const std::set<std::string, std::less<>>& sceneNames) {
    return Parser(fileName, sceneNames).Parse(ParseJson(jsonText, fileName));
}

}  // namespace scenes
