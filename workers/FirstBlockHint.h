// A word for a new player while nothing has happened yet: what the workers are doing and what to press. It
// shows from the start until the first block pays, then fades; a save with any paid block or
// any level taken never shows it.
#pragma once

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace UI {

/// Shows the hint at the first frame of an island with no paid block, and fades it when one pays.
class FirstBlockHint : public engine::Component {
  public:
    /// How long the fade takes, seconds.
    static constexpr float kFadeSeconds = 0.6f;

    /// The hint: a text over a backing picture on one object, hidden until the first frame decides.
    engine::Text* hint = nullptr;

    /// A block has paid: a hint on screen fades out and hides. Later calls change nothing.
    void BlockPaid();
    /// The hint is on screen (fading included).
    bool Showing() const;

  protected:
    void OnStart() override;

  private:
    bool fading_ = false;
};

}  // namespace UI
