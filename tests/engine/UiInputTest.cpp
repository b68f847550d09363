// Touches, the UI widget model and its hit test, and ray casts from the camera into box colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Button;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using engine::Widget;

// Lays out overlapping widgets so that a test can tell by a point which one answered. Coordinates
// are those of a 1080 x 1920 screen with y growing downwards, and a widget's size is centred on
// its position.
class UiTest : public EngineTest {
  protected:
    void SetUp() override {
        Load("Ui", [](engine::Scene&) {});
        SceneObject& canvas = eng.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        panel = &eng.CreateObject("Panel", &canvas);
        // Puts the panel's origin at the screen centre, so its children are placed as offsets from
        // there. The backdrop covers 0..1080 x 460..1460, which leaves bare screen above y 460.
        panel->SetLocalPosition({540, 960, 0});
        backdrop = &panel->AddComponent<engine::Image>();
        backdrop->size = {1080, 1000};
        backdrop->raycastTarget = true;
        buy = &AddButton("Buy", panel, {0, 400}, {300, 100});
        SceneObject& hidden = eng.CreateObject("Hidden", panel);
        // Inactive, yet big enough to cover the points the tests tap (-460..1540 x -40..1960): a
        // hit test that ignored the active flag could return this button instead.
        hidden.SetActive(false);
        hidden.AddComponent<Button>().size = {2000, 2000};

        SceneObject& top = eng.CreateObject("TopCanvas");
        top.AddComponent<engine::Canvas>().sortOrder = 1;
        popup = &AddButton("Popup", &top, {540, 1400}, {200, 200});
    }

    Button& AddButton(const char* name, SceneObject* parent, Vec2 at, Vec2 size) {
        SceneObject& o = eng.CreateObject(name, parent);
        o.SetLocalPosition({at.x, at.y, 0});
        Button& b = o.AddComponent<Button>();
        b.size = size;
        // The listener keeps the raw name pointer, so the string passed in must outlive the
        // button. The tests pass literals.
        b.AddListener([this, name] { pressed.push_back(name); });
        return b;
    }

    // These point at objects of the scene that SetUp loaded and must not be used once another
    // scene has replaced it.
    SceneObject* panel = nullptr;
    engine::Image* backdrop = nullptr;
    Button* buy = nullptr;
    Button* popup = nullptr;
    std::vector<std::string> pressed;
};

TEST_F(UiTest, TopmostVisibleWidgetTakesTheTap) {
    // The buy button spans 390..690 x 1310..1410 and the popup 440..640 x 1300..1500.
    EXPECT_EQ(engine::ui::HitTest(eng, {450, 1350}), popup) << "the higher canvas draws on top";
    EXPECT_EQ(engine::ui::HitTest(eng, {650, 1320}), buy);
    EXPECT_EQ(engine::ui::HitTest(eng, {100, 700}), backdrop) << "a picture that takes input blocks";
    EXPECT_EQ(engine::ui::HitTest(eng, {100, 100}), nullptr) << "above the backdrop";

    EXPECT_TRUE(engine::ui::TapAt(eng, {450, 1350}));
    // Switching off the canvas object takes its child popup out of the hit test, so the same point
    // now reaches Buy. The later tap on the backdrop returns true but adds no name: the result
    // tells that a widget took the tap, not that a handler ran.
    popup->object().parent()->SetActive(false);
    EXPECT_TRUE(engine::ui::TapAt(eng, {450, 1350}));
    EXPECT_TRUE(engine::ui::TapAt(eng, {100, 700}));
    EXPECT_FALSE(engine::ui::TapAt(eng, {100, 100}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"Popup", "Buy"}));

    // Scaling the panel scales its widgets and their placement.
    panel->SetLocalScale({0.5f, 0.5f, 1});
    // Half scale moves Buy's centre to 960 + 400 * 0.5 = 1160 and shrinks it to 150 x 50. The
    // rectangle is given by its top left corner, hence 1160 - 25 = 1135.
    engine::Rect r = buy->ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 540 - 75);
    EXPECT_FLOAT_EQ(r.y, 960 + 200 - 25);
    EXPECT_FLOAT_EQ(r.w, 150);
    EXPECT_FLOAT_EQ(r.h, 50);
}

TEST_F(UiTest, FingersOverTheUiAreMarkedForTheFrame) {
    // Finger 0 lands on Buy while finger 1 is over bare screen, so the marks must be kept by
    // finger id.
    eng.input.SetTouches(
        {{0, {650, 1320}, {}, engine::TouchPhase::Began}, {1, {100, 100}, {}, engine::TouchPhase::Moved}});
    Frames(1);
    EXPECT_TRUE(eng.input.IsOverUi(0));
    EXPECT_FALSE(eng.input.IsOverUi(1));
    EXPECT_TRUE(eng.input.IsOverUi());
    EXPECT_TRUE(eng.input.pointerDown());
    EXPECT_TRUE(eng.input.pointerHeld());
    EXPECT_EQ(eng.input.pointerPosition(), (Vec2{650, 1320}));
    EXPECT_EQ(eng.input.touchCount(), 2);

    // The movement is the new place minus the old one: 100 - 650 = -550 and 100 - 1320 = -1220.
    // The finger ends away from the widgets, so its mark from the earlier frame must be gone.
    eng.input.SetTouches({{0, {100, 100}, {-550, -1220}, engine::TouchPhase::Ended}});
    Frames(1);
    EXPECT_FALSE(eng.input.IsOverUi(0));
    EXPECT_TRUE(eng.input.pointerUp());
    EXPECT_FALSE(eng.input.pointerHeld());
    eng.input.Clear();
    Frames(1);
    EXPECT_FALSE(eng.input.IsOverUi());
    EXPECT_FALSE(eng.input.pointerUp());
    EXPECT_EQ(eng.input.touchCount(), 0);
}

TEST_F(UiTest, PressingByNameFindsTheVisibleInteractableButton) {
    // An object of the same name without a button is met first.
    SceneObject& label = eng.CreateObject("Later");
    label.AddComponent<engine::Text>();
    eng.DontDestroyOnLoad(label);
    ASSERT_EQ(eng.Find("Later"), &label);
    Button& later = AddButton("Later", panel, {0, -300}, {100, 100});
    // A matching name is not enough: the search has to pass over the label and go on to an object
    // that carries a Button.
    EXPECT_EQ(engine::ui::FindButton(eng, "Later"), &later);
    EXPECT_TRUE(engine::ui::Press(eng, "Buy"));
    EXPECT_FALSE(engine::ui::Press(eng, "Hidden"));
    EXPECT_FALSE(engine::ui::Press(eng, "Nothing"));
    buy->interactable = false;
    EXPECT_FALSE(engine::ui::Press(eng, "Buy"));
    EXPECT_TRUE(engine::ui::TapAt(eng, {650, 1320})) << "a button that takes no presses still blocks";
    EXPECT_EQ(pressed, std::vector<std::string>{"Buy"});

    // A handler that rewires the button does not change the press in progress.
    buy->interactable = true;
    // Buy now has the listener from SetUp, this remover and the one below. The first press runs
    // all three and adds Buy and second; the next finds no listeners, adds nothing and still
    // returns true. The leading Buy in the expected list comes from the press by name above.
    buy->AddListener([this] { buy->RemoveAllListeners(); });
    buy->AddListener([this] { pressed.push_back("second"); });
    EXPECT_TRUE(buy->Press());
    EXPECT_TRUE(buy->Press());
    EXPECT_EQ(pressed, (std::vector<std::string>{"Buy", "Buy", "second"}));
}

// A press between frames may load a scene at once; the button's later handlers would reach into it.
TEST_F(UiTest, HandlerThatLoadsASceneEndsThePress) {
    eng.RegisterScene("Next", [](engine::Scene&) {});
    buy->RemoveAllListeners();
    buy->AddListener([this] { eng.LoadScene("Next"); });
    buy->AddListener([this] { pressed.push_back(buy->object().name()); });
    // The scene changes inside this call, so the checks after it read the engine and the list of
    // names and leave the widget pointers alone.
    EXPECT_TRUE(engine::ui::Press(eng, "Buy"));
    EXPECT_EQ(eng.activeSceneName(), "Next");
    EXPECT_TRUE(pressed.empty());
}

TEST_F(UiTest, TogglesAndSlidersReportChangesOnly) {
    auto& toggle = eng.CreateObject("Sound", panel).AddComponent<engine::Toggle>();
    std::vector<bool> toggled;
    // The toggle starts on, so Press turns it off and reports false. Setting false again is no
    // change, and passing false as the second argument changes the value silently, which leaves
    // one report.
    toggle.onValueChanged.push_back([&](bool on) { toggled.push_back(on); });
    EXPECT_TRUE(toggle.Press());
    toggle.SetIsOn(false);
    toggle.SetIsOn(true, false);
    EXPECT_TRUE(toggle.isOn);
    toggle.interactable = false;
    EXPECT_FALSE(toggle.Press());
    EXPECT_EQ(toggled, std::vector<bool>{false});

    auto& slider = eng.CreateObject("Volume", panel).AddComponent<engine::Slider>();
    std::vector<float> values;
    slider.onValueChanged.push_back([&](float v) { values.push_back(v); });
    slider.SetValue(0.25f);
    slider.SetValue(0.25f);
    // Values are clamped, so 7 becomes 1. The repeated 0.25 before it is no change, which leaves
    // two reports.
    slider.SetValue(7);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
}

TEST_F(UiTest, NestedCanvasIsDrawnOnceInItsOwnOrder) {
    SceneObject& inner = eng.CreateObject("Inner", panel);
    // Order 5 beats the popup canvas's 1, so the badge must end the list, where the topmost widget
    // stands. It also sits below the outer canvas, and a walk that went on into nested canvases
    // would list it twice.
    inner.AddComponent<engine::Canvas>().sortOrder = 5;
    engine::Image& badge = inner.AddComponent<engine::Image>();
    std::vector<Widget*> list = engine::ui::DrawList(eng);
    EXPECT_EQ(std::count(list.begin(), list.end(), &badge), 1);
    EXPECT_EQ(list.back(), &badge);
}

using RaycastTest = EngineTest;

TEST_F(RaycastTest, RayFromTheCameraHitsTheNearestBoxInTheMask) {
    SceneObject& cam = eng.CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.SetPosition({0, 0, -10});
    engine::Camera& camera = cam.AddComponent<engine::Camera>();
    ASSERT_EQ(engine::Camera::Main(eng), &camera);

    auto box = [&](const char* name, Vec3 at, int layer) -> engine::BoxCollider& {
        SceneObject& o = eng.CreateObject(name);
        o.SetPosition(at);
        o.layer = layer;
        auto& b = o.AddComponent<engine::BoxCollider>();
        // With edges of 2, the front face is 1 before the centre. From the camera at z -10 the
        // near box is met after 9 and the far one after 14.
        b.size = {2, 2, 2};
        return b;
    };
    engine::BoxCollider& nearBox = box("near", {0, 0, 0}, 3);
    engine::BoxCollider& farBox = box("far", {0, 0, 5}, 0);

    engine::Ray ray = engine::physics::ScreenPointToRay(camera, {540, 960});
    EXPECT_NEAR(Vec3::Distance(ray.direction, {0, 0, 1}), 0, 1e-6f);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::physics::Raycast(eng, ray, 100, ~0u, &hit));
    EXPECT_EQ(hit.collider, &nearBox);
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    EXPECT_NEAR(Vec3::Distance(hit.point, {0, 0, -1}), 0, 1e-4f);

    // The mask holds one bit per layer: 1u << 0 admits layer 0 and skips the near box on layer 3,
    // although that one stands in front.
    ASSERT_TRUE(engine::physics::Raycast(eng, ray, 100, 1u << 0, &hit));
    EXPECT_EQ(hit.collider, &farBox);
    EXPECT_NEAR(hit.distance, 14, 1e-4f);
    EXPECT_FALSE(engine::physics::Raycast(eng, ray, 8.5f, ~0u, &hit)) << "beyond the reach";
    EXPECT_FALSE(engine::physics::Raycast(eng, ray, 100, 1u << 7, &hit));
    nearBox.object().SetActive(false);
    ASSERT_TRUE(engine::physics::Raycast(eng, ray, 100, ~0u, &hit));
    EXPECT_EQ(hit.collider, &farBox);

    // The top edge of the screen is half the field of view up.
    engine::Ray up = engine::physics::ScreenPointToRay(camera, {540, 0});
    // Half of a 60 degree vertical view: at depth 1 the top edge is about 0.577 above the axis.
    // The side edge is that times 1080 / 1920, about 0.325.
    const float tan30 = std::tan(30 * engine::kDeg2Rad);
    EXPECT_NEAR(Vec3::Distance(up.direction, Vec3{0, tan30, 1}.Normalized()), 0, 1e-5f);
    engine::Ray right = engine::physics::ScreenPointToRay(camera, {1080, 960});
    EXPECT_NEAR(Vec3::Distance(right.direction, Vec3{tan30 * 1080 / 1920, 0, 1}.Normalized()), 0, 1e-5f);
    // A turned camera turns its rays.
    cam.SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(Vec3::Distance(engine::physics::ScreenPointToRay(camera, {540, 960}).direction, {1, 0, 0}), 0,
                1e-5f);
}

TEST_F(RaycastTest, TurnedAndScaledBoxesAndRaysStartingInside) {
    SceneObject& o = eng.CreateObject("plank");
    o.SetEulerAngles({0, 45, 0});
    o.SetLocalScale({2, 1, 1});
    auto& plank = o.AddComponent<engine::BoxCollider>();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::physics::Raycast(eng, {{0, 0, -10}, {0, 0, 1}}, 100, ~0u, &hit));
    EXPECT_EQ(hit.collider, &plank);
    // The ray meets the long face at 45 degrees. That face is 0.5 from the centre, which along the
    // ray makes 0.5 / sin 45, about 0.707, so the hit comes at 9.293.
    EXPECT_NEAR(hit.distance, 10 - 0.5f / std::sin(45 * engine::kDeg2Rad), 1e-4f);
    EXPECT_NEAR(hit.point.z, -0.5f / std::sin(45 * engine::kDeg2Rad), 1e-4f);
    // Passing beside it.
    EXPECT_FALSE(engine::physics::Raycast(eng, {{0, 1, -10}, {0, 0, 1}}, 100, ~0u, &hit));
    // A ray that starts inside a box does not hit that box.
    EXPECT_FALSE(engine::physics::Raycast(eng, {{0, 0, 0}, {0, 0, 1}}, 100, ~0u, &hit));
    // A collider offset from its object's centre.
    plank.center = {0, 3, 0};
    // The offset lifts the box to y 2.5..3.5: a ray at height 3 now hits, and one through the
    // object's own origin passes below.
    EXPECT_TRUE(engine::physics::Raycast(eng, {{0, 3, -10}, {0, 0, 1}}, 100, ~0u, &hit));
    EXPECT_FALSE(engine::physics::Raycast(eng, {{0, 0, -10}, {0, 0, 1}}, 100, ~0u, &hit));
}

}  // namespace
}  // namespace enginetest
