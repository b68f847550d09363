#include "workers/PaidAmount.h"

#include <algorithm>
#include <cmath>

#include "workers/FirstBlockHint.h"

engine::Ref<PaidAmount> PaidAmount::Instance;

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

void PaidAmount::OnCreate() {
    Instance = this;
    if (labels.size() > kMaxLabels) labels.resize(kMaxLabels);
    rises_.assign(labels.size(), Rise{});
    for (engine::Text* label : labels) {
        const engine::Image* backing = label ? label->object().GetComponent<engine::Image>() : nullptr;
        fontSizes_.push_back(label ? label->fontSize : 0.0f);
        textColors_.push_back(label ? label->color : engine::Color{});
        backingColors_.push_back(backing ? backing->color : engine::Color{});
    }
}

void PaidAmount::Show(const Money& amount, const engine::SceneObject& block) {
    if (firstBlockHint) firstBlockHint->BlockPaid();
    if (labels.empty()) return;
    const size_t i = next_;
    next_ = (next_ + 1) % labels.size();
    engine::Text* label = labels[i];
    if (!label) return;
    engine::SceneObject& o = label->object();
    // The oldest label starts over: its running show ends here without its completion.
    engine().tweens.Cancel(o);
    // Appended rather than concatenated: GCC 12 warns wrongly about "+" + a temporary string.
    label->text.assign(1, '+');
    label->text += amount.ToString();
    rises_[i] = {block.position(), 0.0f, true};
    o.SetActive(true);
    engine::Ref<PaidAmount> self(this);
    // One tween carries the whole show; where that puts the label is worked out only for a drawn picture.
    engine()
        .tweens
        .Value(&o, 0.0f, 1.0f, kSeconds,
               [self, i](float progress) {
                   if (auto* p = self.get()) p->rises_[i].progress = progress;
               })
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, i] {
            PaidAmount* p = self.get();
            if (!p) return;
            p->rises_[i].live = false;
            if (engine::Text* l = p->labels[i]) l->object().SetActive(false);
        });
}

void PaidAmount::OnBeforeDraw() {
    const engine::Camera* camera = nullptr;
    for (size_t i = 0; i < rises_.size(); ++i) {
        if (!rises_[i].live || !labels[i]) continue;
        if (!camera) {
            if (!camera_ || !camera_->isActiveAndEnabled()) camera_ = engine::Camera::Main(engine());
            camera = camera_.get();
        }
        Place(i, camera);
    }
}

void PaidAmount::Place(size_t i, const engine::Camera* camera) {
    engine::Text& label = *labels[i];
    const float t = std::clamp(rises_[i].progress, 0.0f, 1.0f);
    // Quick off the block, slowing near the top; a swell in the first moments; then a fade to nothing.
    const float rise = kRise * engine::Evaluate(engine::Ease::OutQuad, t);
    const float swell = t < kPopShare ? (kPopScale - 1.0f) * std::sin(kPi * t / kPopShare) : 0.0f;
    const float scale = 1.0f + swell;
    float opacity = t < kFadeFrom ? 1.0f : 1.0f - (t - kFadeFrom) / (1.0f - kFadeFrom);
    const std::optional<engine::Vec2> at =
        camera ? engine::physics::WorldToScreenPoint(*camera, rises_[i].anchor) : std::nullopt;
    // A block behind the camera shows no amount; the label stays where it was, unseen.
    if (!at) opacity = 0.0f;
    engine::SceneObject& o = label.object();
    if (at) {
        // A block at the screen's edge keeps its whole label on screen.
        const float half = std::min(label.size.x * 0.5f, engine::kReferenceWidth * 0.5f);
        const float x = std::clamp(at->x, half, engine::kReferenceWidth - half);
        o.SetPosition({x, at->y - rise, 0.0f});
    }
    o.SetLocalScale({scale, scale, 1.0f});
    label.fontSize = fontSizes_[i] * scale;
    label.color = textColors_[i];
    label.color.a *= opacity;
    if (engine::Image* backing = o.GetComponent<engine::Image>()) {
        backing->color = backingColors_[i];
        backing->color.a *= opacity;
    }
}
