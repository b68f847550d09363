#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/ContentError.h"
#include "scenes/IslandData.h"

// The authored main screen as plain data: what scenes/content/ui_gameplay.json holds once it has been
// checked.
//
// Lengths are reference units of the 1080 x 1920 portrait screen, x right and y down. A widget's `pos` is the
// centre of its rectangle relative to its parent's centre (top-level widgets are relative to the canvas at
// the top-left corner). What a widget leaves out reads as the defaults below, which are the engine widgets'
// own.
namespace scenes {

// The layout's limits; content beyond them is a ContentError that names the limit.
/// Every position, size, font size and scroll height, in reference units either way (the screen is 1080
/// wide).
inline constexpr double kMaxUiLength = 10000.0;
/// Levels of `children` below the canvas: the engine walks a tree's parents and children recursively.
inline constexpr size_t kMaxUiDepth = 32;
/// The canvas's sort order either way.
inline constexpr int kMaxSortOrder = 1000;
/// The gems the level-up panel may ask for.
inline constexpr int kMaxLevelUpGemPrice = 1000000;
/// Booster buttons on the booster panel, "BoosterOption0Button" up: one per booster option.
inline constexpr size_t kMaxBoosterButtons = 8;
/// Labels of paid amounts, "PaidAmount0" to "PaidAmount5": as many as may rise at once.
inline constexpr size_t kPaidAmountLabels = 6;

// A point or extent in reference units.
struct UiVec2 {
    float x = 0.0f;
    float y = 0.0f;
};

enum class UiAlign { Left, Center, Right };

// A picture (or a plain coloured rectangle), drawn beneath the widget it dresses.
struct UiImageData {
    std::string sprite;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    float fill = 1.0f;  // how much is drawn, from the left edge, 0 to 1
    bool raycastTarget = false;
};

// A label.
struct UiTextData {
    std::string text;
    float fontSize = 48.0f;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    UiAlign align = UiAlign::Center;
};

struct UiButtonData {
    bool interactable = true;
};

struct UiToggleData {
    bool isOn = true;
};

// A vertically scrolling area; `position` 1 is the top, 0 the bottom.
struct UiScrollData {
    float contentHeight = 0.0f;  // the widget's height when not authored
    float position = 1.0f;
};

// One node of the tree: a plain object (a panel, a group) or a widget with an image and at most one of
// text, button, toggle and scroll.
struct UiWidgetData {
    std::string name;
    int parent = -1;  // index into UiLayoutData::widgets; -1 for the canvas
    UiVec2 pos;
    UiVec2 size;  // above 0 whenever given; required for a widget
    bool active = true;
    std::optional<UiImageData> image;
    std::optional<UiTextData> text;
    std::optional<UiButtonData> button;
    std::optional<UiToggleData> toggle;
    std::optional<UiScrollData> scroll;
};

// Values the panels take from the layout; absent ones keep the panels' own.
struct UiSettingsData {
    std::optional<float> shopCoinLocation;  // 0 (bottom) to 1 (top)
    std::optional<float> shopGemLocation;   // 0 (bottom) to 1 (top)
    std::optional<int> levelUpGemPrice;     // whole gems, 0 to kMaxLevelUpGemPrice
};

// The whole main screen.
struct UiLayoutData {
    std::string canvasName;
    int sortOrder = 0;
    std::vector<UiWidgetData> widgets;  // depth first in file order: every parent before its children
    UiSettingsData settings;
    /// How many booster buttons the booster panel has: "BoosterOption0Button" to "BoosterOption<n-1>Button",
    /// each with the labels "BoosterOption<i>Text" and "BoosterOption<i>PriceText"; 1 to kMaxBoosterButtons.
    size_t boosterButtons = 0;
};

/// Parses and checks a layout file, including that every widget the gameplay screen wires by name is there
/// and carries what it is wired as; throws ContentError naming `fileName` and the widget and field at fault.
/// `sceneNames` are the objects already in the scene: buttons and panels are found by name across the whole
/// scene, so a widget may not share one.
UiLayoutData ParseUiLayout(std::string_view jsonText, std::string_view fileName,
                           const std::set<std::string, std::less<>>& sceneNames = {});

}  // namespace scenes
