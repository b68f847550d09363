// Taps on the island: the burst where the ray hits, the vibration, the tap flag and the over-UI test.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "services/Platform.h"
#include "services/SoundManager.h"
#include "workers/TapEffects.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;

constexpr float kFrame = 1.0f / 30.0f;
constexpr uint32_t kIslandLayer = 8;
// Straight ahead: the island's middle. Near the top edge the view runs past the island into the sky.
constexpr Vec2 kIsland{540, 960};
constexpr Vec2 kSky{540, 60};
constexpr engine::Rect kButton{340, 1700, 400, 200};
constexpr Vec2 kOnButton{540, 1800};

// An economy manager that asks for no boats.
class QuietGameManager : public Managers::GameManager {
  protected:
    void SpawnBoat() override {}
};

// A vibration motor that breaks.
class BrokenVibration final : public Vibration {
  public:
    void Vibrate(int) override { throw std::runtime_error("motor stuck"); }
};

class TapTest : public ::testing::Test {
  protected:
    engine::Engine eng{engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>()};
    TapEffect::TapEffects* tap = nullptr;
    engine::ParticleSystem* burst = nullptr;
    RecordingVibration* motor = nullptr;

    void SetUp() override {
        engine::GetLog().Clear();
        eng.RegisterScene("Tap", [this](engine::Scene& s) {
            s.Create("DataManager").AddComponent<DataManager>();
            s.Create("GameManager").AddComponent<QuietGameManager>();
            s.Create("SoundManager").AddComponent<SoundManager>();
            engine::SceneObject& cam = s.Create("Main Camera");
            cam.tag = "MainCamera";
            cam.SetPosition({0, 10, -10});
            cam.SetRotation(engine::Quat::Euler({45, 0, 0}));
            cam.AddComponent<engine::Camera>();
            // The island's ground, and a wall on another layer in front of it that taps pass through.
            engine::SceneObject& ground = s.Create("Ground");
            ground.layer = kIslandLayer;
            ground.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
            engine::SceneObject& wall = s.Create("Wall");
            wall.layer = 3;
            wall.SetPosition({0, 3, -4});
            wall.AddComponent<engine::BoxCollider>().size = {20, 6, 0.5f};
            engine::SceneObject& canvas = s.Create("Canvas");
            canvas.AddComponent<engine::Canvas>();
            engine::SceneObject& button = s.Create("Button", &canvas);
            button.SetPosition({kButton.x + kButton.w / 2, kButton.y + kButton.h / 2, 0});
            button.AddComponent<engine::Button>().size = {kButton.w, kButton.h};
            engine::SceneObject& particle = s.Create("TapBurst");
            burst = &particle.AddComponent<engine::ParticleSystem>();
            particle.SetActive(false);
            tap = &s.Create("TapEffects").AddComponent<TapEffect::TapEffects>();
            tap->tapMask = 1u << kIslandLayer;
            tap->tapParticle = burst;
            tap->eventSystem = &eng.input;
        });
        eng.LoadScene("Tap");
        auto recording = std::make_unique<RecordingVibration>();
        motor = recording.get();
        SoundManager::Instance->SetVibration(std::move(recording));
        Frame({});
    }
    void TearDown() override { EventManagerScript::OnMoneyUpdated.Clear(); }

    Managers::GameManager& gm() { return *Managers::GameManager::Instance; }
    void Frame(std::vector<engine::Touch> touches) {
        eng.input.SetTouches(std::move(touches));
        eng.Frame(kFrame);
    }
    static engine::Touch Down(Vec2 at, int id = 0) { return {id, at, {}, TouchPhase::Began}; }
    static engine::Touch Held(Vec2 at, int id = 0) { return {id, at, {}, TouchPhase::Stationary}; }
    // A tap of finger 0: down this frame, up the next.
    void Tap(Vec2 at) {
        Frame({Down(at)});
        Frame({{0, at, {}, TouchPhase::Ended}});
    }
};

TEST_F(TapTest, ATapOnTheIslandBurstsWhereTheRayHitsVibratesAndRaisesTheFlag) {
    Tap(kIsland);
    EXPECT_TRUE(burst->object().activeSelf());
    EXPECT_EQ(burst->plays, 1);
    EXPECT_EQ(tap->hit().collider->object().name(), "Ground") << "the wall's layer is not in the mask";
    EXPECT_NEAR(burst->object().position().y, 0.5f, 1e-3f) << "on top of the ground";
    EXPECT_NEAR(burst->object().position().z, -0.5f, 1e-2f) << "looking down at 45 degrees onto the middle";
    EXPECT_EQ(motor->calls, std::vector<int>{1});
    EXPECT_TRUE(gm().isTap);
}

// A tap on the sky, one held down without being new, one whose ray the mask lets through to nothing: no
// burst, no vibration, no flag.
TEST_F(TapTest, TapsThatMissTheIslandOrAreNotNewDoNothing) {
    Frame({Held(kIsland)});
    Tap(kSky);
    tap->tapMask = 1u << 3;
    Tap({540, 1500});  // below the wall: only the ground is there
    EXPECT_EQ(burst->plays, 0);
    EXPECT_FALSE(burst->object().activeSelf());
    EXPECT_TRUE(motor->calls.empty());
    EXPECT_FALSE(gm().isTap);
}

TEST_F(TapTest, TapsAFewTenthsApartKeepTheFlagUpUntilPointFourSecondsAfterTheLast) {
    double lastPress = 0;
    for (int i = 0; i < 4; ++i) {
        Frame({Down(kIsland)});
        lastPress = eng.time.time;
        // 0.3 s to the next press, the flag up all along.
        for (int f = 0; f < 8; ++f) {
            Frame({});
            ASSERT_TRUE(gm().isTap) << "tap " << i << ", frame " << f;
        }
    }
    while (gm().isTap && eng.time.time < lastPress + 1) Frame({});
    EXPECT_NEAR(eng.time.time - lastPress, 0.4, kFrame + 1e-6) << "dropped 0.4 s after the last tap";
    EXPECT_EQ(motor->calls.size(), 4u);
}

TEST_F(TapTest, ANewTapIsIgnoredWhileAnyFingerIsOnTheUi) {
    // Finger 0 lands on the island while finger 1 rests on the button, and the other way round.
    Frame({Down(kIsland, 0), Held(kOnButton, 1)});
    Frame({Down(kOnButton, 0), Held(kIsland, 1)});
    EXPECT_EQ(burst->plays, 0);
    EXPECT_FALSE(gm().isTap);
    // Without an event system no finger counts as over the UI.
    tap->eventSystem = nullptr;
    Frame({Down(kIsland, 0), Held(kOnButton, 1)});
    EXPECT_EQ(burst->plays, 1);
}

TEST_F(TapTest, ABrokenMotorIsLoggedAndTheTapGoesOn) {
    SoundManager::Instance->SetVibration(std::make_unique<BrokenVibration>());
    Tap(kIsland);
    EXPECT_EQ(burst->plays, 1);
    EXPECT_TRUE(gm().isTap);
    EXPECT_EQ(engine::GetLog().Count("motor stuck"), 1u);
}

}  // namespace
