// The settings: toggles for sound, music and vibration, stored through the sound manager (the vibration one
// only where the device has a motor); the interface size's button on it is answered by InterfaceSize.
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
    /// Vibration on or off; hidden with its label where the device has no motor.
    engine::Toggle* vibrationToggle = nullptr;
    /// The vibration toggle's label.
    engine::SceneObject* vibrationLabel = nullptr;
    /// The close button, which moves up over the vibration row where that row is hidden.
    engine::SceneObject* closeButton = nullptr;
    /// The panel's window, whose foot follows the close button.
    engine::SceneObject* window = nullptr;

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
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace UI
