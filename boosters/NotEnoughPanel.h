// The not-enough-gems notice: shown beside the panel stack, it leads to the gem section of the shop.
#pragma once
#include "boosters/BasePanel.h"

namespace UI {

/// The not-enough-gems notice.
class NotEnoughPanel : public BasePanel {
  public:
    /// Hides the notice; the panel stack is left as it is, since the notice was never pushed.
    void ClosePanel() override;
    /// Closes the notice and lets the store open over the panel that is open.
    void ShopButtonClick();
};

}  // namespace UI
