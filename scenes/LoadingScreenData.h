#pragma once

#include <string>
#include <string_view>

#include "scenes/ContentError.h"
#include "scenes/UiLayoutData.h"

// The start-up scene's loading screen as plain data: what scenes/content/ui_loading.json holds once it has
// been checked. Lengths are reference units of the 1080 x 1920 portrait screen, x right and y down, and every
// `pos` is a centre on that screen; the background covers the whole screen.
namespace scenes {

/// Dots the loading screen may blink through.
inline constexpr int kMaxLoadingDots = 12;
/// Seconds between two steps of the dots, at most.
inline constexpr double kMaxBlinkSeconds = 10.0;

// The game's name over the background.
struct LoadingTitleData {
    std::string text;  // not empty
    UiVec2 pos;
    UiVec2 size;  // above 0
    float fontSize = 48.0f;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A row of dots centred on `pos`, `spacing` apart centre to centre.
struct LoadingDotsData {
    int count = 3;  // 1 to kMaxLoadingDots
    UiVec2 pos;
    float size = 30.0f;  // each dot's width and height, above 0
    float spacing = 60.0f;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    float timeToBlink = 0.5f;  // above 0, up to kMaxBlinkSeconds
};

// The whole loading screen.
struct LoadingScreenData {
    int sortOrder = 100;  // draws above the gameplay screen until the overlay is hidden
    Rgba background{0.0f, 0.0f, 0.0f, 1.0f};
    LoadingTitleData title;
    LoadingDotsData dots;
};

/// Parses and checks a loading-screen file; throws ContentError naming `fileName` and the section and field
/// at fault.
LoadingScreenData ParseLoadingScreen(std::string_view jsonText, std::string_view fileName);

}  // namespace scenes
