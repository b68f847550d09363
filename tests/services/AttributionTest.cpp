// Attribution: when the integration connects, when it opts the player in, what it sends, and that without a
// sound key it makes no call at all and says so once per start, never showing the key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/Preferences.h"
#include "services/TenjinIntegration.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Calls = std::vector<std::string>;

// The 26 letters and six digits make 32 characters, the shape IsApiKey accepts. The rejected keys
// further down are this one with a single property broken.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

class AttributionTest : public ServicesTest {
  protected:
    /// A new run with `key` configured and the consent stored as `accepted`, its integration started.
    void Start(const std::string& key, int accepted = 0) {
        // Consent has to be in the store before Boot takes ownership of it. With `accepted` at 0
        // nothing is written, so the run sees an absent key rather than a stored 0.
        auto prefs = engine::PlayerPrefs::InMemory();
        if (accepted) prefs->SetInt("gdpr_accepted", accepted);
        Boot(std::move(prefs));
        // Clearing after Boot and before the scene loads means that line counts cover this start
        // alone.
        engine::GetLog().Clear();
        // The key is set before Load, because the integration is created inside it and must find
        // the key there.
        eng->ProcessWide<AttributionSettings>().apiKey = key;
        Load("Attribution", [](engine::Scene& s) {
            s.Create("TenjinIntegration").AddComponent<TenjinIntegration>();
            s.Create("TenjinIntegration").AddComponent<TenjinIntegration>();  // a duplicate removes itself
        });
    }
    // Looked up at each use rather than kept, since every Start boots a new run. The reference
    // cast throws if the platform holds another kind of attribution, so a wrong setup can't pass
    // unnoticed.
    RecordingAttribution& sdk() { return dynamic_cast<RecordingAttribution&>(*platform().attribution); }
    // `t` is a point in engine time, not a duration, so RunUntil(14.9) followed by RunUntil(15.1)
    // adds only 0.2 s. The small tolerance stops an extra frame when summed frame times end a hair
    // below `t`.
    void RunUntil(double t) {
        while (eng->time.time + 1e-9 < t) eng->Frame(kFrame);
    }
    void Resume() {
        eng->SendPause(true);
        eng->SendPause(false);
    }
    bool LogShows(const std::string& text) {
        for (const auto& line : engine::GetLog().Lines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(AttributionTest, ConnectsFifteenSecondsInAndAtEachReturnOptingInFirstWhenTheConsentWasGiven) {
    for (int accepted : {0, 1}) {
        SCOPED_TRACE(accepted);
        Start(kKey, accepted);
        // With consent the instance is fetched twice, once for the opt-in and once for the
        // connect, and the opt-in must come first.
        const Calls connect = accepted ? Calls{"getInstance", "getInstance", "optIn", "connect"}
                                       : Calls{"getInstance", "connect"};
        // 14.9 and 15.1 bracket the fifteen-second mark closely enough to catch a connect that is
        // early or late.
        RunUntil(14.9);
        EXPECT_TRUE(sdk().calls.empty());
        RunUntil(15.1);
        EXPECT_EQ(sdk().calls, connect);
        // Going to the background is silent; coming back connects once.
        eng->SendPause(true);
        EXPECT_EQ(sdk().calls, connect);
        eng->SendPause(false);
        Calls twice = connect;
        // The return repeats the whole sequence, opt-in included: four recorded calls without
        // consent, eight with it.
        twice.insert(twice.end(), connect.begin(), connect.end());
        EXPECT_EQ(sdk().calls, twice);
        RunUntil(60);
        EXPECT_EQ(sdk().calls, twice) << "the timed connect comes once";
        for (const std::string& k : sdk().keys) EXPECT_EQ(k, kKey);
        // Start creates two integrations and one removes itself. This checks that its removal did
        // not take the shared instance with it.
        ASSERT_NE(TenjinIntegration::Instance->instance(), nullptr);
    }
}

TEST_F(AttributionTest, AConsentGivenDuringTheRunOptsInAtTheNextReturn) {
    Start(kKey);
    RunUntil(16);
    // By 16 s the timed connect has already gone out without an opt-in. The recorded calls are
    // then cleared, so that what remains comes from the return alone.
    Preferences::Instance().SetGdpr_accepted(1);
    sdk().calls.clear();
    Resume();
    EXPECT_EQ(sdk().calls, (Calls{"getInstance", "getInstance", "optIn", "connect"}));
}

TEST_F(AttributionTest, WithoutASoundKeyNothingIsCalledAndOneLinePerStartSaysSoWithoutTheKey) {
    // An empty key counts as not configured and logs at Debug, while a malformed one logs at
    // Error. The space and dash cases keep the length at 32, so only a check of the characters can
    // reject them.
    const struct {
        const char* name;
        std::string key;
        engine::LogLevel level;
        const char* line;
    } cases[] = {
        {"no key", "", engine::LogLevel::Debug, "Tenjin API Key : (null)"},
        {"lower case", "abcdefghijklmnopqrstuvwxyz012345", engine::LogLevel::Error, "not 32 upper-case"},
        {"31 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", engine::LogLevel::Error, "not 32 upper-case"},
        {"33 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", engine::LogLevel::Error, "not 32 upper-case"},
        {"a space", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 ", engine::LogLevel::Error, "not 32 upper-case"},
        {"a dash", "ABCDEFGHIJKLMNOP-RSTUVWXYZ012345", engine::LogLevel::Error, "not 32 upper-case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TenjinIntegration::IsApiKey(c.key));
        for (int start = 0; start < 2; ++start) {
            // Consent is stored as given, so a missing opt-in can only be due to the key. The
            // timed connect, two returns and a direct GrantGDPR then give four chances for a
            // forbidden call or a repeated log line.
            Start(c.key, 1);
            RunUntil(16);
            Resume();
            Resume();
            TenjinIntegration::Instance->GrantGDPR();
            EXPECT_TRUE(sdk().calls.empty()) << "no connect, no opt-in";
            EXPECT_FALSE(TenjinIntegration::Instance->hasApiKey());
            size_t lines = 0;
            for (const auto& line : engine::GetLog().Lines())
                if (line.text.find(c.line) != std::string::npos) {
                    ++lines;
                    EXPECT_EQ(line.level, c.level);
                }
            EXPECT_EQ(lines, 1u) << "one line per start, none per connect";
            // Searching for an empty text matches any line, so the check that the key stays out of
            // the log makes sense only for a non-empty key.
            if (!c.key.empty()) {
                EXPECT_FALSE(LogShows(c.key));
            }
        }
    }
    EXPECT_TRUE(TenjinIntegration::IsApiKey(kKey));
}

TEST_F(AttributionTest, EventsGoWithTheirValueOrByNameAloneAndNeedAKey) {
    Start(kKey);
    // No frame has run yet, so events do not wait for the timed connect.
    TenjinIntegration::Instance->SendEvent("level_up");
    TenjinIntegration::Instance->SendEvent("level_up", "5");
    EXPECT_EQ(sdk().calls,
              (Calls{"getInstance", "sendEvent level_up", "getInstance", "sendEvent level_up 5"}));
    EXPECT_FALSE(LogShows(kKey));

    Start("");
    TenjinIntegration::Instance->SendEvent("level_up", "5");
    EXPECT_TRUE(sdk().calls.empty());
    EXPECT_TRUE(LogShows("Tenjin API Key : (null), Can't send event"));
}

}  // namespace
}  // namespace servicestest
