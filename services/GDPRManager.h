// The consent bundle's state holder: whether this player must still be asked, and the grant.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "services/GDPRHandler.h"
#include "services/GDPRState.h"

namespace engine {
class Engine;
}

namespace SDKBundle {

/// Holds the player's consent state, made from the stored agreement and the device region. A plain object,
/// owned by the bundle manager.
class GDPRManager {
  public:
    /// The regions that ask for consent, in this order. Membership is an exact, case-sensitive comparison.
    static constexpr std::array<std::string_view, 30> gdpr_zones{
        "AT", "BE", "BG", "CH", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GR", "HR", "HU",
        "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK", "UK", "GB"};
    /// The stored agreement: 1 once the player has accepted.
    static constexpr const char* kAgreementKey = "gdpr_agreement";

    /// The index of `region` in gdpr_zones, or -1 when it is absent or not in the list.
    static int ZoneIndex(const std::optional<std::string>& region);
    /// The device region of `engine`'s run, asked of the region query once, the first time it is needed.
    static const std::optional<std::string>& isoRegion(engine::Engine& engine);

    /// CONSENTED when the agreement is stored, else NONCONSENTED in a consent region and NOTCONCERNED
    /// elsewhere. A stored agreement other than 0 or 1 reads as 0, with one log line.
    explicit GDPRManager(engine::Engine& engine);
    GDPRManager(const GDPRManager&) = delete;
    GDPRManager& operator=(const GDPRManager&) = delete;

    /// True while the state is NONCONSENTED or UNKNOWN.
    bool ShouldAskConsent() const;
    /// Stores the agreement and flushes the store, becomes CONSENTED, then tells the handler.
    void GrantConsent();
    /// Who GrantConsent tells; null for nobody. It must outlive this object or be unset first.
    void SetHandler(GDPRHandler* handler) { handler_ = handler; }
    GDPRHandler* handler() const { return handler_; }
    GDPRState userState() const { return userState_; }

  private:
    engine::Engine& engine_;
    GDPRState userState_ = GDPRState::UNKNOWN;
    GDPRHandler* handler_ = nullptr;
};

}  // namespace SDKBundle
