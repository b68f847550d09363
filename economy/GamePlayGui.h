// The main screen's control panel: the money total, the three upgrade buttons with their prices and
// levels, the stack of pop-up panels, the store buttons and the next-world panel.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "economy/Money.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

namespace UI {
class BasePanel;
class UpgradeGlow;
}  // namespace UI

/// The upgrade panel; reached by the rest of the game through Instance.
class GamePlayGui : public engine::Component {
  public:
    GamePlayGui() { stepsEveryFrame = true; }

    /// The live panel; the first one created in a scene keeps the slot.
    static engine::Ref<GamePlayGui> Instance;

    /// Shows the money total.
    engine::Text* totalMoney = nullptr;
    /// Buys earning per block.
    engine::Button* employeeEarningButton = nullptr;
    /// Buys worker speed.
    engine::Button* employeeSpeedButton = nullptr;
    /// Buys one more worker.
    engine::Button* employeeCountButton = nullptr;
    /// The next earning price.
    engine::Text* employeeEarningPriceText = nullptr;
    /// The next speed price, or "MAX".
    engine::Text* employeeSpeedPriceText = nullptr;
    /// The next worker price, or "MAX".
    engine::Text* employeeCountPriceText = nullptr;
    /// The earning level.
    engine::Text* employeeEarningLevelText = nullptr;
    /// The speed level.
    engine::Text* employeeSpeedLevelText = nullptr;
    /// The worker-count level.
    engine::Text* employeeCountLevelText = nullptr;
    /// The glows behind the three upgrade buttons, lit exactly while their button is on; each may be unset.
    UI::UpgradeGlow* employeeEarningGlow = nullptr;
    UI::UpgradeGlow* employeeSpeedGlow = nullptr;
    UI::UpgradeGlow* employeeCountGlow = nullptr;
    /// The level-up panel.
    UI::BasePanel* levelUpPanel = nullptr;
    /// The settings panel.
    UI::BasePanel* settingPanel = nullptr;
    /// The shop.
    UI::BasePanel* shopPanel = nullptr;
    /// The welcome-back panel with the money earned while the game was away.
    UI::BasePanel* welcomeBackPanel = nullptr;
    /// The panel offering the next world.
    engine::SceneObject* nextWorldPanel = nullptr;
    /// The not-enough-gems notice, shown beside the stack; none means the request is dropped.
    UI::BasePanel* notEnoughPanel = nullptr;
    /// Shows the gem count, which the economy counts up over time without an event.
    engine::Text* totalDiamonds = nullptr;
    /// The panels opened through this panel, bottom first; the last one is the visible one.
    std::vector<UI::BasePanel*> uiStack;
    /// Lets exactly one further panel open over an open one; the next ShowPopUp or HidePopUp clears it.
    bool canShowStore = false;
    /// The total last shown.
    Money tempMoney;

    /// Buys one earning level when affordable; always plays the press animation.
    void UpdateEmployeeEarning();
    /// Buys one speed level when affordable; always plays the press animation.
    void UpdateEmployeeSpeed();
    /// Buys one more worker when affordable; always plays the press animation.
    void UpdateEmployeeCount();
    /// The money-updated listener: shows the total (a negative one as zero) and refreshes the buttons.
    void UpdateMoney();
    /// Shows the three next prices, or "MAX" for a finished upgrade.
    void UpdateEmployeeTextStats();
    /// Turns each upgrade button on, and lights its glow, exactly when the total covers its price and it is
    /// not finished.
    void IsUpdateAvailable();
    /// The press animation: a quick swell to 1.1 and back.
    void ButtonPopUp(engine::SceneObject& go);
    /// Opens the level-up panel.
    void LevelUpButtonClick();
    /// Opens the settings panel.
    void SettingsButtonClick();
    /// Pushes and opens a panel; refused while another is open unless canShowStore is set, which this spends.
    void ShowPopUp(UI::BasePanel& basePanel);
    /// Pops the closed panel and shows the one below it again.
    void HidePopUp();
    /// The store button: refreshes the booster manager's time-warp prices, if there is a booster manager.
    void StoreButtonClick();
    /// The coin-store button: refreshes the time-warp prices, as the store button does.
    void StoreCoinButtonClick();
    /// The gem-store button: refreshes the time-warp prices, as the store button does.
    void StoreGemsButtonClick();
    /// Opens the shop on the panel stack, or keeps it when it is already on top, then scrolls it to
    /// `section` (-1: no scroll). Every way into the shop comes here.
    void OpenShop(int section);
    /// Shows the next-world panel; the work-site owner calls it when the island is built.
    void ShowNextWorld();
    /// Moves on to the next world through the reset scene.
    void NextWorld();
    /// Shows the not-enough-gems notice.
    void ShowNotEnoughPanel();
    /// Opens the welcome-back panel on the panel stack; the offline earnings ask for it at the first frame.
    void ShowWelcomeBack();
    /// Called by the economy after gems were spent; the gem label follows the count by itself.
    void UpdateDiamonds();

    /// The names of the panels on the stack, bottom first.
    std::vector<std::string> openPanelNames() const;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(float dt) override;

  private:
    bool IsInstance() const { return Instance.get() == this; }
    void ShowDiamonds();

    int shownDiamonds_ = -1;
};
