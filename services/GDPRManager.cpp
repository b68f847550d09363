/*
 * Works out the consent state once, at construction, and moves it to CONSENTED on a grant. A
 * stored agreement outranks the device region, which is looked up only when no agreement is found
 * and is then kept for the rest of the engine run.
 */
#include "services/GDPRManager.h"

#include "engine/Engine.h"
#include "services/Platform.h"

namespace SDKBundle {
namespace {

// The device region, once per engine run (a new engine stands for a new process).
struct RegionAsked {
    // Kept apart from `region` because an absent region is also an answer: testing the optional
    // alone would repeat the query each time.
    bool asked = false;
    std::optional<std::string> region;
};

}  // namespace

int GDPRManager::ZoneIndex(const std::optional<std::string>& region) {
    if (!region) return -1;
    // The comparison is exact: "AT" gives 0 and "GB" gives 29, while "at" gives -1.
    for (size_t i = 0; i < gdpr_zones.size(); ++i)
        if (gdpr_zones[i] == *region) return static_cast<int>(i);
    return -1;
}

const std::optional<std::string>& GDPRManager::isoRegion(engine::Engine& engine) {
    RegionAsked& slot = engine.ProcessWide<RegionAsked>();
    if (!slot.asked) {
        slot.asked = true;
        slot.region = Platform::Of(engine).region->Region();
    }
    return slot.region;
}

GDPRManager::GDPRManager(engine::Engine& engine) : engine_(engine) {
    userState_ = GDPRState::UNKNOWN;
    if (engine.prefs().GetIntInRange(kAgreementKey, 0, 0, 1) == 1)
        userState_ = GDPRState::CONSENTED;
    else
        userState_ = ZoneIndex(isoRegion(engine)) >= 0 ? GDPRState::NONCONSENTED : GDPRState::NOTCONCERNED;
}

bool GDPRManager::ShouldAskConsent() const {
    return userState_ == GDPRState::NONCONSENTED || userState_ == GDPRState::UNKNOWN;
}

void GDPRManager::GrantConsent() {
    engine_.log().Debug("Tarvo GrantConsent");
    // Stored and flushed before the state changes and the handler runs, so the handler already
    // finds the consent recorded.
    engine_.prefs().SetInt(kAgreementKey, 1);
    engine_.prefs().Save();
    userState_ = GDPRState::CONSENTED;
    if (handler_) handler_->GrantGDPRConsent();
}

}  // namespace SDKBundle
