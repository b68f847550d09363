// The welcome-back panel: how long the game was away, whether the cap on offline earnings was reached, and
// the money the workers earned meanwhile, with one button that collects it. It opens on the panel stack.
#pragma once
#include <string>

#include "boosters/BasePanel.h"
#include "engine/Ui.h"

namespace UI {

/// The welcome-back panel; its figures come from OfflineEarnings::Instance.
class WelcomeBackPanel : public BasePanel {
  public:
    /// "You were away for 2h 05m".
    engine::Text* awayText = nullptr;
    /// Says that time away beyond the cap earned nothing; empty when the cap was not reached.
    engine::Text* limitText = nullptr;
    /// The money waiting.
    engine::Text* amountText = nullptr;

    /// Shows the figures of this start, then the panel.
    void OpenPanel() override;
    /// Collects the money (once) and closes the panel.
    void CollectButtonClick();

    /// "45m", "2h 05m", "3d 04h": whole minutes away, rounded down.
    static std::string AwayLabel(double seconds);
};

}  // namespace UI
