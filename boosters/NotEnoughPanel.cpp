/*
 * Closes the notice first, even without a gameplay GUI, and sets canShowStore before sending the
 * gem store click.
 */
#include "boosters/NotEnoughPanel.h"

#include "economy/GamePlayGui.h"

namespace UI {

void NotEnoughPanel::ClosePanel() {
    object().SetActive(false);
}

void NotEnoughPanel::ShopButtonClick() {
    ClosePanel();
    auto* gui = GamePlayGui::Instance.get();
    if (!gui) return;
    gui->canShowStore = true;
    gui->StoreGemsButtonClick();
}

}  // namespace UI
