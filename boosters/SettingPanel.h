// The settings: three toggles for sound, music and vibration, stored through the sound manager.
#pragma once
#include "boosters/BasePanel.h"
#include "engine/Ui.h"

namespace UI {

/// The settings panel.
class SettingPanel : public BasePanel {
  public:
    /// Music on or off.
    engine::Toggle* musicToggle = nullptr;
    /// Sound effects on or off.
    engine::Toggle* soundToggle = nullptr;
    /// Vibration on or off.
    engine::Toggle* vibrationToggle = nullptr;

    /// Shows the panel.
    void OpenPanel() override;
    /// Hides the panel and pops it from the panel stack.
    void ClosePanel() override;
    /// Stores the sound toggle's state.
    void SoundUpdate();
    /// Stores the music toggle's state.
    void MusicUpdate();
    /// Stores the vibration toggle's state.
    void VibrationUpdate();

  protected:
    void OnStart() override;
};

}  // namespace UI
