#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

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

// The collector keeps world and model matrices between frames; each must still place its renderer where
// the engine's own transform does after a parent moves, an object is switched off or on (the walk's order
// shifts), an object moves to another parent or a renderer changes its size.
TEST_F(SceneCollectorTest, KeptWorldMatricesFollowTheSceneTheFrameAfterItChanges) {
    engine::SceneObject *before = nullptr, *other = nullptr, *parent = nullptr, *child = nullptr,
                        *grandchild = nullptr;
    Load([&](engine::Scene& s) {
        // Placed so that, once it is switched off, the parent below takes its child's place in the walk
        // with the same local transform under another parent.
        before = &s.Create("Before");
        before->SetLocalPosition({0, 0, 10});
        Renderer(s, "BeforeChild", Shape::Boat, before).object().SetLocalPosition({5, 0, 0});
        other = &Renderer(s, "Other", Shape::Sphere).object();
        other->SetLocalPosition({-3, 1, 0});
        parent = &s.Create("Parent");
        parent->SetLocalPosition({5, 0, 0});
        child = &Renderer(s, "Child", Shape::Cylinder, parent).object();
        child->SetLocalPosition({1, 0.5f, 0});
        grandchild = &Renderer(s, "Grandchild", Shape::Cone, child).object();
        grandchild->SetLocalPosition({0, 2, 0});
    });
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"nothing changed", [] {}},
        {"an earlier object switched off", [&] { before->SetActive(false); }},
        {"and on again", [&] { before->SetActive(true); }},
        {"parent moved",
         [&] {
             parent->SetLocalPosition({6, 1, -2});
         }},
        {"child turned",
         [&] {
             child->SetLocalEulerAngles({0, 40, 10});
         }},
        {"parent stretched",
         [&] {
             parent->SetLocalScale({2, 1, 0.5f});
         }},
        {"moved to another parent", [&] { grandchild->SetParent(other, false); }},
        {"its old parent moved",
         [&] {
             child->SetLocalPosition({0, 0, 4});
         }},
        {"a renderer resized",
         [&] {
             child->GetComponent<engine::MeshRenderer>()->size = {2, 3, 0.5f};
         }},
    };
    for (const auto& [name, change] : steps) {
        change();
        window::SceneFrame f = Collect();
        for (const auto& [shape, object] :
             {std::pair{Shape::Cylinder, child}, std::pair{Shape::Cone, grandchild},
              std::pair{Shape::Sphere, other}}) {
            ASSERT_EQ(f.opaque[Idx(shape)].size(), 1u) << name;
            const window::Mat4& m = f.opaque[Idx(shape)][0].model;
            for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
                const Vec3 size = object->GetComponent<engine::MeshRenderer>()->size;
                const Vec3 got = m.TransformPoint(p), want = object->TransformPoint(Vec3::Scale(p, size));
                EXPECT_NEAR((got - want).Length(), 0, 1e-4f) << name << ", " << object->name();
            }
        }
    }
}

// Opaque shapes are drawn nearest first and see-through ones farthest first; the order is kept between
// frames only while nothing it depends on changed.
TEST_F(SceneCollectorTest, DrawOrderFollowsTheEyeAndTheObjectsFromFrameToFrame) {
    engine::Material glass{"Glass", {1, 1, 1, 0.4f}, true};
    engine::SceneObject* cam = nullptr;
    std::vector<engine::SceneObject*> solid, clear;
    Load([&](engine::Scene& s) {
        cam = &s.Create("Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>();
        for (float x : {5.0f, 1.0f, 9.0f}) {
            solid.push_back(&Renderer(s, "Solid", Shape::Sphere).object());
            solid.back()->SetLocalPosition({x, 0, 0});
            auto& r = Renderer(s, "Clear", Shape::Sphere);
            r.sharedMaterial = &glass;
            clear.push_back(&r.object());
            clear.back()->SetLocalPosition({x, 2, 0});
        }
    });
    auto xs = [](const std::vector<window::Instance>& list) {
        std::vector<float> out;
        for (const window::Instance& i : list) out.push_back(i.model.m[12]);
        return out;
    };
    const std::vector<float> up{1, 5, 9}, down{9, 5, 1};
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<float> solid, clear;
    } steps[] = {
        {"eye on the left",
         [&] {
             cam->SetLocalPosition({-10, 0, 0});
         },
         up, down},
        {"nothing changed", [] {}, up, down},
        {"eye on the right",
         [&] {
             cam->SetLocalPosition({20, 0, 0});
         },
         down, up},
        {"the nearest moved away",
         [&] {
             solid[2]->SetLocalPosition({-1, 0, 0});
             clear[2]->SetLocalPosition({-1, 2, 0});
         },
         {5, 1, -1},
         {-1, 1, 5}},
    };
    for (const auto& step : steps) {
        step.change();
        window::SceneFrame f = Collect();
        EXPECT_EQ(xs(f.opaque[Idx(Shape::Sphere)]), step.solid) << step.name;
        EXPECT_EQ(xs(f.transparent[Idx(Shape::Sphere)]), step.clear) << step.name;
    }
}

// A walking figure bobs from frame to frame though its object stands still; idle, it stands on its spot.
TEST_F(SceneCollectorTest, AWalkingFigureBobsEveryFrameAndStandsStillWhenIdle) {
    engine::Animator* anim = nullptr;
    Load([&](engine::Scene& s) {
        auto& r = Renderer(s, "Worker", Shape::Figure);
        anim = &r.object().AddComponent<engine::Animator>();
    });
    auto height = [&](float dt) {
        engine_.Frame(dt);
        return Collect().opaque[Idx(Shape::Figure)].at(0).model.m[13];
    };
    anim->Play("Walk");
    std::vector<float> walking;
    for (int i = 0; i < 4; ++i) walking.push_back(height(0.05f));
    for (size_t i = 1; i < walking.size(); ++i) EXPECT_NE(walking[i], walking[i - 1]) << i;
    anim->Play("Idle");
    EXPECT_EQ(height(0.05f), 0.0f);
    EXPECT_EQ(height(0.05f), 0.0f);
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

// The faces of the cube drawn at `at` that the collector marks as never seen; ~0u when no cube is there.
uint32_t HiddenFacesAt(const window::SceneFrame& f, Vec3 at) {
    for (auto* lists : {&f.opaque, &f.cut, &f.transparent, &f.transparentCut})
        for (const window::Instance& i : (*lists)[Idx(Shape::Cube)])
            if ((i.model.Translation() - at).Length() < 1e-4f) return i.hiddenFaces;
    return ~0u;
}

// Face bits of the unit cube, as Meshes.h numbers them.
constexpr uint32_t kLeft = 1, kRight = 2, kBottom = 4;

TEST_F(SceneCollectorTest, FacesAgainstASolidCubeAreHiddenAndEveryOuterFaceStays) {
    engine::Material glass{"Glass", {1, 1, 1, 0.4f}, true};
    engine::Material dissolving{"Dissolving", {1, 1, 1, 1}};
    dissolving.dissolve = true;
    engine::Material oak{"Oak", {0.6f, 0.4f, 0.2f, 1}};
    // A row of unit cubes at x = 0, 1.02 (a mortar gap), 2.04 and 3.5 (too far to touch); a narrower cube
    // standing on the first; a glass cube and a dissolving one beside cubes of their own further off.
    const struct {
        const char* name;
        Vec3 position, scale;
        const engine::Material* material;
        uint32_t hidden;
    } cases[] = {
        {"First", {0, 0, 0}, {1, 1, 1}, &oak, kRight},
        {"Second", {1.02f, 0, 0}, {1, 1, 1}, &oak, kLeft | kRight},
        {"Third", {2.04f, 0, 0}, {1, 1, 1}, &oak, kLeft},
        {"Apart", {3.5f, 0, 0}, {1, 1, 1}, &oak, 0},
        // Its bottom lies within the first cube's top; the top, wider, still shows around it.
        {"OnTop", {0, 0.76f, 0}, {0.5f, 0.5f, 0.5f}, &oak, kBottom},
        // A see-through or dissolving cube hides nothing, but its own faces against a solid one go.
        {"Glass", {10, 0, 0}, {1, 1, 1}, &glass, kRight},
        {"BesideGlass", {11, 0, 0}, {1, 1, 1}, &oak, 0},
        {"Dissolving", {20, 0, 0}, {1, 1, 1}, &dissolving, kRight},
        {"BesideDissolving", {21, 0, 0}, {1, 1, 1}, &oak, 0},
    };
    Load([&](engine::Scene& s) {
        for (const auto& c : cases) {
            auto& r = Renderer(s, c.name, Shape::Cube);
            r.sharedMaterial = c.material;
            r.object().SetLocalPosition(c.position);
            r.object().SetLocalScale(c.scale);
        }
    });
    window::SceneFrame f = Collect();
    for (const auto& c : cases) EXPECT_EQ(HiddenFacesAt(f, c.position), c.hidden) << c.name;
    // Nothing moved or changed its look: the next frame reuses the answer.
    const uint64_t rebuilds = collector_.hiddenFaceRebuilds();
    f = Collect();
    EXPECT_EQ(collector_.hiddenFaceRebuilds(), rebuilds);
    EXPECT_EQ(HiddenFacesAt(f, {1.02f, 0, 0}), kLeft | kRight);
    EXPECT_EQ(HiddenFacesAt(f, {0, 0.76f, 0}), kBottom);
}

TEST_F(SceneCollectorTest, HiddenFacesFollowTheSceneTheFrameAfterItChanges) {
    engine::Material unpainted{"Unpainted", {1, 1, 1, 0.4f}, true};
    engine::Material painted{"Painted", {0.6f, 0.4f, 0.2f, 1}};
    engine::MeshRenderer *left = nullptr, *right = nullptr;
    Load([&](engine::Scene& s) {
        left = &Renderer(s, "Left", Shape::Cube);
        left->sharedMaterial = &painted;
        right = &Renderer(s, "Right", Shape::Cube);
        right->sharedMaterial = &unpainted;
        right->object().SetLocalPosition({1.01f, 0, 0});
    });
    const Vec3 l{0, 0, 0}, r{1.01f, 0, 0};
    window::SceneFrame f = Collect();
    EXPECT_EQ(HiddenFacesAt(f, l), 0u) << "an unpainted block is see-through: the face behind it shows";
    EXPECT_EQ(HiddenFacesAt(f, r), kLeft);

    // Painted after the faces were worked out: the next frame hides the face it now covers.
    right->SetMaterial(painted);
    f = Collect();
    EXPECT_EQ(HiddenFacesAt(f, l), kRight);
    EXPECT_EQ(HiddenFacesAt(f, r), kLeft);

    // Moved away, then hidden: every face of the other shows again.
    right->object().SetLocalPosition({3, 0, 0});
    f = Collect();
    EXPECT_EQ(HiddenFacesAt(f, l), 0u);
    EXPECT_EQ(HiddenFacesAt(f, {3, 0, 0}), 0u);
    right->object().SetLocalPosition({1.01f, 0, 0});
    EXPECT_EQ(HiddenFacesAt(Collect(), l), kRight);
    right->object().SetActive(false);
    f = Collect();
    EXPECT_EQ(HiddenFacesAt(f, l), 0u);
    EXPECT_EQ(HiddenFacesAt(f, r), ~0u);
}

}  // namespace
