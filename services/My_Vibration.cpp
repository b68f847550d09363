/*
 * Looks up the current engine's platform at each call and asks its motor for one fixed pulse.
 */
#include "services/My_Vibration.h"

#include "engine/Engine.h"
#include "services/Platform.h"

namespace {
constexpr int kVibrateMs = 7;
}  // namespace

void My_Vibration::VibrateIt() {
    Platform::Of(engine::Engine::Current()).vibration->Vibrate(kVibrateMs);
}
