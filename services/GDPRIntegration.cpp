/*
 * Decides at the start of a scene whether the player sees the consent popup or goes straight on.
 * OnStart runs Gate as a routine, which hands this object to the bundle manager before asking for
 * the popup, so that the receiver of an acceptance is set by the time one can happen. Both ways on
 * end in the same background load of sceneName.
 */
#include "services/GDPRIntegration.h"

#include "services/Platform.h"
#include "services/Preferences.h"
#include "services/SDKBundleManager.h"

namespace TarvoSdk::Scripts {

bool GDPRIntegration::ShouldAskConsent() {
    // The stored answer comes first, so a player who has accepted causes no region query.
    if (Preferences::Instance().Gdpr_accepted() == 1) return false;
    engine::Engine& eng = engine::Engine::Current();
    const std::optional<std::string> region = Platform::Of(eng).region->Region();
    const int index = SDKBundle::GDPRManager::ZoneIndex(region);
    // An absent region is logged as empty text and has index -1, so such a player is not asked.
    eng.log().Debug("isoRegion " + region.value_or(""));
    eng.log().Debug("array " + std::to_string(index));
    return index >= 0;
}

void GDPRIntegration::OnCreate() {
    engine().log().Debug("Setting SDKBundleManager.Instance.protocol");
}

void GDPRIntegration::OnStart() {
    engine().scheduler.Start(this, Gate());
}

engine::Routine GDPRIntegration::Gate() {
    SDKBundle::SDKBundleManager* bundle = SDKBundle::SDKBundleManager::Instance.get();
    if (bundle) bundle->SetProtocol(this);
    if (ShouldAskConsent()) {
        engine().log().Debug("its a gdpr zone");
        // Without a manager this branch only logs: the next scene is not loaded, so consent is
        // never skipped.
        if (bundle)
            bundle->ShowGDPR();
        else
            engine().log().Error("no consent bundle manager in the scene; the consent popup cannot show");
    } else {
        engine().log().Debug("Loading next scene");
        engine().LoadSceneAsync(sceneName);
    }
    // The body's only co_await, which is what makes this function a coroutine.
    co_await engine::NextFrame{};
}

void GDPRIntegration::GDPRPopupAccepted() {
    engine().log().Debug("GDPR popup Accepted");
    // A saving setter: it writes every preference and flushes the store.
    Preferences::Instance().SetGdpr_accepted(1);
    engine().LoadSceneAsync(sceneName);
}

}  // namespace TarvoSdk::Scripts
