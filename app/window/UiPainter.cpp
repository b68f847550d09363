#include "app/window/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace window {
namespace {

ImU32 ToImColor(engine::Color c) {
    // Clamping keeps a channel from spilling into its neighbours in the packed value; adding 0.5
    // rounds to nearest, so 0.5 becomes 128.
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// Greyed and darkened: how anything on a button that cannot be pressed looks.
engine::Color Dimmed(engine::Color c) {
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    // Pulls each channel 65% of the way to the grey, then darkens it. Pure red has grey 0.3 and
    // ends at about 0.33, 0.12, 0.12; alpha is left alone.
    auto mix = [grey](float v) { return (v * 0.35f + grey * 0.65f) * 0.6f; };
    return {mix(c.r), mix(c.g), mix(c.b), c.a};
}

// The nearest scroll view above the widget: its content is cut at the view's edges.
const engine::ScrollView* EnclosingScrollView(const engine::Widget& w) {
    // Starts at the parent, so a scroll view is not clipped by itself. One that is switched off is
    // passed over and the climb goes on.
    for (const engine::SceneObject* o = w.object().parent(); o; o = o->parent())
        if (auto* s = o->GetComponent<engine::ScrollView>(); s && s->enabled()) return s;
    return nullptr;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct ScreenBox {
    ImVec2 min, max;
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
};

std::vector<std::string_view> Lines(std::string_view all) {
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        size_t nl = all.find('\n', start);
        lines.push_back(all.substr(start, nl == std::string_view::npos ? all.npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Maps two opposite corners instead of scaling the size, so position and extent go through the
// same letterbox transform.
ScreenBox ToScreen(const Letterbox& box, const engine::Rect& r) {
    engine::Vec2 a = box.ToWindow({r.x, r.y});
    engine::Vec2 b = box.ToWindow({r.x + r.w, r.y + r.h});
    return {{a.x, a.y}, {b.x, b.y}};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool Overlaps(const PixelRect& a, const PixelRect& b) {
    return !Intersect(a, b).empty();
}

bool Inside(const PixelRect& a, const PixelRect& outer) {
    return a.x0 >= outer.x0 && a.y0 >= outer.y0 && a.x1 <= outer.x1 && a.y1 <= outer.y1;
}

// The drawable pixels that `b` touches, `margin` pixels wider on every side.
PixelRect Touched(const ScreenBox& b, engine::Vec2 ps, float margin) {
    return {static_cast<int>(std::floor(b.min.x * ps.x - margin)),
            static_cast<int>(std::floor(b.min.y * ps.y - margin)),
            static_cast<int>(std::ceil(b.max.x * ps.x + margin)),
            static_cast<int>(std::ceil(b.max.y * ps.y + margin))};
}

// The box in drawable pixels when its edges fall on whole pixels: a clip of whole pixels inside it then cuts
// exactly where the box's own clip does.
std::optional<PixelRect> WholePixels(const Letterbox& box, engine::Vec2 ps) {
    const float edges[4] = {box.x * ps.x, box.y * ps.y, (box.x + box.width) * ps.x,
                            (box.y + box.height) * ps.y};
    int whole[4];
    for (int i = 0; i < 4; ++i) {
        whole[i] = static_cast<int>(std::lround(edges[i]));
        if (!(std::abs(edges[i] - static_cast<float>(whole[i])) < 1e-3f)) return std::nullopt;
    }
    return PixelRect{whole[0], whole[1], whole[2], whole[3]};
}

// The clip rectangle that the OpenGL back end turns into a scissor of exactly the pixels `p`, whatever the
// rounding of its float arithmetic (it truncates the left edge, the width, the top row and the height).
void PushPixelClip(ImDrawList& list, const PixelRect& p, engine::Vec2 ps) {
    list.PushClipRect({(static_cast<float>(p.x0) + 0.25f) / ps.x, (static_cast<float>(p.y0) - 0.5f) / ps.y},
                      {(static_cast<float>(p.x1) + 0.5f) / ps.x, (static_cast<float>(p.y1) - 0.25f) / ps.y},
                      false);
}

// An opaque picture's inside counts as covering what lies under it (and is drawn without blending) from
// 1/kCoverShare of the box on: each block left out costs a few draws of its own, too many for a button.
constexpr long long kCoverShare = 8;

// Where the image `w` paints every pixel in its own opaque colour, inside `clip`: its rectangle less the
// rounded corners and the soft edge. Empty for any other widget, for one that lets anything through, and
// for one too small to be worth it.
PixelRect OpaqueInside(const engine::Widget& w, const Letterbox& box, engine::Vec2 ps, const PixelRect& clip,
                       float rounding) {
    auto* image = dynamic_cast<const engine::Image*>(&w);
    if (!image || !(image->fillAmount >= 1)) return {};
    ScreenBox r = ToScreen(box, w.ScreenRect());
    if (!(r.Width() > 0 && r.Height() > 0)) return {};
    // A rounded corner comes closest to the inset rectangle's corner at 45 degrees, (1 - 1/sqrt 2) of its
    // radius in; two pixels more cover the soft edge and the arc's straight pieces.
    const float inset = std::min(rounding, std::min(r.Width(), r.Height()) * 0.5f) * 0.3f;
    constexpr float kEdge = 2;
    PixelRect p{static_cast<int>(std::ceil((r.min.x + inset) * ps.x + kEdge)),
                static_cast<int>(std::ceil((r.min.y + inset) * ps.y + kEdge)),
                static_cast<int>(std::floor((r.max.x - inset) * ps.x - kEdge)),
                static_cast<int>(std::floor((r.max.y - inset) * ps.y - kEdge))};
    p = Intersect(p, clip);
    // The cheap tests first: most widgets are small. Then only a full, unclipped picture (a scroll view
    // cuts its content where the picture would not) in a colour nothing shows through.
    if (p.empty() || p.area() * kCoverShare < clip.area() || EnclosingScrollView(w)) return {};
    engine::Color c = SpriteColor(image->sprite, image->color);
    if (UnderDisabledControl(w)) c = Dimmed(c);
    return ((ToImColor(c) >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF ? p : PixelRect{};
}

// Called by the OpenGL back end between draw commands, with the context's functions: blending off and on.
void BlendingOff(const ImDrawList*, const ImDrawCmd* cmd) {
    static_cast<const GlFunctions*>(cmd->UserCallbackData)->Disable(GL_BLEND);
}

void BlendingOn(const ImDrawList*, const ImDrawCmd* cmd) {
    static_cast<const GlFunctions*>(cmd->UserCallbackData)->Enable(GL_BLEND);
}

}  // namespace

bool UnderDisabledControl(const engine::Widget& w) {
    auto interactable = [](const engine::Component& c) {
        if (auto* b = dynamic_cast<const engine::Button*>(&c)) return b->interactable;
        if (auto* t = dynamic_cast<const engine::Toggle*>(&c)) return t->interactable;
        if (auto* s = dynamic_cast<const engine::Slider*>(&c)) return s->interactable;
        return true;
    };
    for (const engine::SceneObject* o = &w.object(); o; o = o->parent())
        for (size_t i = 0; i < o->componentCount(); ++i)
            if (o->component(i).enabled() && !interactable(o->component(i))) return true;
    return false;
}

engine::Color SpriteColor(std::string_view sprite, engine::Color color) {
    // White means untinted here, with a small tolerance for float error. Any other tint is a
    // deliberate colour and wins over the name.
    bool white = color.r >= 0.999f && color.g >= 0.999f && color.b >= 0.999f;
    if (!white || sprite.empty()) return color;
    // Words in sprite names, in the order they are tried.
    static constexpr struct {
        // Matched as a lowercase substring, and the first hit wins, so order matters: "shadow" has
        // to stay ahead of "ad", which it contains. "btn_close" takes the colour of "close", as
        // that is tried before "btn".
        const char* word;
        engine::Color color;
    } kWords[] = {
        {"white", {1, 1, 1, 1}},
        {"shadow", {0, 0, 0, 0.35f}},
        {"gem", {0.35f, 0.82f, 0.95f, 1}},
        {"diamond", {0.35f, 0.82f, 0.95f, 1}},
        {"coin", {1.0f, 0.78f, 0.2f, 1}},
        {"money", {1.0f, 0.78f, 0.2f, 1}},
        {"gold", {1.0f, 0.78f, 0.2f, 1}},
        {"star", {1.0f, 0.85f, 0.3f, 1}},
        {"lock", {0.55f, 0.55f, 0.58f, 1}},
        {"close", {0.86f, 0.3f, 0.28f, 1}},
        {"red", {0.86f, 0.3f, 0.28f, 1}},
        {"video", {0.62f, 0.38f, 0.88f, 1}},
        {"ad", {0.62f, 0.38f, 0.88f, 1}},
        {"fill", {0.42f, 0.8f, 0.32f, 1}},
        {"bar", {0.42f, 0.8f, 0.32f, 1}},
        {"progress", {0.42f, 0.8f, 0.32f, 1}},
        {"green", {0.3f, 0.72f, 0.36f, 1}},
        {"button", {0.26f, 0.62f, 0.36f, 1}},
        {"btn", {0.26f, 0.62f, 0.36f, 1}},
        {"blue", {0.26f, 0.5f, 0.85f, 1}},
        {"panel", {0.16f, 0.2f, 0.28f, 0.94f}},
        {"background", {0.16f, 0.2f, 0.28f, 0.94f}},
        {"bg", {0.16f, 0.2f, 0.28f, 0.94f}},
        {"frame", {0.22f, 0.27f, 0.36f, 1}},
        {"icon", {0.92f, 0.9f, 0.84f, 1}},
    };
    std::string name = Lower(sprite);
    for (auto& w : kWords)
        if (name.find(w.word) != std::string::npos) return w.color;
    // Anything else gets a steady pastel of its own, so different pictures stay apart.
    uint32_t h = 2166136261u;
    // Unsigned arithmetic wraps, so the same name gives the same hash, and thus the same colour,
    // in every run.
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    float hue = static_cast<float>(h % 360) / 60.0f;
    // The hue lies in [0, 6): its whole part picks the sector and x is the channel rising or
    // falling within it. A remainder of 90 gives hue 1.5, x 0.5 and sector 1, so r = 0.5, g = 1
    // and the result is 0.65, 0.85, 0.45.
    float x = 1 - std::abs(std::fmod(hue, 2.0f) - 1);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = 1, g = x;
            break;
        case 1:
            r = x, g = 1;
            break;
        case 2:
            g = 1, b = x;
            break;
        case 3:
            g = x, b = 1;
            break;
        case 4:
            r = x, b = 1;
            break;
        default:
            r = 1, b = x;
            break;
    }
    return {0.45f + 0.4f * r, 0.45f + 0.4f * g, 0.45f + 0.4f * b, 1};
}

bool UiPainter::LoadFonts(const char* ttfPath, float pixelScale) {
    ImGuiIO& io = ImGui::GetIO();
    pixelScale_ = pixelScale > 0 ? pixelScale : 1;
    // Inclusive first and last pairs, ended by 0. Static because ImGui keeps the pointer and reads
    // the ranges when the atlas is built.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC,
                                      0x2190, 0x2193, 0x2715, 0x2716, 0};
    bool found = false;
    // Probes the file first, since ImGui's loader asserts by default on a file it cannot open.
    if (FILE* f = std::fopen(ttfPath, "rb")) {
        std::fclose(f);
        found = true;
    }
    for (int i = 0; i < 3; ++i) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        // Rasterised at drawable pixels to stay sharp on dense displays: a scale of 2 loads 36, 72
        // and 144.
        float px = kFontSizes[i] * pixelScale_;
        if (found) {
            fonts_[i] = io.Fonts->AddFontFromFileTTF(ttfPath, px, &cfg, kRanges);
        } else {
            cfg.SizePixels = px;
            fonts_[i] = io.Fonts->AddFontDefault(&cfg);
        }
    }
    return found;
}

float UiPainter::Widest(const engine::Text& text, ImFont* font, float size) {
    float widest = 0;
    for (auto l : Lines(text.text))
        widest = std::max(widest, font->CalcTextSizeA(size, FLT_MAX, 0, l.data(), l.data() + l.size()).x);
    return widest;
}

float UiPainter::DrawnTextSize(const engine::Text& text, const Letterbox& box) const {
    float size = text.fontSize * box.Scale();
    // The whole label shrinks when its widest line overflows the box.
    float width = text.ScreenRect().w * box.Scale(), widest = Widest(text, FontFor(size), size);
    return widest > width && widest > 0 ? size * width / widest : size;
}

float UiPainter::DrawnTextWidth(const engine::Text& text, const Letterbox& box) const {
    return Widest(text, FontFor(text.fontSize * box.Scale()), DrawnTextSize(text, box));
}

ImFont* UiPainter::FontFor(float size) const {
    // Compares in drawable pixels, as the fonts were loaded: size 30 at scale 2 needs 60 and gets
    // the 72 font. The first hit is the smallest that fits only while kFontSizes stays ascending;
    // larger requests stretch the last font.
    float needed = size * pixelScale_;
    for (ImFont* f : fonts_)
        if (f && f->FontSize >= needed) return f;
    return fonts_[2];
}

UiPlan UiPainter::Plan(engine::Engine& engine, const Letterbox& box, engine::Vec2 pixelScale) const {
    UiPlan plan;
    plan.widgets = engine::ui::DrawList(engine);
    plan.solid.resize(plan.widgets.size());
    plan.whole = WholePixels(box, pixelScale);
    const PixelRect clip =
        plan.whole ? *plan.whole
                   : Touched({{box.x, box.y}, {box.x + box.width, box.y + box.height}}, pixelScale, -1);
    for (size_t i = 0; i < plan.widgets.size(); ++i) {
        plan.solid[i] = OpaqueInside(*plan.widgets[i], box, pixelScale, clip, 14.0f * box.Scale());
        if (plan.solid[i].area() > plan.cover.area()) plan.cover = plan.solid[i];
    }
    return plan;
}

void UiPainter::Paint(const UiPlan& plan, const Letterbox& box, ImDrawList& list, engine::Vec2 pixelScale,
                      const GlFunctions* gl) const {
    const float s = box.Scale();
    const float rounding = 14.0f * s;
    const engine::Vec2 ps = pixelScale;
    const std::vector<engine::Widget*>& widgets = plan.widgets;
    // For each widget, the largest block that a widget drawn after it paints opaque: what it would draw
    // there is never seen (a pop-up's dim under its window, the interface under a full panel). Only when
    // the box's edges are whole pixels, so that drawing around the block cuts exactly where the box does.
    const std::optional<PixelRect>& whole = plan.whole;
    std::vector<PixelRect> hiddenBy(widgets.size()), solid(widgets.size());
    if (whole) {
        PixelRect best;
        for (size_t i = widgets.size(); i-- > 0;) {
            hiddenBy[i] = best;
            solid[i] = plan.solid[i];
            if (solid[i].area() > best.area()) best = solid[i];
        }
    }

    auto draw = [&](engine::Widget* w, const ScreenBox& r) {
        const engine::SceneObject& obj = w->object();
        bool dim = UnderDisabledControl(*w);
        auto tone = [dim](engine::Color c) { return ToImColor(dim ? Dimmed(c) : c); };
        const engine::ScrollView* scroll = EnclosingScrollView(*w);
        if (scroll) {
            ScreenBox c = ToScreen(box, scroll->ScreenRect());
            list.PushClipRect(c.min, c.max, true);
        }

        if (auto* text = dynamic_cast<engine::Text*>(w)) {
            if (!text->text.empty() && text->color.a > 0) {
                ImFont* font = FontFor(text->fontSize * s);
                std::vector<std::string_view> lines = Lines(text->text);
                float size = DrawnTextSize(*text, box);
                float lineHeight = size;
                float y = (r.min.y + r.max.y) * 0.5f - lineHeight * lines.size() * 0.5f;
                ImU32 col = tone(text->color);
                for (auto l : lines) {
                    float lw = font->CalcTextSizeA(size, FLT_MAX, 0, l.data(), l.data() + l.size()).x;
                    float x = text->align == engine::TextAlign::Left    ? r.min.x
                              : text->align == engine::TextAlign::Right ? r.max.x - lw
                                                                        : (r.min.x + r.max.x - lw) * 0.5f;
                    if (solidTexture_) list.PushTextureID(font->ContainerAtlas->TexID);
                    list.AddText(font, size, {x, y}, col, l.data(), l.data() + l.size());
                    if (solidTexture_) list.PopTextureID();
                    y += lineHeight;
                }
            }
        } else if (auto* image = dynamic_cast<engine::Image*>(w)) {
            engine::Color c = SpriteColor(image->sprite, image->color);
            float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            if (c.a > 0 && fill > 0) {
                ImVec2 end{r.min.x + r.Width() * fill, r.max.y};
                float round = std::min(rounding, std::min(end.x - r.min.x, r.Height()) * 0.5f);
                list.AddRectFilled(r.min, end, tone(c), round);
            }
        } else if (dynamic_cast<engine::Button*>(w)) {
            // A button without a picture of its own still needs a body to be seen.
            if (!obj.GetComponent<engine::Image>())
                list.AddRectFilled(r.min, r.max, tone(kPlainButtonColor), rounding);
        } else if (auto* toggle = dynamic_cast<engine::Toggle*>(w)) {
            float h = r.Height(), knob = h * 0.42f;
            list.AddRectFilled(r.min, r.max,
                               tone(toggle->isOn ? engine::Color{0.3f, 0.72f, 0.36f, 1}
                                                 : engine::Color{0.5f, 0.5f, 0.54f, 1}),
                               h * 0.5f);
            float cx = toggle->isOn ? r.max.x - h * 0.5f : r.min.x + h * 0.5f;
            list.AddCircleFilled({cx, (r.min.y + r.max.y) * 0.5f}, knob, tone({1, 1, 1, 1}));
        } else if (auto* slider = dynamic_cast<engine::Slider*>(w)) {
            float span = slider->maxValue - slider->minValue;
            float t = span > 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
            float cy = (r.min.y + r.max.y) * 0.5f, th = std::max(2.0f, r.Height() * 0.25f);
            list.AddRectFilled({r.min.x, cy - th}, {r.max.x, cy + th}, tone({0.35f, 0.36f, 0.4f, 1}), th);
            // The knob travels inside the rectangle, so that a slider at either end stays within its box.
            float knob = std::min(r.Height() * 0.45f, r.Width() * 0.5f);
            float kx = r.min.x + knob + (r.Width() - 2 * knob) * t;
            list.AddRectFilled({r.min.x, cy - th}, {kx, cy + th}, tone({0.3f, 0.62f, 0.9f, 1}), th);
            list.AddCircleFilled({kx, cy}, knob, tone({1, 1, 1, 1}));
        }
        if (scroll) list.PopClipRect();
    };
    // The pixels a widget may touch: its rectangle, text lines running over its top and bottom, soft edges.
    auto reach = [&](const engine::Widget& w, const ScreenBox& r) {
        ScreenBox b = r;
        if (auto* text = dynamic_cast<const engine::Text*>(&w)) {
            const float size = DrawnTextSize(*text, box);
            const float half = size * static_cast<float>(Lines(text->text).size()) * 0.5f;
            const float mid = (r.min.y + r.max.y) * 0.5f;
            b.min.y = std::min(b.min.y, mid - half);
            b.max.y = std::max(b.max.y, mid + half);
            b.min.x -= size * 0.25f, b.max.x += size * 0.25f, b.min.y -= size * 0.25f,
                b.max.y += size * 0.25f;
        }
        b.min.x -= 2 * s, b.min.y -= 2 * s, b.max.x += 2 * s, b.max.y += 2 * s;
        return Touched(b, ps, 2);
    };

    list.PushClipRect({box.x, box.y}, {box.x + box.width, box.y + box.height}, false);
    if (solidTexture_) list.PushTextureID(solidTexture_);
    for (size_t i = 0; i < widgets.size(); ++i) {
        engine::Widget* w = widgets[i];
        ScreenBox r = ToScreen(box, w->ScreenRect());
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        const PixelRect& hide = hiddenBy[i];
        // The inside of an opaque picture goes down without blending, which a software rasteriser does
        // in far less time; only its rounded, soft edge is blended over what lies under it.
        const bool unblended = gl && !solid[i].empty();
        const PixelRect& hole = unblended ? solid[i] : hide;
        if (hole.empty()) {
            draw(w, r);
            continue;
        }
        const PixelRect touched = reach(*w, r);
        if (!hide.empty() && Inside(touched, hide)) continue;
        if (!Overlaps(touched, hole) || EnclosingScrollView(*w)) {
            draw(w, r);
            continue;
        }
        // Only around the block: in the parts of the box above, below, left and right of it.
        const PixelRect& k = *whole;
        const PixelRect around[4] = {{k.x0, k.y0, k.x1, hole.y0},
                                     {k.x0, hole.y1, k.x1, k.y1},
                                     {k.x0, hole.y0, hole.x0, hole.y1},
                                     {hole.x1, hole.y0, k.x1, hole.y1}};
        for (const PixelRect& part : around) {
            if (!Overlaps(part, touched)) continue;
            PushPixelClip(list, part, ps);
            draw(w, r);
            list.PopClipRect();
        }
        if (unblended) {
            auto* image = static_cast<engine::Image*>(w);
            engine::Color c = SpriteColor(image->sprite, image->color);
            if (UnderDisabledControl(*w)) c = Dimmed(c);
            list.AddCallback(&BlendingOff, const_cast<GlFunctions*>(gl));
            // A little larger than the block, cut to its exact pixels.
            PushPixelClip(list, hole, ps);
            list.AddRectFilled(
                {(static_cast<float>(hole.x0) - 0.5f) / ps.x, (static_cast<float>(hole.y0) - 0.5f) / ps.y},
                {(static_cast<float>(hole.x1) + 0.5f) / ps.x, (static_cast<float>(hole.y1) + 0.5f) / ps.y},
                ToImColor(c));
            list.PopClipRect();
            list.AddCallback(&BlendingOn, const_cast<GlFunctions*>(gl));
        }
    }
    if (solidTexture_) list.PopTextureID();
    list.PopClipRect();
}

}  // namespace window
