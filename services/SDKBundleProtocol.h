// The game's side of the consent bundle: what the bundle tells the game.
#pragma once

namespace SDKBundle {

/// Told after the player has accepted the consent popup.
class SDKBundleProtocol {
  public:
    virtual ~SDKBundleProtocol() = default;
    /// The popup was accepted and consent is stored.
    virtual void GDPRPopupAccepted() = 0;
};

}  // namespace SDKBundle
