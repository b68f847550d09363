/*
 * Claims the single live slot at creation, then reads the consent state at the start to decide
 * whether the popup is due. Showing the popup registers this object as the state holder's handler
 * and routes the accept click to GrantConsent.
 */
#include "services/SDKBundleManager.h"

#include "engine/Ui.h"
#include "services/GDPRController.h"

namespace SDKBundle {

engine::Ref<SDKBundleManager> SDKBundleManager::Instance;

void SDKBundleManager::OnCreate() {
    if (Instance && Instance.get() != this) {
        engine().Destroy(object());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(object());
    gdprManager_ = std::make_unique<GDPRManager>(engine());
}

void SDKBundleManager::OnStart() {
    // A duplicate returned from creation before making the state holder, so its start must do
    // nothing.
    if (!gdprManager_) return;
    engine().log().Debug("Tarvo gdpr region is " + GDPRManager::isoRegion(engine()).value_or(""));
    const GDPRState state = gdprManager_->userState();
    if (state == GDPRState::CONSENTED || state == GDPRState::NOTCONCERNED) {
        shouldShowGDPR_ = false;
        GDPRConsent();
    } else {
        shouldShowGDPR_ = GDPR;
        if (!shouldShowGDPR_) GDPRConsent();
    }
}

void SDKBundleManager::SetProtocol(SDKBundleProtocol* protocol) {
    protocol_ = protocol;
    // The cast finds out at run time whether the game's side is also a component; null gives null
    // and clears the earlier tracking.
    auto* component = dynamic_cast<engine::Component*>(protocol);
    protocolIsComponent_ = component != nullptr;
    protocolComponent_ = component;
}

SDKBundleProtocol* SDKBundleManager::protocol() const {
    // An empty reference alone is ambiguous: a plain object never had one. The flag singles out a
    // destroyed component, whose raw pointer must not be used.
    if (protocolIsComponent_ && !protocolComponent_) return nullptr;
    return protocol_;
}

void SDKBundleManager::ShowGDPR() {
    if (!gdprManager_) return;
    engine::SceneObject* popup = engine::UiResources::Of(engine()).Instantiate(engine(), kPopupTemplate);
    if (!popup) {
        engine().log().Error(std::string(kPopupTemplate) +
                             ": no such popup template; the consent popup cannot show");
        return;
    }
    ++popupsShown_;
    gdprManager_->SetHandler(this);
    // The callback can outlive this manager, so it holds a reference that it tests at the click.
    GDPRController::SetClickCallback([self = engine::Ref<SDKBundleManager>(this)] {
        if (self && self->gdprManager_) self->gdprManager_->GrantConsent();
    });
    // The copy is the newest root of the current scene, so it is already the last of its siblings; its
    // canvas's sort order puts it above every other canvas.
}

void SDKBundleManager::GDPRConsent() {
    engine().log().Debug("Tarvo GDPR Concent called");
}

void SDKBundleManager::GrantGDPRConsent() {
    GDPRConsent();
    if (SDKBundleProtocol* p = protocol()) p->GDPRPopupAccepted();
}

}  // namespace SDKBundle
