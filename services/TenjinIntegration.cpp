/*
 * Takes the configured key at construction and moves it to apiKey at creation if it passes the
 * check; an unset apiKey then stops connecting, opting in and sending events. The start schedules
 * a delayed connect, and each return from pause connects at once.
 */
#include "services/TenjinIntegration.h"

#include "services/GDPRBuildSettings.h"
#include "services/Preferences.h"

engine::Ref<TenjinIntegration> TenjinIntegration::Instance;

AttributionSettings::AttributionSettings() : apiKey(build_settings::TenjinApiKey()) {}

bool TenjinIntegration::IsApiKey(std::string_view key) {
    if (key.size() != 32) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

TenjinIntegration::TenjinIntegration() {
    // With no current engine the key stays empty, which creation handles as no key.
    if (engine::Engine::HasCurrent())
        configuredKey_ = engine::Engine::Current().ProcessWide<AttributionSettings>().apiKey;
}

void TenjinIntegration::OnCreate() {
    // A duplicate leaves before the key check, so its apiKey stays unset and it cannot connect.
    if (Instance && Instance.get() != this) {
        engine().Destroy(object());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(object());
    // Checked here, once per start. The lines never hold the key: a near miss may be a real one.
    if (configuredKey_.empty())
        engine().log().Debug("Tenjin API Key : (null), attribution stays off for this run");
    else if (!IsApiKey(configuredKey_))
        engine().log().Error(
            "the Tenjin API key of this build is not 32 upper-case letters or digits; attribution stays off "
            "for "
            "this run");
    else
        apiKey = configuredKey_;
    configuredKey_.clear();
}

void TenjinIntegration::OnStart() {
    engine().scheduler.Start(this, FirstConnect());
}

engine::Routine TenjinIntegration::FirstConnect() {
    co_await engine::WaitSeconds{kFirstConnectDelay};
    TenjinConnect();
}

void TenjinIntegration::OnPause(bool paused) {
    if (!paused) TenjinConnect();
}

// Callers must check apiKey first, because it is dereferenced here untested.
AttributionInstance& TenjinIntegration::Refresh() {
    instance_ = &Platform::Of(engine()).attribution->GetInstance(*apiKey);
    return *instance_;
}

void TenjinIntegration::TenjinConnect() {
    // Without a key there is no instance to connect; creation has said so once.
    if (!apiKey) return;
    Refresh();
    // Consent is read again at each connect, so a later acceptance counts from the next one.
    // Opting in must come before Connect.
    const bool optedIn = Preferences::Instance().Gdpr_accepted() == 1;
    if (optedIn) GrantGDPR();
    engine().log().Debug("Tenjin connecting");
    instance_->Connect();
    engine().log().Debug("Tenjin connect sent");
    engine().log().Debug(std::string("Tenjin opted in: ") + (optedIn ? "yes" : "no"));
}

void TenjinIntegration::GrantGDPR() {
    if (!apiKey) return;
    Refresh().OptIn();
}

void TenjinIntegration::SendEvent(std::string_view eventName, std::optional<std::string_view> value) {
    if (!apiKey) {
        engine().log().Error("Tenjin API Key : (null), Can't send event");
        return;
    }
    AttributionInstance& sdk = Refresh();
    // An empty string still counts as a value; only nullopt picks the shorter call.
    if (value)
        sdk.SendEvent(eventName, *value);
    else
        sdk.SendEvent(eventName);
}
