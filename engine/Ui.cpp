#include "engine/Ui.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"

namespace engine {

Rect Widget::ScreenRect() const {
    Vec3 p = object().position();
    Vec3 s = object().lossyScale();
    float w = size.x * s.x, h = size.y * s.y;
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

bool Button::Press() {
    if (!interactable || !Visible()) return false;
    // A handler may change the list (a panel rewiring its buttons); run the list as it was.
    auto handlers = onClick;
    Ref<Component> self(this);
    for (auto& h : handlers) {
        h();
        // A handler that loaded a scene took the button and whatever the rest would reach with it.
        if (!self) break;
    }
    return true;
}

Image* Button::image() const {
    return object().GetComponent<Image>();
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    if (notify) {
        auto handlers = onValueChanged;
        for (auto& h : handlers) h(on);
    }
}

bool Toggle::Press() {
    if (!interactable || !Visible()) return false;
    SetIsOn(!isOn);
    return true;
}

void Slider::SetValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    if (v == value) return;
    value = v;
    auto handlers = onValueChanged;
    for (auto& h : handlers) h(v);
}

bool Slider::Press() {
    if (!interactable || !Visible()) return false;
    auto handlers = onClick;
    Ref<Component> self(this);
    for (auto& h : handlers) {
        h();
        if (!self) break;
    }
    return true;
}

namespace {

// The topmost widget that takes input over the whole screen: the layer that a Back press belongs to.
const Widget* TopLayer(const std::vector<Widget*>& drawList) {
    constexpr float kSlack = 0.5f;
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        if (!(*it)->raycastTarget) continue;
        const Rect r = (*it)->ScreenRect();
        if (r.x <= kSlack && r.y <= kSlack && r.x + r.w >= kReferenceWidth - kSlack &&
            r.y + r.h >= kReferenceHeight - kSlack)
            return *it;
    }
    return nullptr;
}

// Whether the primary finger lifted this frame (a cancelled touch is no click).
bool PrimaryLifted(const Input& input) {
    for (const Touch& t : input.touches())
        if (t.fingerId == 0) return t.phase == TouchPhase::Ended;
    return false;
}

}  // namespace

void CloseOnBack::OnUpdate(float) {
    Input& input = engine().input;
    const bool back = input.GetKeyDown(Key::Back);
    if (!back && !input.pointerDown() && !input.pointerUp()) return;
    const Image* backdrop = object().GetComponent<Image>();
    if (!backdrop) return;
    const std::vector<Widget*> drawList = ui::DrawList(engine());
    if (back && TopLayer(drawList) == backdrop && input.TakeKeyDown(Key::Back)) {
        armed_ = false;
        if (closeButton) closeButton->Press();
        return;
    }
    if (input.pointerDown()) {
        armed_ = ui::HitTest(drawList, input.pointerPosition()) == backdrop;
    } else if (input.pointerUp()) {
        const bool armed = std::exchange(armed_, false);
        if (armed && PrimaryLifted(input) && ui::HitTest(drawList, input.pointerPosition()) == backdrop &&
            closeButton)
            closeButton->Press();
    }
}

// ---- interface size --------------------------------------------------------------------------------------

namespace {

// Wider than this is a background (a pop-up's dim, the full-width top bar): it may run past the screen's
// edges and does not limit how far its group grows.
bool IsBackground(const Widget& w) {
    return w.size.x >= kReferenceWidth;
}

void Include(Rect& r, bool& any, const Rect& add) {
    if (!any) {
        r = add;
        any = true;
        return;
    }
    const float right = std::max(r.x + r.w, add.x + add.w), bottom = std::max(r.y + r.h, add.y + add.h);
    r.x = std::min(r.x, add.x);
    r.y = std::min(r.y, add.y);
    r.w = right - r.x;
    r.h = bottom - r.y;
}

// The rectangles under `o`, hidden ones too, from offsets and sizes alone: a pop tween running on a button
// must not change what the layout is.
void Extent(const SceneObject& o, Vec2 parentAt, Rect& out, bool& any) {
    const Vec3 lp = o.localPosition();
    const Vec2 at{parentAt.x + lp.x, parentAt.y + lp.y};
    for (size_t i = 0; i < o.componentCount(); ++i) {
        const auto* w = dynamic_cast<const Widget*>(&o.component(i));
        if (!w || IsBackground(*w)) continue;
        Include(out, any, {at.x - w->size.x * 0.5f, at.y - w->size.y * 0.5f, w->size.x, w->size.y});
    }
    for (size_t i = 0; i < o.childCount(); ++i) Extent(o.child(i), at, out, any);
}

// A pop-up: its own image covers the screen and takes input.
bool IsPopup(const SceneObject& o) {
    const Image* dim = o.GetComponent<Image>();
    return dim && dim->raycastTarget && dim->size.x >= kReferenceWidth && dim->size.y >= kReferenceHeight;
}

// Whether the image on `o` is an icon: a small, near-square picture with nothing on or under it to read or
// press. An icon keeps its shape where its group grows more one way than the other; a panel's window or a
// strip stretches.
bool IsIcon(const SceneObject& o, const Widget& w) {
    constexpr float kLargest = 200, kSquarish = 1.5f;
    const float longer = std::max(w.size.x, w.size.y), shorter = std::min(w.size.x, w.size.y);
    return dynamic_cast<const Image*>(&w) && o.childCount() == 0 && !o.GetComponent<Text>() &&
           !o.GetComponent<Button>() && longer <= kLargest && longer <= shorter * kSquarish;
}

// Collects the icons on and under `o` (see IsIcon), in the layout as authored.
void FindIcons(const SceneObject& o, std::vector<const Widget*>& out) {
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (const auto* w = dynamic_cast<const Widget*>(&o.component(i)); w && IsIcon(o, *w))
            out.push_back(w);
    for (size_t i = 0; i < o.childCount(); ++i) FindIcons(o.child(i), out);
}

// Regrows the widgets on `o` and below it from the growth `from` to `to` (per axis), with the offsets of its
// children. Texts grow with the height; the window shrinks a label that then overflows its width.
void Resize(SceneObject& o, Vec2 from, Vec2 to, const std::vector<const Widget*>& icons) {
    const Vec2 ratio{to.x / from.x, to.y / from.y};
    bool anchor = true;
    for (size_t i = 0; i < o.componentCount() && anchor; ++i)
        anchor = dynamic_cast<const Widget*>(&o.component(i)) == nullptr;
    if (anchor && o.childCount() > 0) {
        // An anchor (no widget of its own) grows by its scale: what the game slides about under it keeps
        // moving in the layout's units and lands where it would have.
        const Vec3 s = o.localScale();
        o.SetLocalScale({s.x * ratio.x, s.y * ratio.y, s.z});
        return;
    }
    const float iconRatio = std::min(to.x, to.y) / std::min(from.x, from.y);
    for (size_t i = 0; i < o.componentCount(); ++i) {
        auto* w = dynamic_cast<Widget*>(&o.component(i));
        if (!w) continue;
        const bool icon = std::binary_search(icons.begin(), icons.end(), w, std::less<const Widget*>());
        const Vec2 r = icon ? Vec2{iconRatio, iconRatio} : ratio;
        w->size = {w->size.x * r.x, w->size.y * r.y};
        if (auto* image = dynamic_cast<Image*>(w))
            image->nativeSize = {image->nativeSize.x * r.x, image->nativeSize.y * r.y};
        if (auto* text = dynamic_cast<Text*>(w)) text->fontSize *= r.y;
        if (auto* view = dynamic_cast<ScrollView*>(w)) view->contentHeight *= r.y;
    }
    for (size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& child = o.child(i);
        const Vec3 p = child.localPosition();
        child.SetLocalPosition({p.x * ratio.x, p.y * ratio.y, p.z});
        Resize(child, from, to, icons);
    }
}

}  // namespace

void CanvasScaler::Survey() {
    surveyed_ = true;
    SceneObject& canvas = object();
    FindIcons(canvas, icons_);
    std::sort(icons_.begin(), icons_.end(), std::less<const Widget*>());
    struct Found {
        SceneObject* object;
        Rect extent;
        bool any;
    };
    std::vector<Found> bands;
    std::vector<SceneObject*> loose;  // nothing but a background: joins the band it sits in
    for (size_t i = 0; i < canvas.childCount(); ++i) {
        SceneObject& top = canvas.child(i);
        Found f{&top, {}, false};
        Extent(top, {0, 0}, f.extent, f.any);
        if (IsPopup(top)) {
            if (!f.any) continue;
            groups_.push_back({{&top}, {top.localPosition()}, f.extent, true});
        } else if (f.any) {
            bands.push_back(f);
        } else {
            loose.push_back(&top);
        }
    }
    // Objects whose rectangles share rows form one band, which grows as one.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Found& a, const Found& b) { return a.extent.y < b.extent.y; });
    const size_t firstBand = groups_.size();
    for (const Found& f : bands) {
        if (groups_.size() > firstBand) {
            Group& last = groups_.back();
            if (f.extent.y < last.extent.y + last.extent.h) {
                last.members.push_back(f.object);
                last.authored.push_back(f.object->localPosition());
                bool any = true;
                Include(last.extent, any, f.extent);
                continue;
            }
        }
        groups_.push_back({{f.object}, {f.object->localPosition()}, f.extent, false});
    }
    for (SceneObject* o : loose) {
        const float y = o->localPosition().y;
        for (size_t g = firstBand; g < groups_.size(); ++g) {
            Group& band = groups_[g];
            if (y < band.extent.y || y > band.extent.y + band.extent.h) continue;
            band.members.push_back(o);
            band.authored.push_back(o->localPosition());
            break;
        }
    }
}

void CanvasScaler::SetScale(float factor) {
    scale_ = std::max(1.0f, factor);
    if (!surveyed_) Survey();
    // How far each group grows, each way as far as the screen allows, and where its extent's top-left
    // corner goes.
    std::vector<Vec2> corner(groups_.size()), grow(groups_.size());
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Rect& e = groups_[i].extent;
        grow[i] = {std::clamp(kReferenceWidth / std::max(e.w, 1.0f), 1.0f, scale_),
                   std::clamp(kReferenceHeight / std::max(e.h, 1.0f), 1.0f, scale_)};
        const float w = e.w * grow[i].x, h = e.h * grow[i].y;
        corner[i].x = std::clamp(e.x + e.w * 0.5f - w * 0.5f, 0.0f, std::max(0.0f, kReferenceWidth - w));
        if (groups_[i].popup)
            corner[i].y = std::clamp(e.y + e.h * 0.5f - h * 0.5f, 0.0f, std::max(0.0f, kReferenceHeight - h));
    }
    // Bands keep their distances to the edge they sit nearer and to the bands between: the upper ones flow
    // down from the top, the lower ones up from the bottom. Bands are in top-to-bottom order.
    float oldEdge = 0, newEdge = 0;
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Rect& e = groups_[i].extent;
        if (groups_[i].popup || e.y + e.h * 0.5f >= kReferenceHeight * 0.5f) continue;
        corner[i].y = newEdge + (e.y - oldEdge);
        oldEdge = e.y + e.h;
        newEdge = corner[i].y + e.h * grow[i].y;
    }
    oldEdge = newEdge = kReferenceHeight;
    for (size_t i = groups_.size(); i-- > 0;) {
        const Rect& e = groups_[i].extent;
        if (groups_[i].popup || e.y + e.h * 0.5f < kReferenceHeight * 0.5f) continue;
        const float bottom = newEdge - (oldEdge - (e.y + e.h));
        corner[i].y = bottom - e.h * grow[i].y;
        oldEdge = e.y;
        newEdge = corner[i].y;
    }
    for (size_t i = 0; i < groups_.size(); ++i) {
        Group& g = groups_[i];
        for (size_t m = 0; m < g.members.size(); ++m) {
            const Vec3 a = g.authored[m];
            g.members[m]->SetLocalPosition({corner[i].x + (a.x - g.extent.x) * grow[i].x,
                                            corner[i].y + (a.y - g.extent.y) * grow[i].y, a.z});
            if (grow[i].x != g.applied.x || grow[i].y != g.applied.y)
                Resize(*g.members[m], g.applied, grow[i], icons_);
        }
        g.applied = grow[i];
    }
}

namespace ui {

namespace {
// Widgets of one canvas in hierarchy order; a canvas nested in it draws on its own.
void Collect(SceneObject& o, std::vector<Widget*>& out, bool canvasRoot) {
    if (!o.activeSelf() || o.pendingDestroy()) return;
    if (!canvasRoot && o.GetComponent<Canvas>()) return;
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (auto* w = dynamic_cast<Widget*>(&o.component(i)); w && w->enabled()) out.push_back(w);
    for (size_t i = 0; i < o.childCount(); ++i) Collect(o.child(i), out, false);
}
}  // namespace

std::vector<Widget*> DrawList(Engine& engine) {
    std::vector<Canvas*> canvases = engine.FindObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Widget*> out;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) Collect(c->object(), out, true);
    return out;
}

Widget* HitTest(Engine& engine, Vec2 point) {
    return HitTest(DrawList(engine), point);
}

Widget* HitTest(const std::vector<Widget*>& drawList, Vec2 point) {
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->ScreenRect().Contains(point)) return *it;
    return nullptr;
}

bool TapAt(Engine& engine, Vec2 point) {
    Widget* w = HitTest(engine, point);
    if (!w) return false;
    if (auto* b = dynamic_cast<Button*>(w))
        b->Press();
    else if (auto* t = dynamic_cast<Toggle*>(w))
        t->Press();
    else if (auto* s = dynamic_cast<Slider*>(w))
        s->Press();
    return true;
}

Button* FindButton(Engine& engine, std::string_view name) {
    // By the button, not the first object of that name: a label may share its button's name.
    for (Button* b : engine.FindObjectsOfType<Button>())
        if (b->object().name() == name && b->Visible()) return b;
    return nullptr;
}

bool Press(Engine& engine, std::string_view name) {
    Button* b = FindButton(engine, name);
    return b && b->Press();
}

Slider* FindSlider(Engine& engine, std::string_view name) {
    for (Slider* s : engine.FindObjectsOfType<Slider>())
        if (s->object().name() == name && s->Visible()) return s;
    return nullptr;
}

bool PressSlider(Engine& engine, std::string_view name) {
    Slider* s = FindSlider(engine, name);
    return s && s->Press();
}

}  // namespace ui

UiResources& UiResources::Of(Engine& engine) {
    return engine.ProcessWide<UiResources>();
}

void UiResources::AddPicture(std::string path, Picture picture) {
    pictures_.insert_or_assign(std::move(path), std::move(picture));
}

void UiResources::AddTemplate(std::string path, Template make) {
    templates_.insert_or_assign(std::move(path), std::move(make));
}

const Picture* UiResources::LoadPicture(std::string_view path) const {
    auto it = pictures_.find(path);
    return it == pictures_.end() ? nullptr : &it->second;
}

SceneObject* UiResources::Instantiate(Engine& engine, std::string_view path) const {
    auto it = templates_.find(path);
    if (it == templates_.end()) return nullptr;
    // A copy of the function: making the copy may add resources of its own.
    Template make = it->second;
    return &make(engine);
}
}  // namespace engine
