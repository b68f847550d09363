/*
 * Checks how SceneCollector turns a live scene into lists of instances to draw. A test fills a
 * scene through Load, which runs one frame, then calls Collect and looks at the resulting
 * SceneFrame. Instances are sorted into opaque, cut and transparent passes, and within a pass by
 * shape. Model matrices, colours and reveal planes are checked as numbers, so no window is opened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/window/SceneCollector.h"
#include "engine/Render.h"

namespace {

using engine::Shape;
using engine::Vec3;

size_t Idx(Shape s) {
    return static_cast<size_t>(s);
}

// The engine keeps its settings in memory and runs on a fake clock, so a test leaves nothing on
// disk and does not depend on real time. One collector serves all Collect calls of a test.
class SceneCollectorTest : public ::testing::Test {
  protected:
    SceneCollectorTest() : engine_(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>()) {}

    // Builds a scene with `fill` and runs one frame so it is live.
    void Load(std::function<void(engine::Scene&)> fill) {
        // LoadScene comes after the scene is registered under its name, and the zero-length frame
        // brings it up without moving time on.
        engine_.RegisterScene("S", std::move(fill));
        engine_.LoadScene("S");
        engine_.Frame(0.0f);
    }
    // Returns the component so that a test can go on setting its size, material or visibility; the
    // object is reached through it.
    engine::MeshRenderer& Renderer(engine::Scene& s, const char* name, Shape shape,
                                   engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = s.Create(name, parent);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.shape = shape;
        return r;
    }
    // Starts from an empty frame on each call, so instances from an earlier one cannot add to the
    // counts. The second argument is width over height, 0.5625.
    window::SceneFrame Collect() {
        window::SceneFrame f;
        collector_.Collect(engine_, 1080.0f / 1920.0f, f);
        return f;
    }

    engine::Engine engine_;
    window::SceneCollector collector_;
};

TEST_F(SceneCollectorTest, DrawsEachVisibleRendererAtItsWorldTransformTimesItsSize) {
    engine::SceneObject* child = nullptr;
    Load([&](engine::Scene& s) {
        engine::SceneObject& parent = s.Create("Parent");
        parent.SetLocalPosition({5, 0, 0});
        parent.SetLocalEulerAngles({0, 90, 0});
        parent.SetLocalScale({2, 2, 2});
        auto& r = Renderer(s, "Child", Shape::Cylinder, &parent);
        r.size = {1, 3, 1};
        child = &r.object();
        child->SetLocalPosition({1, 0.5f, 0});
        child->SetLocalEulerAngles({0, 0, 30});
    });
    window::SceneFrame f = Collect();
    ASSERT_EQ(f.opaque[Idx(Shape::Cylinder)].size(), 1u);
    // The matrix is stored by columns: elements 12 to 14 hold the position and 4 to 6 the image of
    // the y axis.
    const window::Mat4& m = f.opaque[Idx(Shape::Cylinder)][0].model;
    // Same place and axes as the engine's own transform of the object.
    Vec3 p = child->position();
    EXPECT_NEAR(m.m[12], p.x, 1e-4f);
    EXPECT_NEAR(m.m[13], p.y, 1e-4f);
    EXPECT_NEAR(m.m[14], p.z, 1e-4f);
    // The parent's scale of 2 and the renderer's own height of 3 multiply, so the up axis has
    // length 6. The size is not part of the object's transform, which is why it is multiplied in
    // here.
    Vec3 up = child->up() * (2.0f * 3.0f);
    EXPECT_NEAR(m.m[4], up.x, 1e-4f);
    EXPECT_NEAR(m.m[5], up.y, 1e-4f);
    EXPECT_NEAR(m.m[6], up.z, 1e-4f);
}

TEST_F(SceneCollectorTest, SeaIsTheClearColourUnlessTheHorizonShows) {
    engine::SceneObject* cam = nullptr;
    Load([&](engine::Scene& s) {
        cam = &s.Create("Camera");
        cam->tag = "MainCamera";
        cam->SetLocalPosition({0, 10, -10});
        cam->AddComponent<engine::Camera>();
    });
    // The pitch looks down from level. Between 35 and 20 degrees the top of the view rises past
    // the horizon and the expected result flips.
    const std::pair<float, bool> cases[] = {
        {60, false}, {35, false}, {20, true}, {0, true}};  // pitch, horizon
    for (auto [pitch, horizon] : cases) {
        cam->SetLocalEulerAngles({pitch, 0, 0});
        window::SceneFrame f = Collect();
        // With the horizon in view the sea becomes a plane of its own and the clear colour turns
        // to sky; otherwise the clear colour alone is the water.
        EXPECT_EQ(f.opaque[Idx(Shape::Plane)].size(), horizon ? 1u : 0u) << pitch;
        // Sky is lighter and less saturated than the water.
        EXPECT_EQ(f.clearColor.r > 0.4f, horizon) << pitch;
    }
}

TEST_F(SceneCollectorTest, HiddenThingsAreNotDrawn) {
    Load([&](engine::Scene& s) {
        Renderer(s, "Shown", Shape::Cube);
        engine::SceneObject& off = s.Create("InactiveParent");
        Renderer(s, "UnderInactive", Shape::Cube, &off);
        off.SetActive(false);
        Renderer(s, "Disabled", Shape::Cube).SetEnabled(false);
        Renderer(s, "Invisible", Shape::Cube).visible = false;
        Renderer(s, "NoShape", Shape::None);
    });
    // Of the cubes only "Shown" is left: the others have an inactive parent, a disabled component
    // or visible set to false.
    EXPECT_EQ(Collect().opaque[Idx(Shape::Cube)].size(), 1u);
}

TEST_F(SceneCollectorTest, MaterialGivesColourPassAndRevealPlane) {
    // The alpha of 0.4 must survive to the instance, and the flag at the end sends it to the
    // transparent pass.
    engine::Material ghost{"Ghost", {1, 1, 1, 0.4f}, true};
    engine::Material reveal{"Reveal", {0.2f, 0.4f, 0.6f, 1}};
    reveal.dissolve = true;
    reveal.planePosition = {0, 2, 0};
    reveal.planeNormal = {0, 3, 0};  // not unit on purpose
    Load([&](engine::Scene& s) {
        Renderer(s, "Ghost", Shape::Cube).sharedMaterial = &ghost;
        Renderer(s, "Painted", Shape::Sphere).SetMaterial(reveal);
        Renderer(s, "Plain", Shape::Sphere);
    });
    window::SceneFrame f = Collect();
    ASSERT_EQ(f.transparent[Idx(Shape::Cube)].size(), 1u);
    EXPECT_FLOAT_EQ(f.transparent[Idx(Shape::Cube)][0].color[3], 0.4f);
    ASSERT_EQ(f.cut[Idx(Shape::Sphere)].size(), 1u);
    const window::Instance& i = f.cut[Idx(Shape::Sphere)][0];
    EXPECT_FLOAT_EQ(i.color[2], 0.6f);
    // Points above y = 2 are on the shown side: dot(n, p) + w >= 0.
    EXPECT_FLOAT_EQ(i.plane[1], 1.0f);
    // The normal of length 3 is scaled to (0, 1, 0), and w is minus its dot product with the
    // plane's point, -2. A point at y = 5 gives 3 and is shown; one at y = 1 gives -1 and is cut.
    EXPECT_FLOAT_EQ(i.plane[3], -2.0f);
    // Without dissolve nothing is cut away.
    ASSERT_EQ(f.opaque[Idx(Shape::Sphere)].size(), 1u);
    EXPECT_FLOAT_EQ(f.opaque[Idx(Shape::Sphere)][0].plane[3], 1.0f);
}

TEST_F(SceneCollectorTest, PlayingParticlesBurstInTheirColoursAndStopWhenStopped) {
    engine::ParticleSystem* ps = nullptr;
    Load([&](engine::Scene& s) {
        engine::SceneObject& o = s.Create("Effect");
        o.SetLocalPosition({0, 3, 0});
        ps = &o.AddComponent<engine::ParticleSystem>();
        ps->burstCount = 7;
        ps->startColor = {1, 0.5f, 0, 1};
        // The gradient fades from white to black and is multiplied with the start colour. Green is
        // 0.5 * 1 = 0.5 at birth and 0.5 * 0.5 = 0.25 halfway through.
        ps->colorOverLifetime.keys = {{0, {1, 1, 1, 1}}, {1, {0, 0, 0, 1}}};
    });
    // Particles are drawn as opaque cubes, and the scene has no other cubes, so the size of this
    // list is the particle count.
    EXPECT_TRUE(Collect().opaque[Idx(Shape::Cube)].empty()) << "not playing yet";
    ps->Play();
    window::SceneFrame start = Collect();
    ASSERT_EQ(start.opaque[Idx(Shape::Cube)].size(), 7u);
    EXPECT_FLOAT_EQ(start.opaque[Idx(Shape::Cube)][0].color[1], 0.5f);
    EXPECT_NEAR(start.opaque[Idx(Shape::Cube)][0].model.m[13], 3.0f, 1e-4f) << "bursts from the object";

    // Moves time on by half a particle's life, so all seven are still there.
    engine_.Frame(window::SceneCollector::kParticleLifetime * 0.5f);
    window::SceneFrame mid = Collect();
    ASSERT_EQ(mid.opaque[Idx(Shape::Cube)].size(), 7u);
    EXPECT_NEAR(mid.opaque[Idx(Shape::Cube)][0].color[1], 0.25f, 0.02f) << "colour follows the gradient";
    // The x position must differ from the start, which shows that the particles fly apart and do
    // not just change colour.
    EXPECT_NE(mid.opaque[Idx(Shape::Cube)][0].model.m[12], start.opaque[Idx(Shape::Cube)][0].model.m[12]);

    // No frame runs in between, so stopping must clear the particles at the very next Collect.
    ps->Stop();
    EXPECT_TRUE(Collect().opaque[Idx(Shape::Cube)].empty());
}

}  // namespace
