// Every label of every UI content file stands out from what lies beneath it by at least 4.5:1 (WCAG AA),
// worked out from the files' own colours and places alone.
//
// The rule (tests/common/Contrast.h): beneath a label lie the 3D view, taken as black and as white since it
// can show anything, then every picture drawn before the label that covers the point, each composited by its
// alpha. A picture counts when it is drawn whenever the label is: its own and its parents' "active" flags are
// on, or it shares the label's parent chain (opening a panel shows all of the panel). The text is taken to
// fill its box's width and to stand one font size high a line, centred in the box; five points of that area
// are judged. Bars are judged full and empty; labels on a control that is not pressable are exempt, as WCAG
// has it, and an accept button that wakes later is judged on its awake picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/UiPainter.h"
#include "engine/Ui.h"
#include "scenes/ConsentPopupData.h"
#include "scenes/LoadingScreenData.h"
#include "scenes/RewardsData.h"
#include "scenes/UiLayoutData.h"
#include "tests/common/Contrast.h"

namespace {

using nlohmann::json;

std::string Authored(const std::string& file) {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

engine::Color C(scenes::Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

engine::Rect Box(engine::Vec2 centre, scenes::UiVec2 size) {
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
}

// Where a label's glyphs may stand: its box's width, one font size high a line, centred in the box.
engine::Rect Glyphs(engine::Rect box, const std::string& text, float fontSize) {
    float h = fontSize * static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
    return {box.x, box.y + (box.h - h) * 0.5f, box.w, h};
}

// One row of the table: a label, where its text stands, its ink and what lies beneath it.
struct Label {
    std::string file, name;
    engine::Rect glyphs;
    engine::Color ink;
    std::vector<contrast::Layer> beneath;
};

contrast::Layer Picture(engine::Rect rect, const std::string& sprite, scenes::Rgba colour,
                        const std::string& name, float fill = 1.0f) {
    return {rect, window::SpriteColor(sprite, C(colour)), contrast::IsBar(sprite, fill), name};
}

// The labels of a main-screen layout (ui_gameplay.json).
std::vector<Label> LayoutLabels(const scenes::UiLayoutData& ui, const std::string& file) {
    const auto& ws = ui.widgets;
    std::vector<engine::Vec2> centre(ws.size());
    for (size_t i = 0; i < ws.size(); ++i) {
        engine::Vec2 origin =
            ws[i].parent < 0 ? engine::Vec2{0, 0} : centre[static_cast<size_t>(ws[i].parent)];
        centre[i] = {origin.x + ws[i].pos.x, origin.y + ws[i].pos.y};
    }
    auto onChain = [&ws](int o, size_t label) {
        for (int p = static_cast<int>(label); p >= 0; p = ws[static_cast<size_t>(p)].parent)
            if (p == o) return true;
        return false;
    };
    auto shownWith = [&](size_t w, size_t label) {
        for (int o = static_cast<int>(w); o >= 0; o = ws[static_cast<size_t>(o)].parent)
            if (!ws[static_cast<size_t>(o)].active && !onChain(o, label)) return false;
        return true;
    };
    auto onSleepingControl = [&ws](size_t label) {
        for (int o = static_cast<int>(label); o >= 0; o = ws[static_cast<size_t>(o)].parent)
            if (ws[static_cast<size_t>(o)].button && !ws[static_cast<size_t>(o)].button->interactable)
                return true;
        return false;
    };

    std::vector<Label> labels;
    for (size_t i = 0; i < ws.size(); ++i) {
        if (!ws[i].text || onSleepingControl(i)) continue;
        const scenes::UiTextData& t = *ws[i].text;
        Label l{file, ws[i].name, Glyphs(Box(centre[i], ws[i].size), t.text, t.fontSize), C(t.color), {}};
        // A widget's own picture is drawn beneath its own text.
        for (size_t j = 0; j <= i; ++j) {
            if (!shownWith(j, i)) continue;
            if (ws[j].image)
                l.beneath.push_back(Picture(Box(centre[j], ws[j].size), ws[j].image->sprite,
                                            ws[j].image->color, ws[j].name, ws[j].image->fill));
            else if (ws[j].button)
                l.beneath.push_back(
                    {Box(centre[j], ws[j].size), window::kPlainButtonColor, false, ws[j].name});
        }
        labels.push_back(std::move(l));
    }
    return labels;
}

// The consent popup's labels: over the dim and the panel, the buttons' over their pictures too.
std::vector<Label> ConsentLabels(const scenes::ConsentPopupData& p, const scenes::PictureData& awakeAccept) {
    const std::string file = "GDPR.GDPRCanvas.json";
    const engine::Vec2 at{p.panelPos.x, p.panelPos.y};
    auto place = [&at](scenes::UiVec2 pos, scenes::UiVec2 size) {
        return Box({at.x + pos.x, at.y + pos.y}, size);
    };
    std::vector<contrast::Layer> panel{
        {{0, 0, engine::kReferenceWidth, engine::kReferenceHeight}, C(p.backdrop), false, "GDPRBackdrop"},
        Picture(Box(at, p.panelSize), p.panel.sprite, p.panel.color, scenes::kConsentPanel)};
    for (const scenes::ConsentSwitchData* s : {&p.confirm, &p.consent}) {
        panel.push_back(
            Picture(place(s->pos, s->size), p.switchTrack.sprite, p.switchTrack.color, "GDPR switch track"));
        panel.push_back({place(s->pos, s->size),
                         window::SpriteColor(p.switchFill.sprite, C(p.switchFill.color)), true,
                         "GDPR switch fill"});
    }
    std::vector<Label> labels;
    auto text = [&](const char* name, const scenes::ConsentTextData& t) {
        labels.push_back({file, name, Glyphs(place(t.pos, t.size), t.text, t.fontSize), C(t.color), panel});
    };
    auto button = [&](const std::string& name, const scenes::ConsentButtonData& b,
                      const scenes::PictureData& pic) {
        Label l{file, name + "Label", Glyphs(place(b.pos, b.size), b.text, b.fontSize), C(b.textColor),
                panel};
        l.beneath.push_back(Picture(place(b.pos, b.size), pic.sprite, pic.color, name));
        labels.push_back(std::move(l));
    };
    text("GDPRTitle", p.title);
    text("GDPRBody", p.body);
    text("GDPRConfirmSliderLabel", p.confirm.label);
    text("GDPRConsentSliderLabel", p.consent.label);
    button(scenes::kPrivacyButton, p.privacyLink, p.privacyLink.picture);
    button(scenes::kValidateButton, p.accept, awakeAccept);
    return labels;
}

// The loading screen's title over its background.
std::vector<Label> LoadingLabels(const scenes::LoadingScreenData& s) {
    const engine::Rect screen{0, 0, engine::kReferenceWidth, engine::kReferenceHeight};
    return {{"ui_loading.json",
             "LoadingTitle",
             Glyphs(Box({s.title.pos.x, s.title.pos.y}, s.title.size), s.title.text, s.title.fontSize),
             C(s.title.color),
             {{screen, C(s.background), false, "LoadingBackground"}}}};
}

// A timed offer's title and caption lie inside its picture, clear of the fill bar along its bottom edge: they
// are judged on the picture over the 3D view.
std::vector<Label> OfferLabels(const scenes::RewardsData& r) {
    std::vector<Label> labels;
    for (const scenes::BonusOfferData& o : r.offers) {
        const std::vector<std::string> names = scenes::OfferObjectNames(o);
        const engine::Rect all = Box({0, 0}, o.size);
        const engine::Rect middle{all.x + all.w * 0.25f, all.y + all.h * 0.25f, all.w * 0.5f, all.h * 0.5f};
        for (size_t n : {size_t{2}, size_t{3}})
            labels.push_back({"rewards.json",
                              names.at(n),
                              middle,
                              C(o.textColor),
                              {Picture(all, o.picture.sprite, o.picture.color, names[0])}});
    }
    return labels;
}

std::vector<Label> AllLabels(const std::function<std::string(const std::string&)>& read) {
    std::vector<Label> all =
        LayoutLabels(scenes::ParseUiLayout(read("ui_gameplay.json"), "ui_gameplay.json"), "ui_gameplay.json");
    auto add = [&all](std::vector<Label> more) {
        std::move(more.begin(), more.end(), std::back_inserter(all));
    };
    add(ConsentLabels(scenes::ParseConsentPopup(read("GDPR.GDPRCanvas.json"), "GDPR.GDPRCanvas.json"),
                      scenes::ParsePicture(read("GDPR.btn_gdpr_ok.json"), "GDPR.btn_gdpr_ok.json")));
    add(LoadingLabels(scenes::ParseLoadingScreen(read("ui_loading.json"), "ui_loading.json")));
    add(OfferLabels(scenes::ParseRewards(read("rewards.json"), "rewards.json")));
    return all;
}

// A label below 4.5:1, and what it came to.
struct Fault {
    std::string name, message;
};

std::vector<Fault> Faint(const std::vector<Label>& labels) {
    std::vector<Fault> out;
    for (const Label& l : labels) {
        contrast::Verdict v = contrast::Judge(l.ink, l.beneath, contrast::Samples(l.glyphs));
        if (v.ratio < contrast::kMinRatio) {
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.2f:1", v.ratio);
            out.push_back(
                {l.name, l.file + ": label \"" + l.name + "\" is " + ratio + " over " + v.backdrop});
        }
    }
    return out;
}

TEST(Contrast, MatchesTheWcagFigures) {
    const struct {
        contrast::Rgb a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, 21.0},
        {{1, 1, 1}, {1, 1, 1}, 1.0},
        {{118 / 255.0, 118 / 255.0, 118 / 255.0}, {1, 1, 1}, 4.54},  // the palest grey that passes on white
        {{1, 1, 1}, {1, 0.8, 0.25}, 1.5},                            // white on the shop's coin tab, before
    };
    for (const auto& c : cases) EXPECT_NEAR(contrast::Ratio(c.a, c.b), c.ratio, 0.01) << c.ratio;
    contrast::Rgb half = contrast::Over({1, 1, 1}, {0, 0, 0, 0.5f});
    EXPECT_NEAR(half.r, 0.5, 1e-6);
}

TEST(Contrast, EveryAuthoredLabelPassesAgainstWhatLiesBeneathIt) {
    const std::vector<Label> labels = AllLabels(Authored);
    ASSERT_GT(labels.size(), 90u);
    for (const Fault& f : Faint(labels)) ADD_FAILURE() << f.message;
}

TEST(Contrast, EveryContentFileWithLabelsIsJudged) {
    const std::set<std::string> judged{"ui_gameplay.json", "GDPR.GDPRCanvas.json", "ui_loading.json",
                                       "rewards.json"};
    for (const auto& entry : std::filesystem::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content")) {
        const std::string text = Authored(entry.path().filename().string());
        bool labels =
            text.find("\"fontSize\"") != std::string::npos || text.find("\"caption\"") != std::string::npos;
        if (labels) {
            EXPECT_TRUE(judged.count(entry.path().filename().string())) << entry.path();
        }
    }
}

// The rule catches the faults it is there for: each edit of the authored files makes exactly the labels named
// fall short.
TEST(Contrast, FaultsAreCaughtAndNamed) {
    const struct {
        const char* what;
        const char* file;
        std::function<void(json&)> edit;
        std::vector<std::string> faint;
    } cases[] = {
        {"white on the old yellow coin tab",
         "ui_gameplay.json",
         [](json& j) {
             for (json& w : j["widgets"])
                 if (w["name"] == "ShopPanel")
                     for (json& c : w["children"])
                         if (c["name"] == "ShopCoinsTabButton")
                             c["children"][0]["text"]["color"] = {1, 1, 1, 1};
         },
         {"ShopCoinsTabLabel"}},
        {"the top bar gone: the money and gem counts over the 3D view",
         "ui_gameplay.json",
         [](json& j) {
             for (json& w : j["widgets"])
                 if (w["name"] == "TopBar") w["image"]["color"] = {0.1, 0.12, 0.2, 0};
         },
         {"TotalGemsText", "TotalMoneyText"}},
        {"the level text's plate gone: the level text over the 3D view",
         "ui_gameplay.json",
         [](json& j) {
             for (json& w : j["widgets"])
                 if (w["name"] == "LevelTextPlate") w["image"]["color"] = {0.1, 0.12, 0.2, 0};
         },
         {"LevelText"}},
        {"without its own window, a panel's labels lie on the dim, not on another hidden panel's window",
         "ui_gameplay.json",
         [](json& j) {
             for (json& w : j["widgets"])
                 if (w["name"] == "NextWorldPanel") w["children"][0]["image"]["color"] = {0, 0, 0, 0};
         },
         {"NextWorldInfoText", "NextWorldTitle"}},
        {"the level bar's label on the fill when empty",
         "ui_gameplay.json",
         [](json& j) {
             for (json& w : j["widgets"])
                 if (w["name"] == "LevelFillBarParent") w["image"]["color"] = {0.9, 0.9, 0.9, 1};
         },
         {"LevelFillBarLabel"}},
        {"a translucent offer",
         "rewards.json",
         [](json& j) { j["offers"][0]["picture"]["color"][3] = 0.5; },
         {"GemChestOfferCaption", "GemChestOfferTitle"}},
        {"a pale accept button once awake",
         "GDPR.btn_gdpr_ok.json",
         [](json& j) {
             j["color"] = {0.5, 0.85, 0.5, 1};
         },
         {"GDPRValidateButtonLabel"}},
        {"a see-through loading background",
         "ui_loading.json",
         [](json& j) { j["background"][3] = 0.2; },
         {"LoadingTitle"}},
    };
    for (const auto& c : cases) {
        auto read = [&c](const std::string& file) {
            if (file != c.file) return Authored(file);
            json j = json::parse(Authored(file));
            c.edit(j);
            return j.dump();
        };
        std::vector<std::string> names;
        for (const Fault& f : Faint(AllLabels(read))) names.push_back(f.name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.faint) << c.what;
    }
}

}  // namespace
