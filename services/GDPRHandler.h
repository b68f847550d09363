// Who the consent state holder tells when the player grants consent.
#pragma once

namespace SDKBundle {

/// Told once consent has been granted.
class GDPRHandler {
  public:
    virtual ~GDPRHandler() = default;
    /// The player has just granted consent.
    virtual void GrantGDPRConsent() = 0;
};

}  // namespace SDKBundle
