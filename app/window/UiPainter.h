// Draws the engine's widgets with Dear ImGui's draw lists, scaled from reference units into the letterbox.
#pragma once
#include <string_view>

#include "app/window/Letterbox.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

struct ImDrawList;
struct ImFont;

namespace window {

/// The colour an image shows: its own colour, or a colour named by its sprite when the colour is white.
engine::Color SpriteColor(std::string_view sprite, engine::Color color);

/// The body the window gives a button without a picture of its own: dark enough for white text on it.
inline constexpr engine::Color kPlainButtonColor{0.22f, 0.46f, 0.72f, 1};

/// Paints every widget of ui::DrawList each frame.
class UiPainter {
  public:
    /// Font sizes loaded into the atlas; text picks the smallest that is not smaller than it needs.
    static constexpr float kFontSizes[] = {18.0f, 36.0f, 72.0f};

    /// Loads the TTF at each of kFontSizes (the built-in font when the file is missing) into the current
    /// ImGui context; `pixelScale` is drawable pixels per window unit. Returns false if the file was missing.
    bool LoadFonts(const char* ttfPath, float pixelScale);
    /// Draws the widgets into `list` inside `box` (window units).
    void Paint(engine::Engine& engine, const Letterbox& box, ImDrawList& list) const;
    /// The height, in window units, of one line of `text` as Paint draws it inside `box`: the font size at
    /// the box's scale, shrunk when the widest line overflows the label. Needs the fonts loaded and built.
    float DrawnTextSize(const engine::Text& text, const Letterbox& box) const;
    /// The width, in window units, of the widest line of `text` as Paint draws it inside `box`.
    float DrawnTextWidth(const engine::Text& text, const Letterbox& box) const;

  private:
    ImFont* FontFor(float sizeInWindowUnits) const;
    /// The widest line of `text` in `font` at `size` (window units).
    static float Widest(const engine::Text& text, ImFont* font, float size);
    ImFont* fonts_[3] = {};
    float pixelScale_ = 1;
};

}  // namespace window
