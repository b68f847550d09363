// The start: the loading screen's minimum time, the dots, the overlay, the low-memory handler, the small
// scene components, the three-scene sequence of a player's start, and a restart standing for a new process.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "economy/GameManager.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "services/AnalyticEvents.h"
#include "services/AndroidPushNotificationManager.h"
#include "services/CrashlyticsTester.h"
#include "services/DisableObject.h"
#include "services/EnableDisable.h"
#include "services/LoadingAnimation.h"
#include "services/LoadingScene.h"
#include "services/MemoryManager.h"
#include "services/NotificationScript.h"
#include "services/Preferences.h"
#include "services/PushNotificationManager.h"
#include "services/blinkLoadingDots.h"
#include "tests/common/TempDir.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using engine::Scene;
using engine::SceneObject;

class StartUpTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Boot();
    }
    /// Runs frames of `dt` until game time reaches `until`.
    void RunUntil(double until, float dt = kFrame) {
        while (eng->time.time + 1e-9 < until) eng->Frame(dt);
    }
};

// A loading screen in a scene of its own, loading "Game", with a screen as its first child.
void BuildBoot(Scene& s) {
    SceneObject& o = s.Create("LoadingScene");
    s.Create("LoadingScreen", &o);
    o.AddComponent<LoadingScene>().sceneName = "Game";
}

TEST_F(StartUpTest, TheLoadingScreenLetsTheGameInNoEarlierThanFiveSecondsAfterItStarts) {
    const struct {
        double loadTime;
        double activeAfter;  // seconds from the routine's start
    } cases[] = {{2, 5}, {6, 7}};
    const float dt = 0.125f;  // exact in binary: the moments fall on frames
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loadTime);
        Boot();
        eng->SetLoadTime("Game", c.loadTime);
        eng->RegisterScene("Game", [](Scene& s) { s.Create("game"); });
        Load("Boot", BuildBoot);
        LoadingScene* loading = LoadingScene::Instance.get();
        ASSERT_NE(loading, nullptr);
        ASSERT_NE(loading->loadObject(), nullptr);
        EXPECT_EQ(loading->loadObject()->name(), "LoadingScreen");
        eng->Frame(dt);  // the routine starts with the component
        const double started = eng->time.time;
        double activeAt = -1;
        while (eng->time.time - started < 10) {
            eng->Frame(dt);
            const double t = eng->time.time - started;
            // The load begins after 1 second, its activation held until 5 seconds have passed.
            if (t + 1e-9 < 1) {
                EXPECT_EQ(loading->async, nullptr) << t;
            }
            if (t + 1e-9 >= 1 && t + 1e-9 < 5) {
                ASSERT_NE(loading->async, nullptr) << t;
                EXPECT_FALSE(loading->async->allowActivation) << t;
            }
            if (activeAt < 0 && eng->activeSceneName() == "Game") activeAt = t;
        }
        EXPECT_DOUBLE_EQ(activeAt, c.activeAfter);
        // It keeps itself across the change; a second one, from loading its scene again, removes itself.
        EXPECT_EQ(LoadingScene::Instance.get(), loading);
        Load("Boot", BuildBoot);
        eng->Frame(dt);
        EXPECT_EQ(LoadingScene::Instance.get(), loading);
        EXPECT_EQ(eng->FindObjectsOfType<LoadingScene>().size(), 1u);
    }
}

TEST_F(StartUpTest, ThreeDotsCycleZeroOneTwoDotsOneChangeEveryHalfSecond) {
    std::vector<SceneObject*> dots;
    Load("Dots", [&dots](Scene& s) {
        SceneObject& row = s.Create("row");
        auto& blink = row.AddComponent<blinkLoadingDots>();
        for (int i = 0; i < 3; ++i) {
            SceneObject& dot = s.Create("dot", &row);
            dot.SetActive(false);
            blink.blinkImages.push_back(&dot);
            dots.push_back(&dot);
        }
    });
    auto shown = [&dots] {
        int n = 0;
        for (SceneObject* d : dots) n += d->activeSelf() ? 1 : 0;
        return n;
    };
    std::vector<int> counts{shown()};
    std::vector<double> changedAt{0};
    while (eng->time.time < 4) {
        eng->Frame(kFrame);
        if (shown() != counts.back()) {
            counts.push_back(shown());
            changedAt.push_back(eng->time.time);
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
    // Half a second of frame time, give or take the frame the step itself takes.
    for (size_t i = 1; i < changedAt.size(); ++i) {
        EXPECT_GE(changedAt[i] - changedAt[i - 1], 0.5 - 1e-6) << i;
        EXPECT_LE(changedAt[i] - changedAt[i - 1], 0.5 + 2 * kFrame + 1e-6) << i;
    }
}

// Lowers the quality, or refuses the first `refusals` times.
class RefusingChooser : public engine::QualityChooser {
  public:
    explicit RefusingChooser(int refusals) : refusals_(refusals) {}
    int LowerLevel(int level) override {
        if (refusals_-- > 0) throw std::runtime_error("the platform refused");
        return level - 1;
    }

  private:
    int refusals_;
};

TEST_F(StartUpTest, EachLowMemoryWarningLowersTheQualityOnceAndAFailureLeavesTheNextFreeToTry) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<engine::QualityChooser>()> chooser;
        std::vector<int> levels;  // after each of three warnings, from 2
        size_t reduced;           // "Reducing quality and releasing memory" lines
    } cases[] = {
        {"the platform lowers", [] { return std::make_unique<engine::QualityChooser>(); }, {1, 0, 0}, 3},
        {"the first change fails", [] { return std::make_unique<RefusingChooser>(1); }, {2, 1, 0}, 2},
        {"no chooser at all", [] { return nullptr; }, {2, 2, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        engine::GetLog().Clear();
        eng->app.qualityChooser = c.chooser();
        Load("Memory", [](Scene& s) {
            s.Create("MemoryManager").AddComponent<MemoryManager>();
            s.Create("MemoryManager").AddComponent<MemoryManager>();  // a duplicate removes itself
        });
        Frames(1);
        std::vector<int> levels;
        for (int i = 0; i < 3; ++i) {
            eng->SendLowMemory();
            levels.push_back(eng->app.qualityLevel);
        }
        EXPECT_EQ(levels, c.levels);
        // Every warning was heard in full: none was turned away by a guard left set.
        EXPECT_EQ(engine::GetLog().Count("Device have low memory "), 3u);
        EXPECT_EQ(engine::GetLog().Count("Reducing quality and releasing memory"), c.reduced);
        EXPECT_EQ(engine::GetLog().Count("Could not lower the graphics quality"), 3 - c.reduced);
    }
    // Switched off, the handler is not registered and hears nothing.
    Boot();
    Load("Memory", [](Scene& s) { s.Create("MemoryManager").AddComponent<MemoryManager>(); });
    MemoryManager::Instance->SetEnabled(false);
    eng->SendLowMemory();
    EXPECT_EQ(eng->app.qualityLevel, 2);
}

// Counts its frame steps.
class Stepper : public engine::Component {
  public:
    Stepper() { stepsEveryFrame = true; }
    int steps = 0;

  protected:
    void OnUpdate(float) override { ++steps; }
};

TEST_F(StartUpTest, TheDiagnosticErrorComesInTheFirstFrameAndEvery61FramesWhileTheOthersRunOn) {
    Stepper* before = nullptr;
    Stepper* after = nullptr;
    Load("Crash", [&](Scene& s) {
        before = &s.Create("Before").AddComponent<Stepper>();
        s.Create("CrashlyticsTester").AddComponent<CrashlyticsTester>();
        after = &s.Create("After").AddComponent<Stepper>();
    });
    const std::string line =
        "Unhandled exception in OnUpdate of CrashlyticsTester on 'CrashlyticsTester': test exception please "
        "ignore";
    std::vector<int> errorFrames;
    for (int frame = 1; frame <= 123; ++frame) {
        const size_t had = engine::GetLog().Count(line);
        eng->Frame(kFrame);
        if (engine::GetLog().Count(line) > had) errorFrames.push_back(frame);
    }
    EXPECT_EQ(errorFrames, (std::vector<int>{1, 62, 123}));
    EXPECT_EQ(before->steps, 123);
    EXPECT_EQ(after->steps, 123) << "the step after the error still ran";
    size_t errors = 0;
    for (const engine::LogLine& l : engine::GetLog().Lines()) errors += l.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 3u) << "one line per error";
}

TEST_F(StartUpTest, DisableObjectSwitchesOffOrDestroysAfterItsTimeAndEnableDisableSwapsItsPartner) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroys" : "switches off");
        Boot();
        Load("Timed", [destroy](Scene& s) {
            auto& d = s.Create("notice").AddComponent<DisableObject>();
            d.deactiveTime = 1.5f;
            d.isDestroy = destroy;
        });
        engine::Ref<SceneObject> notice = eng->Find("notice");
        RunUntil(1.4);
        EXPECT_TRUE(notice && notice->activeSelf());
        RunUntil(1.6);
        if (destroy) {
            EXPECT_FALSE(notice);
            continue;
        }
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->activeSelf());
        // Every enabling schedules one more step.
        notice->SetActive(true);
        RunUntil(eng->time.time + 1.4);
        EXPECT_TRUE(notice->activeSelf());
        RunUntil(eng->time.time + 0.2);
        EXPECT_FALSE(notice->activeSelf());
    }

    Load("Pair", [](Scene& s) {
        SceneObject& partner = s.Create("partner");
        s.Create("this").AddComponent<EnableDisable>().emptyObject = &partner;
    });
    SceneObject& self = *eng->Find("this");
    SceneObject& partner = *eng->Find("partner", true);
    EXPECT_FALSE(partner.activeSelf());
    self.SetActive(false);
    EXPECT_TRUE(partner.activeSelf());
    self.SetActive(true);
    EXPECT_FALSE(partner.activeSelf());
}

// The singletons of the start-up scene that keep themselves for the whole run.
struct Kept {
    engine::Component* analytics = AnalyticEvents::Instance.get();
    engine::Component* reminders = NotificationScript::Instance.get();
    engine::Component* android = AndroidPushNotificationManager::Instance.get();
    engine::Component* memory = MemoryManager::Instance.get();
    engine::Component* loading = LoadingScene::Instance.get();
    engine::Component* overlay = LoadingAnimation::Instance.get();
    bool operator==(const Kept&) const = default;
    bool AllSet() const { return analytics && reminders && android && memory && loading && overlay; }
    bool AnySet() const { return analytics || reminders || android || memory || loading || overlay; }
};

TEST_F(StartUpTest, APlayersStartRunsTheConsentSceneThenTheLoadingScreenThenTheGameAfterFiveSeconds) {
    scenes::RegisterAll(*eng);
    eng->LoadScene(scenes::kConsent);
    eng->Frame(kFrame);
    // The loading screen is up from the first frame.
    EXPECT_EQ(eng->activeSceneName(), scenes::kSingleton);
    const Kept kept;
    ASSERT_TRUE(kept.AllSet());
    SceneObject* overlay = LoadingAnimation::Instance->pnLoading;
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->activeInHierarchy());
    EXPECT_FALSE(LoadingScene::Instance->loadObject()->activeSelf())
        << "the loading screen's own screen waits";
    EXPECT_NE(eng->FindObjectOfType<PushNotificationManager>(), nullptr);

    double gameAt = -1;
    while (eng->time.time < 6 && gameAt < 0) {
        eng->Frame(kFrame);
        if (eng->activeSceneName() == scenes::kGamePlay) gameAt = eng->time.time;
    }
    // At least 5 seconds from the loading screen's start (the frame after the first), within a frame or two.
    EXPECT_GE(gameAt, kFrame + 5.0 - 1e-6);
    EXPECT_LE(gameAt, kFrame + 5.0 + 2 * kFrame);
    ASSERT_NE(Managers::GameManager::Instance.get(), nullptr);
    EXPECT_TRUE(overlay->activeInHierarchy()) << "the overlay covers the game until its economy has started";
    eng->Frame(kFrame);
    EXPECT_FALSE(overlay->activeInHierarchy());
    EXPECT_EQ(Kept{}, kept) << "the services kept themselves";
    EXPECT_EQ(eng->FindObjectOfType<PushNotificationManager>(), nullptr)
        << "the session counter stays behind";
    EXPECT_EQ(Preferences::Instance().Session_count(), 1);

    // Low memory during the game still reaches the handler of the start-up scene.
    eng->SendLowMemory();
    EXPECT_EQ(eng->app.qualityLevel, 1);
    // The next world passes through the reset scene; the services stay, and nothing comes twice.
    eng->LoadScene(scenes::kReset);
    RunUntil(eng->time.time + 0.5);
    EXPECT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    EXPECT_EQ(Kept{}, kept);
    EXPECT_FALSE(overlay->activeInHierarchy());
}

TEST_F(StartUpTest, ARestartStartsWithFreshServiceStateAndTheStoredValuesOnly) {
    testutil::TempDir dir("restart");
    auto start = [this, &dir] {
        Boot(dir.path());
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kConsent);
        RunUntil(5.5);
        EXPECT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    };
    start();
    const Kept first;
    ASSERT_TRUE(first.AllSet());
    // What the first run leaves in memory only: a held loading gate, a tuning value, a lowered quality.
    LoadingScene::AbLoaded() = false;
    Preferences::Instance().SetLike_game(3);  // saved, with every value as it stands
    Preferences::Instance().SetIdleMode(9);   // after the last save
    eng->SendLowMemory();
    ASSERT_EQ(eng->app.qualityLevel, 1);
    const std::string launched = Preferences::Instance().Launch_date();
    ASSERT_FALSE(launched.empty());
    eng->SendQuit();

    Boot(dir.path());
    EXPECT_TRUE(LoadingScene::AbLoaded()) << "the gate is open at every start";
    EXPECT_FALSE(Kept{}.AnySet()) << "no service of the old run is still set";
    EXPECT_TRUE(notifications().pending.empty());
    start();  // and the gate let the loading screen through
    const Kept second;
    ASSERT_TRUE(second.AllSet());
    EXPECT_EQ(Preferences::Instance().IdleMode(), 1) << "an unsaved value is gone";
    EXPECT_EQ(Preferences::Instance().Like_game(), 3) << "a stored value is back";
    EXPECT_EQ(Preferences::Instance().Launch_date(), launched) << "the launch date is set once";
    EXPECT_EQ(Preferences::Instance().Session_count(), 2);
    EXPECT_EQ(notifications().pending.size(), 7u) << "this run's scheduler sent its own reminders";
}

}  // namespace
}  // namespace servicestest
