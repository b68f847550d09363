// The consent gate of the first scene: who sees the popup, what the switches and the accept button do, what
// accepting stores, and how later starts go on. The scenes and content are the game's own; the region comes
// from a fixed stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "scenes/ConsentPopupData.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "services/GDPRController.h"
#include "services/GDPRIntegration.h"
#include "services/Preferences.h"
#include "services/SDKBundleManager.h"
#include "services/TarvoGDPR.h"
#include "tests/common/TempDir.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using SDKBundle::GDPRController;
using SDKBundle::GDPRState;
using SDKBundle::SDKBundleManager;

// Counts how often its object is switched off and on again.
class Relayouts : public engine::Component {
  public:
    // Only the switching off is counted; that the object came back on has to be checked separately
    // through activeSelf.
    int disables = 0;

  protected:
    void OnDisable() override { ++disables; }
};

class ConsentTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Gives each test a running engine. Tests that need stored values or a file-backed store
        // call Boot again with their own.
        Boot();
    }
    // The override is set outside the fixture and would outlast the test's temporary folder.
    // Clearing it here also covers a test that an ASSERT ended early.
    void TearDown() override { content::SetOverrideDir({}); }

    /// A player's start in `region`: the consent scene, and its first two frames (the gate, then the popup's
    /// start).
    void Begin(std::optional<std::string> region) {
        scenes::RegisterAll(*eng);
        // The region must be in place before the scene runs, since the gate looks it up in its
        // first frames. An empty optional stands for a region that could not be determined.
        platform().region = std::make_unique<FixedRegion>(std::move(region));
        eng->LoadScene(scenes::kConsent);
        Frames(2);
    }
    void RunFor(double seconds) {
        // Takes a duration and turns it into an end time, with a tolerance that keeps rounding in
        // the summed frame times from adding a frame.
        const double until = eng->time.time + seconds;
        while (eng->time.time + 1e-9 < until) eng->Frame(kFrame);
    }
    static engine::Vec2 Centre(const engine::Widget& w) { return w.ScreenRect().Center(); }
    GDPRController* popup() { return eng->FindObjectOfType<GDPRController>(); }
    GDPRState state() { return SDKBundleManager::Instance->gdprManager()->userState(); }
    engine::Slider& slider(const char* name) {
        engine::Slider* s = engine::ui::FindSlider(*eng, name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    engine::Button& accept() { return *engine::ui::FindButton(*eng, scenes::kValidateButton); }
    std::string acceptSprite() { return accept().image()->sprite; }
    /// Presses both switches and the accept button, a frame between each, as a player's taps come.
    void AcceptPopup() {
        // The order matters: the accept button takes a press only once both switches are on. A
        // failed ASSERT leaves just this helper, so the calling test goes on to its own checks.
        for (const char* name : {scenes::kConfirmSlider, scenes::kConsentSlider}) {
            ASSERT_TRUE(engine::ui::PressSlider(*eng, name)) << name;
            Frames(1);
        }
        ASSERT_TRUE(engine::ui::Press(*eng, scenes::kValidateButton));
    }
    /// The game's content files in a folder the content is read from from now on, the popup edited by `edit`.
    void UseContentFolder(const testutil::TempDir& dir, const std::function<void(nlohmann::json&)>& edit,
                          bool withOkPicture = true) {
        // The whole folder is copied, so that everything except the edited popup and the optional
        // missing picture stays as in the game. `dir` must not hold these files yet, because
        // copy_file throws on an existing target.
        for (const auto& entry : std::filesystem::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
        // Read while no override is active, so the edit starts from the game's own popup. Callers
        // that loop have to clear the override between rounds for this to hold.
        nlohmann::json popup = nlohmann::json::parse(content::Read("GDPR.GDPRCanvas.json"));
        edit(popup);
        // The temporary stream replaces the copied file and closes at the end of the statement, so
        // the text is complete before anything reads it.
        std::ofstream(dir / "GDPR.GDPRCanvas.json") << popup.dump();
        if (!withOkPicture) std::filesystem::remove(dir / "GDPR.btn_gdpr_ok.json");
        // Set last, once the folder is complete.
        content::SetOverrideDir(dir.path());
    }
};

TEST_F(ConsentTest, TheRegionDecidesWhetherThePlayerIsAskedComparedExactly) {
    // `index` is the position the gate logs for the region in its list, with -1 for not found. GB
    // and UK are separate entries, at 29 and 28, and AT at 0 shows that the first position counts
    // as found.
    const struct {
        std::optional<std::string> region;
        bool asked;
        const char* index;
    } cases[] = {
        {"GB", true, "array 29"},
        {"UK", true, "array 28"},
        {"AT", true, "array 0"},
        {"NO", false, "array -1"},
        {std::nullopt, false, "array -1"},
        {"gb", false, "array -1"},  // a region query hands on upper case; the gate does not fold it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region.value_or("(none)"));
        // A new run for each case, so that no popup count or stored value carries over from the
        // one before.
        Boot();
        engine::GetLog().Clear();
        Begin(c.region);
        EXPECT_EQ(popup() != nullptr, c.asked);
        EXPECT_EQ(state(), c.asked ? GDPRState::NONCONSENTED : GDPRState::NOTCONCERNED);
        EXPECT_EQ(SDKBundleManager::Instance->shouldShowGDPR(), c.asked);
        EXPECT_EQ(SDKBundleManager::Instance->gdprManager()->ShouldAskConsent(), c.asked);
        EXPECT_TRUE(engine::GetLog().Contains("isoRegion " + c.region.value_or("")));
        EXPECT_TRUE(engine::GetLog().Contains(c.index));
        EXPECT_TRUE(engine::GetLog().Contains(c.asked ? "its a gdpr zone" : "Loading next scene"));
        // A player who is asked and does not accept stays; nothing is stored either way.
        RunFor(c.asked ? 60 : 6);
        // Six seconds are enough to pass the start-up scene and reach the game. The sixty seconds
        // for a player who is asked show that the popup does not give way with time.
        EXPECT_EQ(eng->activeSceneName(), c.asked ? scenes::kConsent : scenes::kGamePlay);
        // The key has to be absent, not merely 0: being outside the zone is not recorded as an
        // answer.
        EXPECT_FALSE(eng->prefs().HasKey("gdpr_agreement"));
        EXPECT_EQ(Preferences::Instance().Gdpr_accepted(), 0);
        EXPECT_EQ(SDKBundleManager::Instance->popupsShown(), c.asked ? 1 : 0);
    }
}

TEST_F(ConsentTest, TheGateGoesByTheAcceptedPreferenceNotByTheBundlesAgreement) {
    // The two stored values act separately: `agreement` decides the state and `accepted` decides
    // whether the popup comes. In the second row agreement is 1 and accepted is absent, so the
    // state is CONSENTED and the player is asked all the same.
    const struct {
        const char* name;
        std::optional<int> agreement, accepted;
        bool asked;
        GDPRState state;
    } cases[] = {
        {"a first start", std::nullopt, std::nullopt, true, GDPRState::NONCONSENTED},
        {"only the agreement stored: asked again", 1, std::nullopt, true, GDPRState::CONSENTED},
        {"only the preference stored", std::nullopt, 1, false, GDPRState::NONCONSENTED},
        {"both stored", 1, 1, false, GDPRState::CONSENTED},
        {"a hostile agreement reads as none", 7, std::nullopt, true, GDPRState::NONCONSENTED},
        {"a hostile preference reads as none", 1, 7, true, GDPRState::CONSENTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = engine::PlayerPrefs::InMemory();
        // An empty optional leaves the key out altogether, which keeps "never stored" distinct
        // from a stored 0.
        if (c.agreement) prefs->SetInt("gdpr_agreement", *c.agreement);
        if (c.accepted) prefs->SetInt("gdpr_accepted", *c.accepted);
        Boot(std::move(prefs));
        engine::GetLog().Clear();
        Begin("GB");
        EXPECT_EQ(popup() != nullptr, c.asked);
        EXPECT_EQ(state(), c.state);
        // When nobody is asked, the two frames run by Begin are already enough to get to the
        // start-up scene.
        EXPECT_EQ(eng->activeSceneName(), c.asked ? scenes::kConsent : scenes::kSingleton);
        // An empty optional compares unequal to 7 and adds nothing, so the rows with a 7 expect
        // one error and the others none.
        const size_t rejected = (c.agreement == 7 ? 1u : 0u) + (c.accepted == 7 ? 1u : 0u);
        size_t errors = 0;
        // Errors of any kind are counted, so an unrelated one also fails the case.
        for (const auto& line : engine::GetLog().Lines()) errors += line.level == engine::LogLevel::Error;
        EXPECT_EQ(errors, rejected) << "a hostile value costs one line";
    }
}

TEST_F(ConsentTest, AcceptingStoresBothValuesDurablyGoesOnAndLaterStartsGoStraightOn) {
    testutil::TempDir dir("consent");
    // A store on disk, because the second half of the test starts a new run from the same folder.
    Boot(dir.path());
    Begin("GB");
    ASSERT_NE(popup(), nullptr);
    engine::GetLog().Clear();
    AcceptPopup();
    // The chain, in its order: the bundle stores, tells its manager, which tells the game.
    std::vector<std::string> chain;
    for (const auto& line : engine::GetLog().Lines())
        for (const char* step : {"Tarvo GrantConsent", "Tarvo GDPR Concent called", "GDPR popup Accepted"})
            if (line.text == step) chain.push_back(step);
    EXPECT_EQ(chain, (std::vector<std::string>{"Tarvo GrantConsent", "Tarvo GDPR Concent called",
                                               "GDPR popup Accepted"}));
    EXPECT_EQ(state(), GDPRState::CONSENTED);
    {
        // On disk already, before any quit.
        auto onDisk = engine::PlayerPrefs::Open(dir.path(), engine::PlayerPrefs::Backup::Skip);
        EXPECT_EQ(onDisk->GetInt("gdpr_agreement"), 1);
        EXPECT_EQ(onDisk->GetInt("gdpr_accepted"), 1);
    }
    // The scene change requested by the accept takes effect in the next frame, and the popup goes
    // with its scene.
    Frames(1);
    EXPECT_EQ(eng->activeSceneName(), scenes::kSingleton);
    EXPECT_EQ(popup(), nullptr);
    RunFor(6);
    EXPECT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    EXPECT_NE(SDKBundleManager::Instance.get(), nullptr) << "the bundle manager came along";
    // Ends the first run before the same folder is opened by the next Boot.
    eng->SendQuit();

    Boot(dir.path());
    Begin("GB");
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(state(), GDPRState::CONSENTED);
    EXPECT_EQ(eng->activeSceneName(), scenes::kSingleton);
}

TEST_F(ConsentTest, TheAcceptButtonWakesOnlyWhileBothSwitchesAreOn) {
    Begin("GB");
    GDPRController* c = popup();
    ASSERT_NE(c, nullptr);
    // The steps build on one another: each flips one switch of the same popup and keeps the other.
    // The fourth step goes from 1,1 to 0,1, and the fifth flips the first switch back to give 1,1.
    const struct {
        const char* step;
        const char* flip;  // the switch a tap flips first, if any
        float confirm, consent;
    } steps[] = {
        {"as the popup opens", nullptr, 0, 0},
        {"the first switch on", scenes::kConfirmSlider, 1, 0},
        {"both on", scenes::kConsentSlider, 1, 1},
        {"the first switched off again", scenes::kConfirmSlider, 0, 1},
        {"only the second, then both again", scenes::kConfirmSlider, 1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // A tap in the window reaches the switch through the hit test, as the player's finger does.
        if (s.flip) {
            ASSERT_TRUE(engine::ui::TapAt(*eng, Centre(slider(s.flip))));
        }
        Frames(1);
        const bool both = s.confirm == 1 && s.consent == 1;
        EXPECT_EQ(slider(scenes::kConfirmSlider).value, s.confirm);
        EXPECT_EQ(slider(scenes::kConsentSlider).value, s.consent);
        // The fill pictures must follow their switches, each on its own, as the player reads the
        // state from them.
        EXPECT_EQ(c->confirmSliderFill->fillAmount, s.confirm);
        EXPECT_EQ(c->consentSliderFill->fillAmount, s.consent);
        EXPECT_EQ(c->CheckSliders(), both);
        EXPECT_EQ(accept().interactable, both);
        EXPECT_EQ(acceptSprite(), both ? "gdpr_ok" : "gdpr_ok_grey");
        if (!both) {
            // Press reports false for a button that is not interactable, and the log confirms that
            // no accept ran behind it.
            EXPECT_FALSE(engine::ui::Press(*eng, scenes::kValidateButton)) << "a grey button takes no press";
            EXPECT_FALSE(engine::GetLog().Contains("GDPR popup Accepted"));
        }
    }
}

TEST_F(ConsentTest, TheSimplerPopupKeepsTheSameSwitchRulesAndOnlyLogsItsAccept) {
    // This local hides the fixture's popup() method for the rest of the test, and it is filled in
    // while Load builds the scene.
    TarvoSdk::Scripts::TarvoGDPR* popup = nullptr;
    Begin("NO");  // the game's pictures, no consent popup
    Load("Tarvo", [&popup](engine::Scene& s) {
        engine::SceneObject& root = s.Create("TarvoGDPR");
        // Assigned before the listeners below are made, since they copy the pointer's value at
        // that moment.
        popup = &root.AddComponent<TarvoSdk::Scripts::TarvoGDPR>();
        auto add = [&](const char* name) { return &s.Create(name, &root).AddComponent<engine::Slider>(); };
        popup->confirmSlider = add("Confirm");
        popup->consentSlider = add("Consent");
        popup->confirmSliderFill = &s.Create("ConfirmFill", &root).AddComponent<engine::Image>();
        popup->consentSliderFill = &s.Create("ConsentFill", &root).AddComponent<engine::Image>();
        engine::SceneObject& ok = s.Create("Ok", &root);
        // Starts with a picture that is neither of the two button states, so the change to grey
        // after the first switch proves that the check ran.
        ok.AddComponent<engine::Image>().sprite = "start";
        popup->validateBtn = &ok.AddComponent<engine::Button>();
        popup->validateBtn->AddListener([popup] { popup->btnValidateClicked(); });
        for (engine::Slider* slider : {popup->confirmSlider.get(), popup->consentSlider.get()})
            slider->onValueChanged.push_back([popup](float) { popup->ValueChangeCheck(); });
    });
    // SetValue calls the change listeners at once, so the results can be checked without running a
    // frame.
    popup->confirmSlider->SetValue(1);
    EXPECT_EQ(popup->validateBtn->image()->sprite, "gdpr_ok_grey");
    EXPECT_FALSE(popup->validateBtn->interactable);
    EXPECT_EQ(popup->confirmSliderFill->fillAmount, 1.0f);
    EXPECT_EQ(popup->consentSliderFill->fillAmount, 0.0f);
    popup->consentSlider->SetValue(1);
    EXPECT_EQ(popup->validateBtn->image()->sprite, "gdpr_ok");
    EXPECT_TRUE(popup->validateBtn->Press());
    EXPECT_TRUE(engine::GetLog().Contains("GDPR accepted, lets run game"));
    // The button's log line is the whole effect here; the agreement that the full popup stores
    // must stay absent.
    EXPECT_FALSE(eng->prefs().HasKey("gdpr_agreement")) << "no accept chain";
}

TEST_F(ConsentTest, TwoAcceptPressesBeforeThePopupGoesRunTheChainOnce) {
    Begin("GB");
    for (const char* name : {scenes::kConfirmSlider, scenes::kConsentSlider})
        ASSERT_TRUE(engine::ui::PressSlider(*eng, name));
    engine::GetLog().Clear();
    GDPRController* c = popup();
    // Popup and button are held across all three calls; this works because the popup stays alive
    // until the next frame.
    engine::Button& button = accept();
    // Within one frame: the window's taps, then a direct call as a second binding would make.
    EXPECT_TRUE(button.Press());
    button.Press();
    // Calls the handler directly, past any check the button makes, so the handler itself has to
    // ignore the repeat.
    c->ValidateClick();
    EXPECT_EQ(engine::GetLog().Count("Tarvo GrantConsent"), 1u);
    EXPECT_EQ(engine::GetLog().Count("GDPR popup Accepted"), 1u);
    Frames(1);
    EXPECT_EQ(eng->activeSceneName(), scenes::kSingleton);
    RunFor(6);
    EXPECT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    // The store began empty and each pass through the start-up scene counts a session, so a second
    // scene load would show up as a higher number.
    EXPECT_EQ(Preferences::Instance().Session_count(), 1) << "the start-up scene came once, not twice";
}

TEST_F(ConsentTest, APopupNarrowerThanTheLimitLaysItselfOutAgainAndAWiderOneDoesNot) {
    // The limit is strict: 1125 itself is not below it and causes no second layout, while 960
    // causes exactly one.
    const struct {
        float width;
        const char* line;
        int relayouts;
    } cases[] = {{960, "GDPR popup width below 1125 : True", 1},
                 {1125, "GDPR popup width below 1125 : False", 0},
                 {1200, "GDPR popup width below 1125 : False", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        testutil::TempDir dir("consent-width");
        // Changes only the panel's width, the first of its two size values.
        UseContentFolder(dir, [&c](nlohmann::json& j) { j["panel"]["size"][0] = c.width; });
        Boot();
        engine::GetLog().Clear();
        // Begin is not used here because it runs two frames in one go, and the probe has to be
        // attached between them.
        scenes::RegisterAll(*eng);
        platform().region = std::make_unique<FixedRegion>("GB");
        eng->LoadScene(scenes::kConsent);
        Frames(1);  // the gate shows the popup; it starts next frame
        ASSERT_NE(popup(), nullptr);
        // The popup exists by now but has not started, so the probe is there in time to see a
        // layout pass made by that start.
        Relayouts& probe = popup()->object().AddComponent<Relayouts>();
        Frames(1);
        EXPECT_EQ(engine::GetLog().Count(c.line), 1u);
        EXPECT_EQ(probe.disables, c.relayouts);
        EXPECT_TRUE(popup()->object().activeSelf());
        // Laid out again or not, the popup still works.
        AcceptPopup();
        EXPECT_EQ(engine::GetLog().Count("GDPR popup Accepted"), 1u);
        // Clears the override before the folder goes at the end of the round, and lets the next
        // round edit the original popup again.
        content::SetOverrideDir({});
    }
}

TEST_F(ConsentTest, AMissingPictureLeavesTheAcceptButtonAsItWas) {
    testutil::TempDir dir("consent-picture");
    // The popup itself is left unedited; only the data file of the button's active picture is
    // missing.
    UseContentFolder(
        dir, [](nlohmann::json&) {}, /*withOkPicture=*/false);
    Begin("GB");
    for (const char* name : {scenes::kConfirmSlider, scenes::kConsentSlider})
        ASSERT_TRUE(engine::ui::PressSlider(*eng, name));
    // The first switch set the grey picture. The second asked for the active one, which could not
    // be found, so grey remains although both switches are on.
    EXPECT_EQ(acceptSprite(), "gdpr_ok_grey") << "no picture to change to";
    EXPECT_TRUE(accept().interactable) << "the button wakes all the same";
    EXPECT_TRUE(engine::GetLog().Contains("GDPR/btn_gdpr_ok: no such picture"));
    EXPECT_TRUE(engine::ui::Press(*eng, scenes::kValidateButton));
}

TEST_F(ConsentTest, ThePrivacyLinkOpensThePolicyPageOfTheBuild) {
    Begin("GB");
    ASSERT_TRUE(engine::ui::Press(*eng, scenes::kPrivacyButton));
    // The size is asserted first, because the lines below read element 0.
    ASSERT_EQ(eng->app.openedUrls.size(), 1u);
    EXPECT_EQ(eng->app.openedUrls[0], SDKBundle::GDPRPopup::PrivacyPolicyUrl());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(eng->app.openedUrls[0].rfind("https://", 0), 0u);
    EXPECT_NE(popup(), nullptr) << "the popup stays";
}

}  // namespace
}  // namespace servicestest
