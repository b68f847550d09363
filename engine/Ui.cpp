#include "engine/Ui.h"

#include <algorithm>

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
