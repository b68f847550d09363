// The sound settings: which manager holds the slot, and how each stored setting reads back.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "services/My_Vibration.h"
#include "services/Platform.h"
#include "services/SoundManager.h"

namespace {

// Checks which SoundManager holds the shared slot, how its three settings read back from stored
// preferences of different kinds, and how vibration requests reach the platform's motor. Start
// builds an engine and loads scene A with two managers; the tests then go through
// SoundManager::Instance. Preferences have to be filled before they are passed to Start, which
// hands them over to the engine.
constexpr float kFrame = 1.0f / 30.0f;

class SoundManagerTest : public testing::Test {
  protected:
    void SetUp() override { engine::GetLog().Clear(); }

    /// A fresh engine on `prefs` whose scene "A" holds two managers and scene "B" one.
    void Start(std::unique_ptr<engine::PlayerPrefs> prefs = engine::PlayerPrefs::InMemory()) {
        // The assignment destroys any earlier engine before the scenes are registered, so a row of
        // the table does not meet the previous row's managers.
        eng = std::make_unique<engine::Engine>(std::move(prefs), std::make_unique<engine::FakeClock>());
        eng->RegisterScene("A", [this](engine::Scene& s) {
            // Creation order matters: the tests expect the manager made first to hold the slot.
            first = &s.Create("FirstSound").AddComponent<SoundManager>();
            second = &s.Create("SecondSound").AddComponent<SoundManager>();
        });
        eng->RegisterScene(
            "B", [this](engine::Scene& s) { next = &s.Create("NextSound").AddComponent<SoundManager>(); });
        eng->LoadScene("A");
        eng->Frame(kFrame);
    }

    std::unique_ptr<engine::Engine> eng;
    // Plain pointers set by the scene builders, null until their scene loads. Once scene B has
    // loaded, first points to a destroyed manager and must not be followed.
    SoundManager* first = nullptr;
    SoundManager* second = nullptr;
    SoundManager* next = nullptr;
};

TEST_F(SoundManagerTest, TheFirstLiveManagerKeepsTheSlotUntilItIsGone) {
    Start();
    EXPECT_EQ(SoundManager::Instance.get(), first);
    EXPECT_TRUE(second->object().activeSelf()) << "a second manager stays in place";

    eng->CreateObject("LateSound").AddComponent<SoundManager>();
    eng->Frame(kFrame);
    EXPECT_EQ(SoundManager::Instance.get(), first) << "a manager created later does not take the slot";

    // A scene change destroys the holder, so the next scene's manager takes the slot.
    eng->LoadScene("B");
    eng->Frame(kFrame);
    EXPECT_EQ(SoundManager::Instance.get(), next);
}

TEST_F(SoundManagerTest, EachSettingIsOnOnlyWhenItsStoredIntIsOneAndAValueOfAnotherKindReadsAsOn) {
    const struct {
        const char* name;
        std::function<void(engine::PlayerPrefs&, const char*)> store;  // nothing stored when null
        int32_t reads;
        bool rejected;  // one log line naming the key
    } cases[] = {
        {"absent", nullptr, 1, false},
        {"on", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, 1); }, 1, false},
        {"off", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, 0); }, 0, false},
        // Any int but 1 is a valid off, kept as it was stored.
        {"two", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, 2); }, 2, false},
        {"lowest int", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, INT_MIN); }, INT_MIN, false},
        {"a float one", [](engine::PlayerPrefs& p, const char* k) { p.SetFloat(k, 1.0f); }, 1, true},
        {"a float zero", [](engine::PlayerPrefs& p, const char* k) { p.SetFloat(k, 0.0f); }, 1, true},
        {"text", [](engine::PlayerPrefs& p, const char* k) { p.SetString(k, "0"); }, 1, true},
    };
    const struct {
        const char* key;
        // A member pointer lets the eight rows run against all three getters, 24 combinations in
        // total.
        int32_t (SoundManager::*read)() const;
    } settings[] = {{"IsSoundOn", &SoundManager::IsSoundOn},
                    {"IsMusicOn", &SoundManager::IsMusicOn},
                    {"IsVibrationOn", &SoundManager::IsVibrationOn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = engine::PlayerPrefs::InMemory();
        for (const auto& s : settings)
            if (c.store) c.store(*prefs, s.key);
        // The counts below are exact, so lines from the previous row have to go first.
        engine::GetLog().Clear();
        Start(std::move(prefs));
        for (const auto& s : settings) {
            SCOPED_TRACE(s.key);
            SoundManager& sound = *SoundManager::Instance;
            EXPECT_EQ((sound.*s.read)(), c.reads);
            EXPECT_EQ((sound.*s.read)(), c.reads);  // read twice: still one line
            // The key is part of the searched text, so each setting is counted on its own. One
            // line is expected although the scene has two managers and the getter ran twice.
            EXPECT_EQ(engine::GetLog().Count(std::string("stored ") + s.key + " rejected"),
                      c.rejected ? 1u : 0u);
        }
    }
}

TEST_F(SoundManagerTest, VibrationTruncatesToWholeMillisecondsAndFollowsTheSettingButVibrateItDoesNot) {
    Start();
    // Casting to a reference throws if the platform holds another kind of vibration, which fails
    // the test at once.
    auto& motor = dynamic_cast<RecordingVibration&>(*Platform::Of(*eng).vibration);
    SoundManager& sound = *SoundManager::Instance;
    sound.PlayVibration(1.0f);  // setting absent: on
    sound.PlayVibration(0.9f);
    sound.PlayVibration(2.99f);
    sound.SetIsVibrationOn(0);
    sound.PlayVibration(1.0f);
    My_Vibration::VibrateIt();
    // 1.0, 0.9 and 2.99 arrive as 1, 0 and 2, so a length cut to zero is still sent. The call made
    // after the setting went to 0 adds nothing, and the 7 comes from VibrateIt, which ignores the
    // setting.
    EXPECT_EQ(motor.calls, (std::vector<int>{1, 0, 2, 7}));
}

}  // namespace
