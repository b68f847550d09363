// The shop: a scrolling list with a coin section and a gem section that it can scroll itself to.
#pragma once
#include <cstdint>

#include "boosters/BasePanel.h"
#include "engine/Ui.h"

namespace UI {

/// The shop panel.
class ShopPanel : public BasePanel {
  public:
    /// The scrolling list of offers.
    engine::ScrollView* scrollRect = nullptr;
    /// Scroll position of the gem section (1 = top, 0 = bottom).
    double gemLocation = 0.0;
    /// Scroll position of the coin section (1 = top, 0 = bottom).
    double coinLocation = 1.0;

    /// Shows the shop at its top.
    void OpenPanel() override;
    /// Hides the shop and pops it from the panel stack.
    void ClosePanel() override;
    /// Scrolls from the top to the gem section (1), the coin section (0), or jumps to the bottom (anything
    /// else).
    void ScrollToPosition(int position) override;

  private:
    uint64_t scrollTween_ = 0;
};

}  // namespace UI
