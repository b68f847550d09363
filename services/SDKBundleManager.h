// The consent bundle's manager: it keeps the consent state for the whole run and shows the consent popup.
#pragma once
#include <memory>

#include "engine/Engine.h"
#include "services/GDPRHandler.h"
#include "services/GDPRManager.h"
#include "services/SDKBundleProtocol.h"

namespace SDKBundle {

/// Holds the consent state and shows the popup when the gate asks. The first one wins and keeps itself across
/// scene changes; a later one destroys its own object and does nothing else.
class SDKBundleManager : public engine::Component, public GDPRHandler {
  public:
    /// The live manager; set by the first one created.
    static engine::Ref<SDKBundleManager> Instance;
    /// The popup template loaded by ShowGDPR.
    static constexpr const char* kPopupTemplate = "GDPR/GDPRCanvas";

    /// Scene setting: when false, the manager treats the popup as not due at its start.
    bool GDPR = false;

    /// The game's side, told after acceptance; null for nobody. A side that is a component is forgotten when
    /// it is destroyed.
    void SetProtocol(SDKBundleProtocol* protocol);
    /// The game's side while it lives, or null.
    SDKBundleProtocol* protocol() const;
    /// Shows the consent popup above everything in the current scene; accepting it grants consent.
    void ShowGDPR();
    /// Writes the debug line that consent has been settled.
    void GDPRConsent();
    /// Whether the popup was due at the start; nothing else reads it.
    bool shouldShowGDPR() const { return shouldShowGDPR_; }
    /// The state holder, made at creation; null on a duplicate that removed itself.
    GDPRManager* gdprManager() const { return gdprManager_.get(); }
    /// How many popups ShowGDPR has shown in this run.
    int popupsShown() const { return popupsShown_; }

    /// Consent was granted: the debug line, then the game's side hears of it.
    void GrantGDPRConsent() override;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    std::unique_ptr<GDPRManager> gdprManager_;
    bool shouldShowGDPR_ = false;
    SDKBundleProtocol* protocol_ = nullptr;
    // Set when the protocol is a component: its liveness.
    engine::Ref<engine::Component> protocolComponent_;
    bool protocolIsComponent_ = false;
    int popupsShown_ = 0;
};

}  // namespace SDKBundle
