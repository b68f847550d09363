/*
 * Puts the economy on the main screen, passes upgrade purchases on to it and keeps the stack of
 * pop-up panels. Prices, levels and gems stay in GameManager and are read afresh for each label.
 * Money changes arrive through the OnMoneyUpdated event, which rewrites the total and re-evaluates
 * the upgrade buttons, while the gem label is polled every frame. Panels opened through ShowPopUp
 * share one stack, which HidePopUp unwinds one step at a time. The economy manager must exist
 * before this component is created.
 */
#include "economy/GamePlayGui.h"

#include <stdexcept>

#include "boosters/BasePanel.h"
#include "boosters/BoosterManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "economy/UpgradeGlow.h"

engine::Ref<GamePlayGui> GamePlayGui::Instance;

namespace {
constexpr int kTargetFrameRate = 30;
constexpr const char* kResetScene = "ResetScene";
constexpr const char* kMaxLabel = "MAX";
constexpr float kPopScale = 1.1f;
constexpr float kPopUpSeconds = 0.2f;
constexpr float kPopDownSeconds = 0.15f;

std::string LevelLabel(int level) {
    return "lvl. " + std::to_string(level);
}

// Throws rather than returning null, so callers use the reference unchecked. Code that must cope
// without an economy, such as ShowDiamonds, reads Instance itself.
Managers::GameManager& Economy() {
    auto* gm = Managers::GameManager::Instance.get();
    if (!gm) throw std::logic_error("the upgrade panel needs the economy manager, created before it");
    return *gm;
}

// Labels left unset in a scene are skipped, so no caller has to test them.
void SetText(engine::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

void SetInteractable(engine::Button* button, bool on) {
    if (button) button->interactable = on;
}

void Light(UI::UpgradeGlow* glow, bool on) {
    if (glow) glow->Light(on);
}

// The time-warp amounts follow the earning, so every way into the shop shows them fresh.
void RefreshTimeWarpPrices() {
    if (auto* boosters = BoosterManager::Instance.get()) boosters->UpdateTimeWrapsValues();
}
}  // namespace

// A duplicate destroys its own object and never takes the slot; the IsInstance checks in the other
// hooks keep it from subscribing or drawing.
void GamePlayGui::OnCreate() {
    if (Instance) {
        engine().Destroy(object());
        return;
    }
    Instance = this;
    engine().time.targetFrameRate = kTargetFrameRate;
    SetText(totalMoney, Economy().totalMoney.ToString());
    UpdateEmployeeTextStats();
    ShowDiamonds();
}

void GamePlayGui::OnStart() {
    if (!IsInstance()) return;
    auto& gm = Economy();
    SetText(employeeEarningPriceText, gm.currentEarningUpgradePrice.ToString());
    SetText(employeeEarningLevelText, LevelLabel(gm.earningIndex));
    SetText(employeeSpeedLevelText, LevelLabel(gm.speedIndex));
    SetText(employeeCountLevelText, LevelLabel(gm.countIndex));
    IsUpdateAvailable();
}

// Registered under this as the key, the same key OnDisable uses to remove the listener.
void GamePlayGui::OnEnable() {
    if (IsInstance()) EventManagerScript::OnMoneyUpdated.Add(this, [this] { UpdateMoney(); });
}

void GamePlayGui::OnDisable() {
    if (IsInstance()) EventManagerScript::OnMoneyUpdated.Remove(this);
}

void GamePlayGui::OnUpdate(float) {
    if (IsInstance()) ShowDiamonds();
}

// The label is rewritten only when the count changes. The cached count starts at -1, so even a
// first count of 0 differs from it and gets written.
void GamePlayGui::ShowDiamonds() {
    auto* gm = Managers::GameManager::Instance.get();
    if (!gm || !totalDiamonds || gm->ShownDiamonds() == shownDiamonds_) return;
    shownDiamonds_ = gm->ShownDiamonds();
    totalDiamonds->text = std::to_string(shownDiamonds_);
}

void GamePlayGui::UpdateEmployeeTextStats() {
    auto& gm = Economy();
    SetText(employeeCountPriceText,
            gm.isEmployeeCountMax ? kMaxLabel : gm.currentEmployeeCountPrice.ToString());
    SetText(employeeSpeedPriceText, gm.isSpeedMax ? kMaxLabel : gm.currentSpeedUpgradePrice.ToString());
    SetText(employeeEarningPriceText, gm.currentEarningUpgradePrice.ToString());
}

void GamePlayGui::IsUpdateAvailable() {
    auto& gm = Economy();
    const bool earning = Money::CanMinus(gm.totalMoney, gm.currentEarningUpgradePrice);
    // The price alone cannot switch off a finished upgrade: with a total of 600 and a price of 500
    // the button would stay on, so the finished flag is tested too.
    const bool count = Money::CanMinus(gm.totalMoney, gm.currentEmployeeCountPrice) && !gm.isEmployeeCountMax;
    const bool speed = Money::CanMinus(gm.totalMoney, gm.currentSpeedUpgradePrice) && !gm.isSpeedMax;
    SetInteractable(employeeEarningButton, earning);
    SetInteractable(employeeCountButton, count);
    SetInteractable(employeeSpeedButton, speed);
    Light(employeeEarningGlow, earning);
    Light(employeeCountGlow, count);
    Light(employeeSpeedGlow, speed);
}

void GamePlayGui::UpdateMoney() {
    auto& gm = Economy();
    tempMoney = gm.totalMoney;
    // A negative total is reset in the economy itself, not just on the label, and before
    // IsUpdateAvailable compares that total with the prices.
    if (tempMoney.value < 0.0) {
        tempMoney = Money();
        gm.totalMoney = Money();
    }
    SetText(totalMoney, tempMoney.ToString());
    IsUpdateAvailable();
}

// The affordability check belongs here because GameManager leaves it to its callers. Price and
// level are read after the purchase, which changes both.
void GamePlayGui::UpdateEmployeeEarning() {
    auto& gm = Economy();
    if (Money::CanMinus(gm.totalMoney, gm.currentEarningUpgradePrice)) {
        gm.UpdateEmployeeEarning();
        SetText(employeeEarningPriceText, gm.currentEarningUpgradePrice.ToString());
        SetText(employeeEarningLevelText, LevelLabel(gm.earningIndex));
    }
    if (employeeEarningButton) ButtonPopUp(employeeEarningButton->object());
}

void GamePlayGui::UpdateEmployeeSpeed() {
    auto& gm = Economy();
    if (Money::CanMinus(gm.totalMoney, gm.currentSpeedUpgradePrice)) {
        gm.UpdateEmployeeSpeed();
        // The flag is read after the call, since that call may have just marked the upgrade
        // finished.
        SetText(employeeSpeedPriceText, gm.isSpeedMax ? kMaxLabel : gm.currentSpeedUpgradePrice.ToString());
        SetText(employeeSpeedLevelText, LevelLabel(gm.speedIndex));
    }
    if (employeeSpeedButton) ButtonPopUp(employeeSpeedButton->object());
}

void GamePlayGui::UpdateEmployeeCount() {
    auto& gm = Economy();
    if (Money::CanMinus(gm.totalMoney, gm.currentEmployeeCountPrice)) {
        gm.UpdateEmployeeCount();
        SetText(employeeCountPriceText,
                gm.isEmployeeCountMax ? kMaxLabel : gm.currentEmployeeCountPrice.ToString());
        SetText(employeeCountLevelText, LevelLabel(gm.countIndex));
    }
    if (employeeCountButton) ButtonPopUp(employeeCountButton->object());
}

void GamePlayGui::ButtonPopUp(engine::SceneObject& go) {
    auto& tweens = engine().tweens;
    tweens.Cancel(go, false);
    // A press during a running animation starts again from full size instead of from a
    // half-swollen button.
    go.SetLocalScale({1, 1, 1});
    engine::SceneObject* target = &go;
    // The second half starts from the completion callback, which never runs once the button is gone.
    tweens.Scale(go, {kPopScale, kPopScale, kPopScale}, kPopUpSeconds).OnComplete([&tweens, target] {
        tweens.Scale(*target, {1, 1, 1}, kPopDownSeconds);
    });
}

void GamePlayGui::LevelUpButtonClick() {
    if (levelUpPanel) ShowPopUp(*levelUpPanel);
}

void GamePlayGui::SettingsButtonClick() {
    if (settingPanel) ShowPopUp(*settingPanel);
}

// With an empty stack the panel opens whatever canShowStore says. For example, with settings open
// and the permission set, opening the shop hides settings and leaves the stack as settings, shop;
// HidePopUp then drops the shop and shows settings again.
void GamePlayGui::ShowPopUp(UI::BasePanel& basePanel) {
    if (!uiStack.empty()) {
        if (!canShowStore) return;
        uiStack.back()->object().SetActive(false);
    }
    // The permission is for the one panel opening now; the next one waits its turn again.
    canShowStore = false;
    uiStack.push_back(&basePanel);
    basePanel.OpenPanel();
}

// Only removes the top entry; the popped panel is not deactivated here. Clearing the permission
// keeps an unused one from outliving the panel it was given over.
void GamePlayGui::HidePopUp() {
    if (uiStack.empty()) return;
    uiStack.pop_back();
    canShowStore = false;
    if (!uiStack.empty()) uiStack.back()->object().SetActive(true);
}

void GamePlayGui::StoreButtonClick() {
    RefreshTimeWarpPrices();
}

void GamePlayGui::StoreCoinButtonClick() {
    RefreshTimeWarpPrices();
}

void GamePlayGui::StoreGemsButtonClick() {
    RefreshTimeWarpPrices();
}

void GamePlayGui::OpenShop(int section) {
    if (!shopPanel) return;
    if (!uiStack.empty() && uiStack.back() == shopPanel) {
        canShowStore = false;  // already showing: nothing further opens on this permission
    } else {
        ShowPopUp(*shopPanel);
        // ShowPopUp returns no result, so the top of the stack tells whether the shop opened; a
        // refused shop must not be scrolled.
        if (uiStack.empty() || uiStack.back() != shopPanel) return;  // refused: another panel is open
    }
    if (section >= 0) shopPanel->ScrollToPosition(section);
}

void GamePlayGui::ShowNextWorld() {
    if (nextWorldPanel) nextWorldPanel->SetActive(true);
}

void GamePlayGui::NextWorld() {
    engine().LoadScene(kResetScene);
}

void GamePlayGui::ShowNotEnoughPanel() {
    // Bypasses ShowPopUp, so an open panel neither blocks the notice nor gets hidden by it, and
    // canShowStore is left as it was.
    if (notEnoughPanel) notEnoughPanel->OpenPanel();
}

void GamePlayGui::ShowWelcomeBack() {
    if (welcomeBackPanel) ShowPopUp(*welcomeBackPanel);
}

void GamePlayGui::UpdateDiamonds() {
    // Shows a spend at once instead of at the next frame's poll.
    ShowDiamonds();
}

std::vector<std::string> GamePlayGui::openPanelNames() const {
    std::vector<std::string> names;
    names.reserve(uiStack.size());
    for (const UI::BasePanel* panel : uiStack) names.push_back(panel->object().name());
    return names;
}
