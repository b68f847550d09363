// What both consent popups share: two switches, their fills, and an accept button that only wakes up once
// both switches are on.
#pragma once
#include <string_view>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace SDKBundle {

/// The switch and accept-button rules of a consent popup. The fields are scene settings of the popup.
class GDPRPopup : public engine::Component {
  public:
    /// The accept button's picture while both switches are on.
    static constexpr const char* kOkPicture = "GDPR/btn_gdpr_ok";
    /// The accept button's picture otherwise.
    static constexpr const char* kGreyPicture = "GDPR/btn_gdpr_ok_grey";
    /// The privacy-policy page, a setting of the build; empty when the build has none.
    static std::string_view PrivacyPolicyUrl();

    /// First two-position switch (0 off, 1 on).
    engine::Ref<engine::Slider> confirmSlider;
    /// Second two-position switch.
    engine::Ref<engine::Slider> consentSlider;
    /// Shown full while `confirmSlider` is on, empty otherwise.
    engine::Ref<engine::Image> confirmSliderFill;
    /// The same for `consentSlider`.
    engine::Ref<engine::Image> consentSliderFill;
    /// The accept button.
    engine::Ref<engine::Button> validateBtn;

    /// Fills each switch's fill exactly when it is on, then wakes the accept button when both are.
    void ValueChangeCheck();
    /// True exactly when both switches are at 1.
    bool CheckSliders() const;
    /// The accept picture and a pressable button, or the grey picture and a button that takes no press.
    void EnableValidateBtn(bool enable);
    /// Shows the picture at resource path `path` on the accept button; a missing one leaves it as it is.
    void ChangeButtonAsset(std::string_view path);
    /// Full (on) or empty (off).
    void ChangeSliderBg(engine::Image* fill, bool on);
    /// Opens the privacy-policy page in the browser.
    void OpenPrivacyLink();
};

}  // namespace SDKBundle
