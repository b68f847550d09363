// The consent gate of the first scene: players in a consent region who have not accepted see the consent
// popup and go on only by accepting it; everyone else goes straight on.
#pragma once
#include <string>

#include "engine/Engine.h"
#include "services/GDPRManager.h"
#include "services/SDKBundleProtocol.h"

namespace TarvoSdk::Scripts {

/// Connects the consent bundle to the game. When it starts it hands itself to the bundle manager, then
/// either asks for consent or loads `sceneName`; after an acceptance it stores it and loads `sceneName`.
class GDPRIntegration : public engine::Component, public SDKBundle::SDKBundleProtocol {
  public:
    /// The regions that ask for consent: the state holder's list.
    static constexpr const auto& gdpr_zones = SDKBundle::GDPRManager::gdpr_zones;

    /// Scene setting: where a start goes on to once consent is settled.
    std::string sceneName = "singletonScene";

    /// False once the player has accepted (the preference "gdpr_accepted" is 1); otherwise whether the device
    /// region is one of gdpr_zones, compared exactly.
    static bool ShouldAskConsent();
    /// Stores the acceptance in the preferences and loads `sceneName` in the background.
    void GDPRPopupAccepted() override;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    engine::Routine Gate();
};

}  // namespace TarvoSdk::Scripts
