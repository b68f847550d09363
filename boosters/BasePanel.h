// The base of every pop-up panel: the panel stack opens and closes panels through it, and the
// rewarded-video dispatch asks a panel for its video reward through it.
#pragma once
#include "engine/Engine.h"

namespace UI {

/// A pop-up panel: a scene object that exists for the whole scene and is shown and hidden.
class BasePanel : public engine::Component {
  public:
    /// Shows the panel.
    virtual void OpenPanel();
    /// Hides the panel and pops it from the upgrade panel's stack.
    virtual void ClosePanel();
    /// The panel's rewarded-video reward; none by default.
    virtual void GiveRewardWithRewardedVideo() {}
    /// Scrolls the panel to one of its sections; panels without sections ignore it.
    virtual void ScrollToPosition(int /*position*/) {}
};

}  // namespace UI
