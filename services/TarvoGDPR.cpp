/*
 * Leaves the consent state untouched; only a debug line results.
 */
#include "services/TarvoGDPR.h"

namespace TarvoSdk::Scripts {

void TarvoGDPR::btnValidateClicked() {
    engine().log().Debug("GDPR accepted, lets run game");
}

}  // namespace TarvoSdk::Scripts
