#include "economy/HudScript.h"

#include <string>

#include "economy/DataManager.h"
#include "economy/GameManager.h"

namespace {
constexpr const char* kCurrentLevelKey = "CurrentLevel";
constexpr const char* kFillProgressKey = "LevelFillBarProgress";
constexpr double kFreshBarLimit = 0.1;
constexpr int kSecondsPerTenth = 3;

void SetActive(engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

int32_t HudScript::CurrentLevel() const {
    return engine().prefs().GetIntInRange(kCurrentLevelKey, 0, 0, DataManager::kMaxLevel);
}
void HudScript::SetCurrentLevel(int32_t level) {
    engine().prefs().SetInt(kCurrentLevelKey, level);
}
float HudScript::LevelFillBarProgress() const {
    return engine().prefs().GetFloatInRange(kFillProgressKey, 0.0f, 0.0f, 1.0f);
}
void HudScript::SetLevelFillBarProgress(float progress) {
    engine().prefs().SetFloat(kFillProgressKey, progress);
}

int HudScript::FillSecondsFor(float progress) {
    if (static_cast<double>(progress) <= kFreshBarLimit) return kFullFillSeconds;
    const float tenths = progress * 10.0f;
    return kFullFillSeconds - kSecondsPerTenth * static_cast<int>(tenths);
}

void HudScript::OnCreate() {
    StartLevelFillBar(FillSecondsFor(LevelFillBarProgress()));
    if (auto* gm = Managers::GameManager::Instance.get()) gm->currentLevel = CurrentLevel();
}

void HudScript::OnDisable() {
    if (!levelFillBar) return;
    // Written without a flush, like every setter: on the way out of the game the engine flushes the
    // store after the last component is disabled.
    SetLevelFillBarProgress(levelFillBar->fillAmount);
}

void HudScript::StartLevelFillBar(int timeToComplete) {
    SetActive(levelButton, false);
    SetActive(levelFillBarParent, true);
    if (levelText) levelText->text = "Lvl " + std::to_string(CurrentLevel());
    if (!levelFillBar) return;
    levelFillBar->fillAmount = LevelFillBarProgress();
    // A level-up while a bar is still filling must not leave two tweens writing the same fill.
    engine().tweens.Cancel(fillTween_);
    engine::Ref<HudScript> self(this);
    fillTween_ = engine()
                     .tweens.Fill(*levelFillBar, 1.0f, static_cast<float>(timeToComplete))
                     .OnComplete([self] {
                         HudScript* hud = self.get();
                         if (!hud) return;
                         SetActive(hud->levelButton, true);
                         SetActive(hud->levelFillBarParent, false);
                         hud->SetLevelFillBarProgress(0.0f);
                     })
                     .id();
}

void HudScript::LevelUp() {
    // Held at the highest level a save may hold, so that it never overflows and always loads again.
    const int32_t current = CurrentLevel();
    const int32_t level = current < DataManager::kMaxLevel ? current + 1 : current;
    SetCurrentLevel(level);
    if (auto* gm = Managers::GameManager::Instance.get()) gm->currentLevel = level;
    StartLevelFillBar(kFullFillSeconds);
}
