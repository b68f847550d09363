// The window's icon, drawn when the window opens.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "app/window/WindowIcon.h"

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel At(const window::PixelImage& image, float x, float y) {
    const int px = static_cast<int>(x * static_cast<float>(image.width));
    const int py = static_cast<int>(y * static_cast<float>(image.height));
    const uint8_t* p = &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(image.width) + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, ShowsTheHouseOnItsIslandInTheSeaInsideARoundEdge) {
    for (int size : {16, 32, 64, 256}) {
        SCOPED_TRACE(size);
        const window::PixelImage icon = window::GameIcon(size);
        // These are assertions because At reads without a bounds check; a wrong size must stop the
        // test first.
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size * size * 4));
        // Clear in the corners, solid inside.
        for (auto [x, y] : {std::pair{0.02f, 0.02f}, {0.98f, 0.02f}, {0.02f, 0.98f}, {0.98f, 0.98f}})
            EXPECT_EQ(At(icon, x, y).a, 0) << x << "," << y;
        const Pixel roof = At(icon, 0.5f, 0.36f), wall = At(icon, 0.36f, 0.55f), sea = At(icon, 0.5f, 0.1f),
                    grass = At(icon, 0.2f, 0.70f);
        for (const Pixel& p : {roof, wall, sea, grass}) EXPECT_EQ(p.a, 255);
        // Margins between channels leave room for shading and for blending at small sizes. The
        // walls' 600 is out of 765 for pure white.
        EXPECT_GT(roof.r, roof.g + 80) << "a red roof";
        EXPECT_GT(sea.b, sea.r + 80) << "blue sea";
        EXPECT_GT(grass.g, grass.b + 50) << "a green island";
        EXPECT_GT(wall.r + wall.g + wall.b, 600) << "light walls";
    }
}

TEST(WindowIcon, SettingItNeedsNoVideoAndToleratesNoWindow) {
    // Without a window there is nothing to set; with one (a hidden window on the dummy driver), SDL takes
    // the picture.
    window::SetGameIcon(nullptr);
    // A driver named in the environment is kept; otherwise the dummy driver allows a window
    // without a display.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver ? driver : "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("icon", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << SDL_GetError();
    }
    // SDL keeps an old error until it is cleared, so this makes the check below speak for
    // SetGameIcon alone.
    SDL_ClearError();
    window::SetGameIcon(w);
    EXPECT_STREQ(SDL_GetError(), "");
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
