// The player's interface size: how much larger than authored the main screen is drawn, for players who need
// bigger text and controls. Kept in percent under "UiScale", applied to the screen's canvas at every start
// and whenever the player changes it in the settings.
#pragma once
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace UI {

/// The interface size setting; reached by the settings through Instance.
class InterfaceSize : public engine::Component {
  public:
    /// The live setting; the latest one created takes the slot.
    static engine::Ref<InterfaceSize> Instance;

    /// The stored key, in percent.
    static constexpr const char* kKey = "UiScale";
    /// The authored size and the smallest.
    static constexpr int32_t kMinPercent = 100;
    /// The largest size offered.
    static constexpr int32_t kMaxPercent = 150;
    /// The settings step through the sizes by this much.
    static constexpr int32_t kStepPercent = 25;

    /// Grows the screen's canvas.
    engine::CanvasScaler* scaler = nullptr;
    /// Shows the size ("125 %").
    engine::Text* valueText = nullptr;

    /// The stored size; kMinPercent when absent or outside kMinPercent..kMaxPercent (logged once).
    int32_t Percent() const;
    /// Stores `percent` (clamped into the range, not flushed) and applies it.
    void SetPercent(int32_t percent);
    /// The next size up, from the largest back to the smallest: what the settings button does.
    void NextStep();
    /// "125 %".
    static std::string Label(int32_t percent);

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    void Apply(int32_t percent);
};

}  // namespace UI
