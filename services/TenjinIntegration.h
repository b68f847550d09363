// Attribution: reports each start and each return to the foreground to the attribution service, and passes
// the player's consent on to its SDK.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "services/Platform.h"

/// The attribution settings of a run. The API key comes from the build; a tool or test may set another before
/// the integration is created. It is checked then, and never written anywhere.
struct AttributionSettings {
    /// The key as configured; empty when the build has none.
    std::string apiKey;
    AttributionSettings();
};

/// Connects to the attribution service 15 seconds after it starts and at every return to the foreground,
/// opting the player in first when the consent popup was accepted. The first one wins and keeps itself across
/// scene changes; a later one destroys its own object. Without a sound API key it makes no call at all.
class TenjinIntegration : public engine::Component {
  public:
    /// The live integration; set by the first one created.
    static engine::Ref<TenjinIntegration> Instance;
    /// Seconds of game time from the start to the first connect.
    static constexpr float kFirstConnectDelay = 15.0f;

    /// Whether `key` is an API key: 32 characters, each an upper-case letter or a digit.
    static bool IsApiKey(std::string_view key);

    /// Takes the configured key of the current run (checked at creation).
    TenjinIntegration();

    /// Reports this start or return to the service, after opting the player in when they accepted.
    void TenjinConnect();
    /// Tells the SDK that the player has opted in; nothing without a key.
    void GrantGDPR();
    /// Sends a custom event, with `value` when there is one.
    void SendEvent(std::string_view eventName, std::optional<std::string_view> value = std::nullopt);
    /// Whether the run has a sound API key.
    bool hasApiKey() const { return apiKey.has_value(); }
    /// The SDK instance of the latest call, or null before the first.
    AttributionInstance* instance() const { return instance_; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPause(bool paused) override;

  private:
    engine::Routine FirstConnect();
    AttributionInstance& Refresh();
    std::optional<std::string> apiKey;
    // As configured, until creation has checked it.
    std::string configuredKey_;
    AttributionInstance* instance_ = nullptr;
};
