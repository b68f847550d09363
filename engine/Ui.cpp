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
    for (auto& h : handlers) h();
    return true;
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

namespace ui {

namespace {
void Collect(SceneObject& o, std::vector<Widget*>& out) {
    if (!o.activeSelf()) return;
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (auto* w = dynamic_cast<Widget*>(&o.component(i)); w && w->enabled()) out.push_back(w);
    for (size_t i = 0; i < o.childCount(); ++i) Collect(o.child(i), out);
}
}  // namespace

std::vector<Widget*> DrawList(Engine& engine) {
    std::vector<Canvas*> canvases = engine.FindObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Widget*> out;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) Collect(c->object(), out);
    return out;
}

Widget* HitTest(Engine& engine, Vec2 point) {
    auto list = DrawList(engine);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->ScreenRect().Contains(point)) return *it;
    return nullptr;
}

bool TapAt(Engine& engine, Vec2 point) {
    Widget* w = HitTest(engine, point);
    if (!w) return false;
    if (auto* b = dynamic_cast<Button*>(w)) b->Press();
    else if (auto* t = dynamic_cast<Toggle*>(w)) t->Press();
    return true;
}

Button* FindButton(Engine& engine, std::string_view name) {
    SceneObject* o = engine.Find(name);
    if (!o || !o->activeInHierarchy()) return nullptr;
    return o->GetComponent<Button>();
}

bool Press(Engine& engine, std::string_view name) {
    Button* b = FindButton(engine, name);
    return b && b->Press();
}

}  // namespace ui
}  // namespace engine
