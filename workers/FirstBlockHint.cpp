#include "workers/FirstBlockHint.h"

#include "economy/GameManager.h"
#include "workers/WorkerManager.h"

namespace UI {

void FirstBlockHint::OnStart() {
    if (!hint) return;
    // The save's painted blocks and level are back by now: the economy restores the island, and the level
    // display the level, while they are created. A new world starts unbuilt, but its player has levelled up
    // on the last one and needs no hint.
    const WorkerManager* island = WorkerManager::Instance.get();
    const Managers::GameManager* economy = Managers::GameManager::Instance.get();
    const bool paid = island && island->blocksPainted() > 0;
    const bool levelled = economy && economy->currentLevel > 0;
    hint->object().SetActive(!paid && !levelled);
}

bool FirstBlockHint::Showing() const {
    return hint && hint->object().activeInHierarchy();
}

void FirstBlockHint::BlockPaid() {
    if (fading_ || !Showing()) return;
    fading_ = true;
    engine::SceneObject& o = hint->object();
    engine::Image* backing = o.GetComponent<engine::Image>();
    const engine::Color text = hint->color;
    const engine::Color back = backing ? backing->color : engine::Color{};
    engine::Ref<engine::Text> label(hint);
    engine::Ref<engine::Image> picture(backing);
    engine()
        .tweens
        .Value(&o, 1.0f, 0.0f, kFadeSeconds,
               [label, picture, text, back](float opacity) {
                   if (engine::Text* l = label.get()) l->color.a = text.a * opacity;
                   if (engine::Image* p = picture.get()) p->color.a = back.a * opacity;
               })
        .SetEase(engine::Ease::Linear)
        .OnComplete([label, picture, text, back] {
            // Hidden for good, with its authored colours back, so it keeps the look it was made with.
            if (engine::Image* p = picture.get()) p->color = back;
            if (engine::Text* l = label.get()) {
                l->color = text;
                l->object().SetActive(false);
            }
        });
}

}  // namespace UI
