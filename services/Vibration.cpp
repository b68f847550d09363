/*
 * Turns a request for 30 into the line "Vibrate 30 ms".
 */
#include "services/Vibration.h"

#include <string>

#include "engine/Log.h"

void DesktopVibration::Vibrate(int milliseconds) {
    log_.Debug("Vibrate " + std::to_string(milliseconds) + " ms");
}
