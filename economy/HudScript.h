// The level display: a bar that fills in 30 seconds, the level button shown when it is full, and the
// level label. The level and the bar's progress live in the preference store.
#pragma once
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Ui.h"

/// Keeps the player's level and drives the level bar.
class HudScript : public engine::Component {
  public:
    /// The bar with its frame; visible while the bar fills.
    engine::SceneObject* levelFillBarParent = nullptr;
    /// The level button; visible when the bar is full.
    engine::SceneObject* levelButton = nullptr;
    /// The bar itself.
    engine::Image* levelFillBar = nullptr;
    /// The level label.
    engine::Text* levelText = nullptr;

    /// Fill time of a fresh bar, in seconds.
    static constexpr int kFullFillSeconds = 30;

    /// Hides the button and fills the bar from the stored progress to full over `timeToComplete` seconds.
    void StartLevelFillBar(int timeToComplete);
    /// Raises the level by one and starts a new bar.
    void LevelUp();

    /// The player's level, "CurrentLevel" in the store (0 when absent or outside 0 to the highest level).
    int32_t CurrentLevel() const;
    /// Stores the player's level.
    void SetCurrentLevel(int32_t level);
    /// The bar's saved fill, "LevelFillBarProgress" in the store (0 when absent or outside 0 to 1).
    float LevelFillBarProgress() const;
    /// Stores the bar's fill.
    void SetLevelFillBarProgress(float progress);

    /// The fill time a restart gives a bar saved at `progress`: a coarse estimate in whole tenths.
    static int FillSecondsFor(float progress);

    /// The player's level (for reports).
    int32_t currentLevel() const { return CurrentLevel(); }
    /// The bar's fill as it is drawn now, 0 to 1 (for reports).
    float levelFillBarProgress() const { return levelFillBar ? levelFillBar->fillAmount : 0.0f; }

  protected:
    void OnCreate() override;
    void OnDisable() override;

  private:
    uint64_t fillTween_ = 0;
};
