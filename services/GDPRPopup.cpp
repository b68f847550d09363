/*
 * Keeps a popup's fills and accept button in step with its two switches. ValueChangeCheck drives
 * it: it redraws both fills, then passes the result of CheckSliders to EnableValidateBtn, which
 * sets the button's picture and whether it can be pressed. Unset widgets are tolerated: a missing
 * switch counts as off.
 */
#include "services/GDPRPopup.h"

#include <string>

#include "services/GDPRBuildSettings.h"

namespace SDKBundle {

std::string_view GDPRPopup::PrivacyPolicyUrl() {
    // The view points into a function-local static string, so it stays valid after the call
    // returns.
    return build_settings::PrivacyPolicyUrl();
}

void GDPRPopup::ValueChangeCheck() {
    // Only exactly 1 counts as on; a switch caught at 0.99 shows an empty fill.
    ChangeSliderBg(confirmSliderFill.get(), confirmSlider && confirmSlider->value == 1.0f);
    ChangeSliderBg(consentSliderFill.get(), consentSlider && consentSlider->value == 1.0f);
    EnableValidateBtn(CheckSliders());
}

bool GDPRPopup::CheckSliders() const {
    return confirmSlider && consentSlider && confirmSlider->value == 1.0f && consentSlider->value == 1.0f;
}

void GDPRPopup::EnableValidateBtn(bool enable) {
    // A picture that cannot be loaded does not stop the next step, so the button still wakes or
    // sleeps correctly.
    ChangeButtonAsset(enable ? kOkPicture : kGreyPicture);
    if (validateBtn) validateBtn->interactable = enable;
}

void GDPRPopup::ChangeButtonAsset(std::string_view path) {
    const engine::Picture* picture = engine::UiResources::Of(engine()).LoadPicture(path);
    if (!picture) {
        engine().log().Debug(std::string(path) + ": no such picture; the accept button keeps its own");
        return;
    }
    if (engine::Image* image = validateBtn ? validateBtn->image() : nullptr) image->SetPicture(*picture);
}

void GDPRPopup::ChangeSliderBg(engine::Image* fill, bool on) {
    if (fill) fill->fillAmount = on ? 1.0f : 0.0f;
}

void GDPRPopup::OpenPrivacyLink() {
    const std::string_view url = PrivacyPolicyUrl();
    if (url.empty()) {
        engine().log().Error("this build has no privacy-policy page to open");
        return;
    }
    engine().app.OpenURL(std::string(url));
}

}  // namespace SDKBundle
