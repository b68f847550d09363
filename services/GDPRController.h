// The consent popup's controller, on the root of the popup template.
#pragma once
#include <functional>

#include "services/GDPRPopup.h"

namespace SDKBundle {

/// Drives the consent popup: a click flips a switch, the accept button wakes once both are on, and accepting
/// runs the shared accept action and closes the popup. The template binds each switch's click to SliderClick
/// and its value changes to ValueChangeCheck.
class GDPRController : public GDPRPopup {
  public:
    /// Below this width the popup lays itself out again when it starts.
    static constexpr float kRelayoutWidth = 1125.0f;

    /// Opens the privacy-policy page.
    engine::Ref<engine::Button> privatePolicyLink;
    /// The popup panel, whose width decides the re-layout.
    engine::Ref<engine::Widget> popupTransform;

    /// What accepting does, shared by every popup of the run.
    static void SetClickCallback(std::function<void()> action);

    /// A switch at 0 goes to 1; any other value goes to 0.
    void SliderClick(engine::Slider& slider);
    /// Runs the accept action, then closes the popup. A popup accepts once: a second press before it is gone
    /// does nothing.
    void ValidateClick();
    /// Logs whether the panel is narrower than kRelayoutWidth and, when it is, switches the popup off and on
    /// again so that it lays itself out anew.
    void SetPopupScaling();

  protected:
    void OnStart() override;

  private:
    bool accepted_ = false;
};

}  // namespace SDKBundle
