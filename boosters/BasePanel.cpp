/*
 * Switches a panel's scene object on or off; closing also calls HidePopUp on GamePlayGui.
 */
#include "boosters/BasePanel.h"

#include "economy/GamePlayGui.h"

namespace UI {

void BasePanel::OpenPanel() {
    object().SetActive(true);
}

void BasePanel::ClosePanel() {
    object().SetActive(false);
    if (auto* gui = GamePlayGui::Instance.get()) gui->HidePopUp();
}

}  // namespace UI
