#include "app/window/WindowIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace window {
namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kSea{46, 134, 193, 255};
constexpr Rgba kSand{236, 214, 160, 255};
constexpr Rgba kGrass{88, 170, 72, 255};
constexpr Rgba kWall{246, 238, 222, 255};
constexpr Rgba kRoof{204, 62, 48, 255};
constexpr Rgba kDoor{110, 72, 44, 255};
constexpr Rgba kRim{24, 70, 110, 255};

// Whether (x, y) lies in the ellipse about (cx, cy) with radii rx, ry; all in units of the icon's side.
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// What the icon shows at (x, y), in units of its side (0..1, y down).
Rgba At(float x, float y) {
    const float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
    if (r > 0.49f) return {0, 0, 0, 0};
    // The roof: a triangle over the walls.
    const float roofTop = 0.18f, roofBase = 0.42f, roofHalf = 0.26f;
    if (y >= roofTop && y <= roofBase &&
        std::abs(x - 0.5f) <= roofHalf * (y - roofTop) / (roofBase - roofTop))
        return kRoof;
    if (x >= 0.43f && x <= 0.55f && y >= 0.52f && y <= 0.66f) return kDoor;
    if (x >= 0.30f && x <= 0.70f && y > roofBase && y <= 0.66f) return kWall;
    if (r > 0.45f) return kRim;
    if (InEllipse(x, y, 0.5f, 0.70f, 0.36f, 0.13f)) return kGrass;
    if (InEllipse(x, y, 0.5f, 0.73f, 0.42f, 0.15f)) return kSand;
    return kSea;
}

}  // namespace

PixelImage GameIcon(int size) {
    PixelImage image;
    size = std::max(size, 1);
    image.width = image.height = size;
    image.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    // Four samples a pixel keep the edges smooth at the small sizes a task bar uses.
    constexpr float kOffsets[] = {0.25f, 0.75f};
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float sum[4] = {0, 0, 0, 0};
            for (float oy : kOffsets)
                for (float ox : kOffsets) {
                    const Rgba c = At((static_cast<float>(px) + ox) / static_cast<float>(size),
                                      (static_cast<float>(py) + oy) / static_cast<float>(size));
                    // Colours weighted by their cover, so the transparent outside does not darken the rim.
                    const float a = c.a / 255.0f;
                    sum[0] += c.r * a;
                    sum[1] += c.g * a;
                    sum[2] += c.b * a;
                    sum[3] += a;
                }
            uint8_t* out = &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + px) * 4];
            for (int i = 0; i < 3; ++i)
                out[i] = sum[3] > 0 ? static_cast<uint8_t>(std::lround(sum[i] / sum[3])) : 0;
            out[3] = static_cast<uint8_t>(std::lround(sum[3] / 4.0f * 255.0f));
        }
    return image;
}

void SetGameIcon(SDL_Window* window) {
    if (!window) return;
    constexpr int kSize = 64;
    PixelImage icon = GameIcon(kSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;  // a window without its icon still plays
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace window
