// The player's 3D detail: the share of the window's resolution the island is drawn at, for machines that
// draw slowly. Kept in percent under "RenderScale" (0 lets the window choose), handed to the front end's
// platform settings at every start and whenever the player changes it in the settings.
#pragma once
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace UI {

/// The 3D detail setting; reached by the settings through Instance.
class RenderDetail : public engine::Component {
  public:
    /// The live setting; the latest one created takes the slot.
    static engine::Ref<RenderDetail> Instance;

    /// The stored key, in percent.
    static constexpr const char* kKey = "RenderScale";
    /// The window chooses the scale from what its frames cost; the default.
    static constexpr int32_t kAutomatic = 0;
    /// The smallest and largest fixed scale.
    static constexpr int32_t kMinPercent = 25, kMaxPercent = 100;
    /// The fixed scales the settings button offers, largest first, after the automatic one.
    static constexpr int32_t kSteps[] = {100, 75, 50};

    /// Shows the setting ("Auto", "75 %").
    engine::Text* valueText = nullptr;

    /// The stored setting; kAutomatic when absent or neither kAutomatic nor in kMinPercent..kMaxPercent
    /// (logged once).
    int32_t Percent() const;
    /// Stores `percent` (kAutomatic, or clamped into the range; not flushed) and applies it.
    void SetPercent(int32_t percent);
    /// Automatic, then each fixed step from the largest, then automatic again: what the settings button
    /// does.
    void NextStep();
    /// "Auto" or "75 %".
    static std::string Label(int32_t percent);

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    void Apply(int32_t percent);
};

}  // namespace UI
