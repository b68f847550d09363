// The game's analytics logger: one operation per event, each handing a name and parameters to the
// app-events SDK of the platform.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "services/Platform.h"

/// Builds each analytics event and hands it to the app-events SDK. An event the SDK is not ready for is
/// dropped, never queued. The first logger wins and keeps itself across scene changes; a later one
/// destroys its own object (after it has still checked the launch date and initialised the SDK).
class AnalyticEvents : public engine::Component {
  public:
    /// The live logger; set by the first one created.
    static engine::Ref<AnalyticEvents> Instance;

    /// Logs `eventName` with `eventParam` when the SDK is initialised and a map is given; otherwise drops it.
    void TrackEvent(std::string_view eventName, const std::optional<EventParams>& eventParam);

    /// "ad_rewarded_shown" {"placement"}: a rewarded video was watched to its reward.
    void LogAd_rewarded_shownEvent(const std::string& placement);
    /// "bonus_displayed" {"bonus"}: a timed bonus was offered.
    void LogBonus_displayedEvent(const std::string& bonusName);
    /// "ad_banner_shown" {"placement"}.
    void LogAd_Banner_shownEvent(const std::string& placement);
    /// "ad_interstitial_shown" {"placement": "level_up"}.
    void LogAd_interstitial_shownEvent();
    /// "log_dailReward_getEvent" {"placement"}.
    void Log_dailReward_getEvent(const std::string& placement);
    /// "log_prestige_getEvent" {"placement"}.
    void Log_prestige_getEvent(const std::string& placement);
    /// "procedure_complete" {"placement"}.
    void Log_procedure_shownEvent(const std::string& placement);
    /// "JoinPanel" {"Panel"}.
    void LogJoinABTestPanelEvent(const std::string& panelName);
    /// "tutorial_<state>" {"state": stateValue}, then a debug line.
    void LogTutorialCompleted(const std::string& state, const std::string& stateValue);
    /// "level_achieved" {"level"}, a debug line, and at 10 and 15 also "level_<level>_achieved".
    void LogLevel_achievedEvent(int32_t level);
    /// "Result" {"Result": the six values joined by "_"}.
    void LogManagerRoll(int32_t level, int32_t buildingIndex, const std::string& category,
                        const std::string& rollType, const std::string& rankObtained,
                        const std::string& managerName);

    /// "app_launch", sent directly.
    void LogApp_LaunchEvent();
    /// "app_install", sent directly.
    void LogApp_InstallEvent();
    /// "20th_rewarded", sent directly.
    void LogRewarded_20thEvent();
    /// "30th_rewarded", sent directly.
    void LogRewarded_30thEvent();
    /// "10th_rv_first_48h", sent directly.
    void LogRewarded_10th_first_48hEvent();
    /// "15th_rv_first_72h", sent directly.
    void LogRewarded_15th_first_72hEvent();
    /// "tutorial_finished", sent directly.
    void LogTutorialFinished();
    /// "selling_field_1", sent directly.
    void LogSellingOneTime();

    // Events built without a parameter map, which TrackEvent therefore drops; the arguments are unused.

    /// "shop_impression".
    void LogShopImpression(const std::string& shopName);
    /// "pack1_impression".
    void LogPackOneImpression(const std::string& pack);
    /// "freegems_collect".
    void LogFreeGemsCollect(int32_t freeGems);
    /// "<upgrades>_upgrades" for 2, 10, 50, 100, 200 and 400 upgrades, with a debug line; nothing otherwise.
    void LogX_upgradesEvent(int32_t upgrades);
    /// "sbutton_<count>_upgrades".
    void LogSbutton_X_upgradesEvent(int32_t smartButtonUpgrades);

  protected:
    void OnCreate() override;

  private:
    // Logs `eventName` without parameters when the SDK is initialised.
    void LogDirect(std::string_view eventName);
    AppEventsSdk& Sdk() const;
};
