// The contrast rule that the layout tests and the window's readability test judge labels by.
//
// A label's ink is compared with the colour beneath it, which is worked out the way the window paints: the 3D
// view at the bottom, then every picture under the label composited over it in drawing order, each by its
// alpha. The 3D view can show anything (sky, sea, a roof, a spark), so it is taken both as black and as
// white, and a label counts only as clear as its worse case: a label needs a plate opaque enough that neither
// shows through. A bar (a picture filled partway, or a fill the game drains) is judged both full and empty. A
// label that fades in is judged at its fullest.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ui.h"

namespace contrast {

/// WCAG AA for normal text.
inline constexpr double kMinRatio = 4.5;

/// An opaque sRGB colour, 0 to 1 a channel.
struct Rgb {
    double r, g, b;
};

/// The WCAG relative luminance of an sRGB colour.
inline double Luminance(Rgb c) {
    auto lin = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

/// The WCAG contrast ratio of two colours, 1 to 21.
inline double Ratio(Rgb a, Rgb b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// `top` painted over `under` as the window blends: in sRGB, by alpha.
inline Rgb Over(Rgb under, engine::Color top) {
    double a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a)};
}

/// One picture drawn beneath a label, in reference units.
struct Layer {
    engine::Rect rect;
    engine::Color colour;  // as the window paints it
    bool bar = false;      // may show empty
    std::string name;
};

/// Whether a picture is a bar the game fills: drawn partway now, or a fill sprite.
inline bool IsBar(const std::string& sprite, float fillAmount) {
    return fillAmount < 1.0f || sprite.find("fill") != std::string::npos;
}

/// The points of `glyphs` (where a label's text stands) that are judged: its centre, near each end and
/// near its top and bottom.
inline std::vector<engine::Vec2> Samples(engine::Rect glyphs) {
    auto at = [&glyphs](float fx, float fy) {
        return engine::Vec2{glyphs.x + glyphs.w * fx, glyphs.y + glyphs.h * fy};
    };
    return {at(0.5f, 0.5f), at(0.1f, 0.5f), at(0.9f, 0.5f), at(0.5f, 0.2f), at(0.5f, 0.8f)};
}

/// A label's worst contrast and what lay beneath it there.
struct Verdict {
    double ratio = 1e9;
    std::string backdrop;
};

/// The lowest contrast of `ink` at any of `points` over `layers` (bottom first) on the 3D view.
inline Verdict Judge(engine::Color ink, const std::vector<Layer>& layers,
                     const std::vector<engine::Vec2>& points) {
    if (ink.a <= 0) ink.a = 1;
    struct Look {
        Rgb colour;
        std::string what;
    };
    Verdict worst;
    for (engine::Vec2 p : points) {
        std::vector<Look> looks{{{0, 0, 0}, "3D view (black)"}, {{1, 1, 1}, "3D view (white)"}};
        for (const Layer& l : layers) {
            if (l.colour.a <= 0 || !l.rect.Contains(p)) continue;
            std::vector<Look> next;
            for (const Look& b : looks) {
                if (l.bar) next.push_back({b.colour, b.what + " + empty " + l.name});
                next.push_back(
                    {Over(b.colour, l.colour), l.colour.a >= 1 ? l.name : b.what + " + " + l.name});
            }
            // Looks that came out the same are one look.
            looks.clear();
            for (const Look& n : next)
                if (std::none_of(looks.begin(), looks.end(), [&n](const Look& k) {
                        return k.colour.r == n.colour.r && k.colour.g == n.colour.g &&
                               k.colour.b == n.colour.b;
                    }))
                    looks.push_back(n);
        }
        for (const Look& b : looks)
            if (double r = Ratio(Over(b.colour, ink), b.colour); r < worst.ratio) worst = {r, b.what};
    }
    return worst;
}

}  // namespace contrast
