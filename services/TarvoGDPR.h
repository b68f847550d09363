// A simpler consent popup: the same switch and accept-button rules, without the accept action.
#pragma once

#include "services/GDPRPopup.h"

namespace TarvoSdk::Scripts {

/// A consent popup whose accept button only writes a debug line. Its scene binds the switches' value changes
/// to ValueChangeCheck and the accept button to btnValidateClicked.
class TarvoGDPR : public SDKBundle::GDPRPopup {
  public:
    /// Writes "GDPR accepted, lets run game" to the debug log.
    void btnValidateClicked();
};

}  // namespace TarvoSdk::Scripts
