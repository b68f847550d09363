/*
 * Turns calls from the game into named events for the platform's SDK. A call with a value wraps it
 * in a one-entry map through One and goes to TrackEvent, which checks both the SDK and the map;
 * calls such as LogApp_LaunchEvent go to LogDirect, which checks the SDK alone. Both routes fetch
 * the SDK through Sdk() and send nothing until it reports itself initialised, which OnCreate
 * requests after settling the launch date. Nothing is returned, so a caller can't tell a sent
 * event from a dropped one.
 */
#include "services/AnalyticEvents.h"

#include <exception>

#include "services/Preferences.h"

engine::Ref<AnalyticEvents> AnalyticEvents::Instance;

namespace {

// `value` is taken by value and moved into the map, so callers can pass strings or integers alike.
EventParams One(const char* key, EventValue value) {
    return EventParams{{key, std::move(value)}};
}

}  // namespace

void AnalyticEvents::OnCreate() {
    engine::KeepFirstAcrossScenes(Instance, *this);  // a duplicate still runs the rest of its creation
    // Written as round-trip text with the local offset rather than in a culture's own form, so that the
    // launch date reads back the same on every machine.
    try {
        Preferences& preferences = Preferences::Instance();
        // Written only while empty, so later starts keep the first date stored.
        if (preferences.Launch_date().empty())
            preferences.SetLaunch_date(engine().clock().Now().ToRoundTrip());
    } catch (const std::exception& e) {
        engine().log().Debug(std::string("Exception occur at MemoryManager line 48") + e.what());
    }
    // Outside the try block, so a standard exception from the launch date check is logged and the
    // SDK is still initialised.
    Sdk().Init();
}

AppEventsSdk& AnalyticEvents::Sdk() const {
    return *Platform::Of(engine()).appEvents;
}

void AnalyticEvents::TrackEvent(std::string_view eventName, const std::optional<EventParams>& eventParam) {
    AppEventsSdk& sdk = Sdk();
    if (sdk.IsInitialized() && eventParam) sdk.LogAppEvent(eventName, eventParam);
}

// Hands the SDK an explicit nullopt itself, because TrackEvent drops an event that has no map.
void AnalyticEvents::LogDirect(std::string_view eventName) {
    AppEventsSdk& sdk = Sdk();
    if (sdk.IsInitialized()) sdk.LogAppEvent(eventName, std::nullopt);
}

void AnalyticEvents::LogAd_rewarded_shownEvent(const std::string& placement) {
    TrackEvent("ad_rewarded_shown", One("placement", placement));
}
void AnalyticEvents::LogBonus_displayedEvent(const std::string& bonusName) {
    TrackEvent("bonus_displayed", One("bonus", bonusName));
}
void AnalyticEvents::LogAd_Banner_shownEvent(const std::string& placement) {
    TrackEvent("ad_banner_shown", One("placement", placement));
}
void AnalyticEvents::LogAd_interstitial_shownEvent() {
    TrackEvent("ad_interstitial_shown", One("placement", std::string("level_up")));
}
void AnalyticEvents::Log_dailReward_getEvent(const std::string& placement) {
    TrackEvent("log_dailReward_getEvent", One("placement", placement));
}
void AnalyticEvents::Log_prestige_getEvent(const std::string& placement) {
    TrackEvent("log_prestige_getEvent", One("placement", placement));
}
void AnalyticEvents::Log_procedure_shownEvent(const std::string& placement) {
    TrackEvent("procedure_complete", One("placement", placement));
}
void AnalyticEvents::LogJoinABTestPanelEvent(const std::string& panelName) {
    TrackEvent("JoinPanel", One("Panel", panelName));
}
void AnalyticEvents::LogTutorialCompleted(const std::string& state, const std::string& stateValue) {
    // With state "a" and value "b" the event is "tutorial_a" with {"state": "b"}, while the debug
    // line reads "tutorial_ab", with no separator.
    TrackEvent("tutorial_" + state, One("state", stateValue));
    engine().log().Debug("tutorial_" + state + stateValue);
}

void AnalyticEvents::LogLevel_achievedEvent(int32_t level) {
    TrackEvent("level_achieved", One("level", level));
    engine().log().Debug("level_achieved " + std::to_string(level));
    // Level 10 sends "level_achieved" with {"level": 10} and then "level_10_achieved" without
    // parameters; level 11 sends only the first.
    if (level == 10 || level == 15) LogDirect("level_" + std::to_string(level) + "_achieved");
}

void AnalyticEvents::LogManagerRoll(int32_t level, int32_t buildingIndex, const std::string& category,
                                    const std::string& rollType, const std::string& rankObtained,
                                    const std::string& managerName) {
    // Level 3, building 2 and the strings "a", "b", "c", "d" give "3_2_a_b_c_d"; the order of the
    // parts is the only thing that tells them apart.
    const std::string result = std::to_string(level) + "_" + std::to_string(buildingIndex) + "_" + category +
                               "_" + rollType + "_" + rankObtained + "_" + managerName;
    TrackEvent("Result", One("Result", result));
}

void AnalyticEvents::LogApp_LaunchEvent() {
    LogDirect("app_launch");
}
void AnalyticEvents::LogApp_InstallEvent() {
    LogDirect("app_install");
}
void AnalyticEvents::LogRewarded_20thEvent() {
    LogDirect("20th_rewarded");
}
void AnalyticEvents::LogRewarded_30thEvent() {
    LogDirect("30th_rewarded");
}
void AnalyticEvents::LogRewarded_10th_first_48hEvent() {
    LogDirect("10th_rv_first_48h");
}
void AnalyticEvents::LogRewarded_15th_first_72hEvent() {
    LogDirect("15th_rv_first_72h");
}
void AnalyticEvents::LogTutorialFinished() {
    LogDirect("tutorial_finished");
}
void AnalyticEvents::LogSellingOneTime() {
    LogDirect("selling_field_1");
}

void AnalyticEvents::LogShopImpression(const std::string& /*shopName*/) {
    TrackEvent("shop_impression", std::nullopt);
}
void AnalyticEvents::LogPackOneImpression(const std::string& /*pack*/) {
    TrackEvent("pack1_impression", std::nullopt);
}
void AnalyticEvents::LogFreeGemsCollect(int32_t /*freeGems*/) {
    TrackEvent("freegems_collect", std::nullopt);
}

void AnalyticEvents::LogX_upgradesEvent(int32_t upgrades) {
    // The count must equal a milestone exactly: 50 gives the name "50_upgrades", while 51 returns
    // before the debug line as well.
    switch (upgrades) {
        case 2:
        case 10:
        case 50:
        case 100:
        case 200:
        case 400:
            break;
        default:
            return;
    }
    const std::string name = std::to_string(upgrades) + "_upgrades";
    TrackEvent(name, std::nullopt);
    engine().log().Debug(name + " event called");
}

void AnalyticEvents::LogSbutton_X_upgradesEvent(int32_t smartButtonUpgrades) {
    TrackEvent("sbutton_" + std::to_string(smartButtonUpgrades) + "_upgrades", std::nullopt);
}
