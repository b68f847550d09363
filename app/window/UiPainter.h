// Draws the engine's widgets with Dear ImGui's draw lists, scaled from reference units into the letterbox.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "app/window/GlFunctions.h"
#include "app/window/Letterbox.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

struct ImDrawList;
struct ImFont;

namespace window {

/// The colour an image shows: its own colour, or a colour named by its sprite when the colour is white.
engine::Color SpriteColor(std::string_view sprite, engine::Color color);

/// Whether the widget's object or one above it is a control that cannot be pressed now: the window draws
/// such a widget greyed.
bool UnderDisabledControl(const engine::Widget& w);

/// The body the window gives a button without a picture of its own: dark enough for white text on it.
inline constexpr engine::Color kPlainButtonColor{0.22f, 0.46f, 0.72f, 1};

/// Drawable pixels [x0, x1) x [y0, y1), counted from the top-left corner, rows going down.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

/// One frame's widgets in drawing order, and where each paints its own opaque colour (worth counting).
struct UiPlan {
    std::vector<engine::Widget*> widgets;
    std::vector<PixelRect> solid;
    /// The box in drawable pixels, when its edges fall on whole pixels.
    std::optional<PixelRect> whole;
    /// The largest of `solid`: nothing drawn before the interface shows there.
    PixelRect cover;
};

/// Paints every widget of ui::DrawList each frame.
class UiPainter {
  public:
    /// Font sizes loaded into the atlas; text picks the smallest that is not smaller than it needs.
    static constexpr float kFontSizes[] = {18.0f, 36.0f, 72.0f};

    /// Loads the TTF at each of kFontSizes (the built-in font when the file is missing) into the current
    /// ImGui context; `pixelScale` is drawable pixels per window unit. Returns false if the file was missing.
    bool LoadFonts(const char* ttfPath, float pixelScale);
    /// This frame's widgets inside `box` (window units); `pixelScale` is drawable pixels per window unit
    /// along each axis. Its cover is empty when no widget hides enough to be worth leaving anything out.
    UiPlan Plan(engine::Engine& engine, const Letterbox& box, engine::Vec2 pixelScale) const;
    /// Draws the planned widgets into `list`, leaving out what an opaque widget hides of those before it;
    /// with `gl` (the context the list is drawn in), the inside of an opaque picture goes unblended.
    void Paint(const UiPlan& plan, const Letterbox& box, ImDrawList& list, engine::Vec2 pixelScale,
               const GlFunctions* gl = nullptr) const;
    /// Plans and draws in one go.
    void Paint(engine::Engine& engine, const Letterbox& box, ImDrawList& list,
               engine::Vec2 pixelScale = {1, 1}) const {
        Paint(Plan(engine, box, pixelScale), box, list, pixelScale);
    }
    /// The height, in window units, of one line of `text` as Paint draws it inside `box`: the font size at
    /// the box's scale, shrunk when the widest line overflows the label. Needs the fonts loaded and built.
    float DrawnTextSize(const engine::Text& text, const Letterbox& box) const;
    /// The width, in window units, of the widest line of `text` as Paint draws it inside `box`.
    float DrawnTextWidth(const engine::Text& text, const Letterbox& box) const;
    /// Draws every shape but text with `texture` from now on (null: with the font atlas, as text is), so that
    /// a renderer can tell them apart and draw them without reading the atlas.
    void SetSolidTexture(void* texture) { solidTexture_ = texture; }

  private:
    ImFont* FontFor(float sizeInWindowUnits) const;
    /// The widest line of `text` in `font` at `size` (window units).
    static float Widest(const engine::Text& text, ImFont* font, float size);
    ImFont* fonts_[3] = {};
    float pixelScale_ = 1;
    void* solidTexture_ = nullptr;
};

}  // namespace window
