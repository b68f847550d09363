// The camera rig under touch, pinch, wheel and keys, on a fake clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "workers/CameraTouchScript.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using Utilities::CameraTouchScript;

constexpr float kFrame = 1.0f / 30.0f;
// A button along the bottom of the screen: touches on it are over the UI.
constexpr engine::Rect kButton{340, 1700, 400, 200};

class CameraRig : public ::testing::Test {
  protected:
    engine::Engine eng{engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>()};
    CameraTouchScript* control = nullptr;
    engine::Camera* camera = nullptr;
    engine::SceneObject* rig = nullptr;
    engine::SceneObject* target = nullptr;

    // The rig starts on a target on the centre's vertical at the wanted height, so nothing eases until
    // something moves; `configure` changes the scene settings first.
    void Load(const std::function<void(CameraTouchScript&)>& configure = {}) {
        eng.RegisterScene("Rig", [&](engine::Scene& s) {
            rig = &s.Create("CameraRig");
            target = &s.Create("CameraTarget");
            target->SetPosition({0, 25, 0});
            engine::SceneObject& cam = s.Create("Main Camera");
            cam.tag = "MainCamera";
            cam.SetPosition({0, 22, -80});
            cam.SetRotation(engine::Quat::Euler({30, 0, 0}));
            camera = &cam.AddComponent<engine::Camera>();
            control = &cam.AddComponent<CameraTouchScript>();
            control->camRotator = rig;
            control->target = target;
            if (configure) configure(*control);
            engine::SceneObject& canvas = s.Create("Canvas");
            canvas.AddComponent<engine::Canvas>();
            engine::SceneObject& button = s.Create("Button", &canvas);
            button.SetPosition({kButton.x + kButton.w / 2, kButton.y + kButton.h / 2, 0});
            button.AddComponent<engine::Button>().size = {kButton.w, kButton.h};
        });
        eng.LoadScene("Rig");
    }

    void Frame(std::vector<engine::Touch> touches, float dt = kFrame) {
        eng.input.SetTouches(std::move(touches));
        eng.Frame(dt);
    }
    // One finger's frame: where it is and how far it moved since the last frame.
    static engine::Touch Finger(Vec2 at, Vec2 moved, TouchPhase phase, int id = 0) {
        return {id, at, moved, phase};
    }
    // A one-finger drag: down at `from`, then `frames` frames each moving by `step`, then up.
    void Drag(Vec2 from, Vec2 step, int frames, float dt = kFrame) {
        Vec2 at = from;
        Frame({Finger(at, {}, TouchPhase::Began)}, dt);
        for (int i = 0; i < frames; ++i) {
            at = at + step;
            Frame({Finger(at, step, TouchPhase::Moved)}, dt);
        }
        Frame({Finger(at, {}, TouchPhase::Ended)}, dt);
        Frame({}, dt);
    }
    float heading() const { return rig->eulerAngles().y; }
};

TEST_F(CameraRig, StartHangsTheCameraFromTheRigAtTheTargetWithoutMovingIt) {
    Load();
    const engine::Vec3 before = eng.Find("Main Camera")->position();
    rig->SetPosition({5, 0, 5});
    rig->SetEulerAngles({0, 40, 0});
    Frame({}, 0);  // a frame of no time: the start-up step, and easing by a factor of 0
    EXPECT_TRUE(control->isLoadingDone());
    EXPECT_EQ(control->object().parent(), rig);
    EXPECT_NEAR(rig->position().y, 25.0f, 1e-4f);
    EXPECT_NEAR(rig->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(control->desiredRotation(), 40.0f, 1e-3f);
    const engine::Vec3 after = control->object().position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
}

// Only a finger that moves more than 2.5 % of the screen width within one frame turns or lifts the rig; a
// finger moving down the screen (y down in reference units) raises it.
TEST_F(CameraRig, OnlyQuickStrokesTurnOrLiftTheRig) {
    const float w = engine::kReferenceWidth;
    const struct {
        const char* name;
        Vec2 step;
        float turn;  // change of the wanted heading
        float lift;  // change of the wanted height
    } cases[] = {
        {"1 % right per frame", {0.01f * w, 0}, 0, 0},
        {"1 % down per frame", {0, 0.01f * w}, 0, 0},
        {"2.5 % exactly is not more", {0.025f * w, 0}, 0, 0},
        {"3 % right", {0.03f * w, 0}, 10 * 0.03f * w * 4.0f * kFrame, 0},
        {"3 % left", {-0.03f * w, 0}, -10 * 0.03f * w * 4.0f * kFrame, 0},
        {"3 % down the screen raises", {0, 0.03f * w}, 0, 10 * kFrame * 20.0f},
        {"3 % up the screen lowers", {0, -0.03f * w}, 0, -10 * kFrame * 20.0f},
        {"mostly sideways turns", {0.03f * w, 0.02f * w}, 10 * 0.03f * w * 4.0f * kFrame, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load([](CameraTouchScript& s) { s.currentValue = 15; });
        Frame({});
        const float rot = control->desiredRotation();
        Drag({540, 600}, c.step, 10);
        EXPECT_NEAR(control->desiredRotation() - rot, c.turn, 1e-3f);
        EXPECT_NEAR(control->currentValue - 15.0f, c.lift, 1e-4f);
        EXPECT_FALSE(control->isSwiping()) << "the lifted finger closes the segment";
    }
}

TEST_F(CameraRig, TheHeightPassesTheUpperLimitByOneStepAtMost) {
    Load([](CameraTouchScript& s) { s.currentValue = 24.9f; });
    Frame({});
    Frame({Finger({540, 600}, {}, TouchPhase::Began)}, 1.0f / 60);
    Frame({Finger({540, 700}, {0, 100}, TouchPhase::Moved)}, 1.0f / 60);
    EXPECT_NEAR(control->currentValue, 24.9f + 20.0f / 60, 1e-4f);  // about 25.23
    Frame({Finger({540, 800}, {0, 100}, TouchPhase::Moved)}, 1.0f / 60);
    EXPECT_NEAR(control->currentValue, 24.9f + 20.0f / 60, 1e-4f) << "the next frame adds nothing";
}

TEST_F(CameraRig, PinchZoomsWithinTheFieldOfViewLimits) {
    const struct {
        const char* name;
        float startFov;
        float distanceBefore, distanceAfter;
        float expected;
    } cases[] = {
        {"closing widens", 60, 600, 300, 60 + 300 * 0.5f * kFrame},
        {"opening narrows", 60, 300, 600, 60 - 300 * 0.5f * kFrame},
        {"past the widest stops at 90", 89, 1900, 100, 90},
        {"past the narrowest stops at 15", 16, 100, 1900, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        Frame({});
        camera->fieldOfView = c.startFov;
        const float half = c.distanceAfter / 2, moved = (c.distanceAfter - c.distanceBefore) / 2;
        Frame({Finger({540 - half, 900}, {-moved, 0}, TouchPhase::Moved, 0),
               Finger({540 + half, 900}, {moved, 0}, TouchPhase::Moved, 1)});
        EXPECT_NEAR(camera->fieldOfView, c.expected, 1e-4f);
    }
}

TEST_F(CameraRig, AFingerOverTheUiFreezesTheRigEasingIncluded) {
    Load();
    Frame({});
    rig->SetPosition({0, 10, 0});  // far from where it eases to
    Frame({Finger({540, 1800}, {}, TouchPhase::Began)});
    Frame({Finger({640, 1800}, {100, 0}, TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(rig->position().y, 10.0f) << "no easing while the finger is on the button";
    EXPECT_FLOAT_EQ(control->desiredRotation(), 0.0f);
    // The same stroke on the island turns the rig and eases it.
    Frame({Finger({540, 900}, {}, TouchPhase::Ended)});
    Frame({});
    EXPECT_GT(rig->position().y, 10.0f);
    Drag({300, 900}, {100, 0}, 1);
    EXPECT_GT(control->desiredRotation(), 0.0f);
}

TEST_F(CameraRig, EasingMovesTowardsTheWantedPoseWithAFactorCappedAtOne) {
    Load();
    Frame({});
    rig->SetPosition({4, 10, -2});
    Frame({}, 0.1f);  // factor 0.5
    EXPECT_NEAR(rig->position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rig->position().y, 17.5f, 1e-4f);
    EXPECT_NEAR(rig->position().z, -1.0f, 1e-4f);
    Frame({}, 1.0f);  // factor 5 counts as 1: there at once, no overshoot
    EXPECT_NEAR(rig->position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rig->position().y, 25.0f, 1e-5f);
}

TEST_F(CameraRig, UpdateCameraWidensAtOnceAndItsHeightLimitsApplyFromTheNextSwipe) {
    Load([](CameraTouchScript& s) { s.currentValue = 15; });
    Frame({});
    engine::SceneObject& point = eng.CreateObject("NewPoint");
    control->UpdateCamera(&point, 20, 70, 16, 14);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70.0f);
    EXPECT_FLOAT_EQ(control->minFov, 20.0f);
    EXPECT_EQ(control->target, &point);
    EXPECT_FLOAT_EQ(control->currentValue, 15.0f) << "the wanted height keeps its value";
    Drag({540, 600}, {0, 100}, 10);  // raise as far as the new limit lets it
    EXPECT_NEAR(control->currentValue, 15.0f + 2 * 20.0f * kFrame, 1e-4f);
}

TEST_F(CameraRig, TheOrbitTurnsAboutTheTargetAndIgnoresInput) {
    Load();
    Frame({});
    control->canRotateOnComplete = true;
    rig->SetPosition({10, 5, 0});  // off the wanted pose: the orbit does not ease it back
    target->SetPosition({0, 5, 0});
    const float fov = camera->fieldOfView;
    Frame({Finger({500, 900}, {-300, 0}, TouchPhase::Moved, 0),
           Finger({600, 900}, {300, 0}, TouchPhase::Moved, 1)},
          0.5f);
    Drag({300, 900}, {200, 0}, 3, 0.5f);
    // Seven frames of half a second at 20 degrees per second: 70 degrees about the target's vertical.
    EXPECT_FLOAT_EQ(camera->fieldOfView, fov);
    EXPECT_FLOAT_EQ(control->desiredRotation(), 0.0f);
    EXPECT_NEAR(rig->position().x, 10 * std::cos(70 * engine::kDeg2Rad), 1e-3f);
    EXPECT_NEAR(rig->position().z, -10 * std::sin(70 * engine::kDeg2Rad), 1e-3f);
    EXPECT_NEAR(rig->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(heading(), 70.0f, 1e-2f);
}

// A finger the window cancels (focus lost) closes its segment: the next finger must not be measured from it.
TEST_F(CameraRig, ACancelledFingerDoesNotTurnTheRigWhenTheNextOneLands) {
    Load();
    Frame({});
    Frame({Finger({100, 900}, {}, TouchPhase::Began)});
    Frame({Finger({100, 900}, {}, TouchPhase::Canceled)});
    Frame({});
    Frame({Finger({900, 900}, {}, TouchPhase::Began)});
    EXPECT_FLOAT_EQ(control->desiredRotation(), 0.0f);
}

TEST_F(CameraRig, WheelAndArrowKeysMoveTheSameWantsWithinTheSameLimits) {
    Load([](CameraTouchScript& s) { s.currentValue = 24; });
    Frame({});
    eng.input.SetScroll(2);
    Frame({});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f - 2 * control->wheelZoomStep);
    eng.input.SetScroll(-100);
    Frame({});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 90.0f);
    eng.input.SetScroll(0);

    eng.input.SetKey(engine::Key::Right, true);
    eng.input.SetKey(engine::Key::Up, true);
    Frame({}, 0.5f);
    EXPECT_FLOAT_EQ(control->desiredRotation(), 0.5f * control->keyTurnSpeed);
    EXPECT_FLOAT_EQ(control->currentValue, 25.0f) << "keys stop at the limit";
    eng.input.SetKey(engine::Key::Right, false);
    eng.input.SetKey(engine::Key::Up, false);
    eng.input.SetKey(engine::Key::Left, true);
    eng.input.SetKey(engine::Key::Down, true);
    Frame({}, 10.0f);
    EXPECT_FLOAT_EQ(control->currentValue, 5.0f);
    EXPECT_FLOAT_EQ(control->desiredRotation(), 0.5f * control->keyTurnSpeed - 10 * control->keyTurnSpeed);
}

}  // namespace
