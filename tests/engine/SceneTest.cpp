// Scene objects' transforms and the scenes that own them: loading, held activation, persistence, lookups.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Quat;
using engine::Scene;
using engine::SceneObject;
using engine::Vec3;

// Checks the components with separate non-fatal expectations, so one failure still shows the other
// axes. The default tolerance suits positions and directions of a few units; checks on angles in
// degrees pass a wider one.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation: q and -q are one rotation.
void ExpectSameRotation(Quat a, Quat b) {
    // For unit quaternions this dot product is the cosine of half the angle between them, so 1 and
    // -1 both mean the same rotation. A tolerance of 1e-5 on the cosine still lets about half a
    // degree through. Both inputs must have unit length.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

TEST(MathTest, EulerAnglesFollowTheEditorsAxes) {
    // Positive yaw turns forward (+Z) to the right (+X) and right to backward (-Z). Positive pitch
    // tips forward down to -Y.
    ExpectNear(Quat::Euler({0, 90, 0}) * Vec3{0, 0, 1}, {1, 0, 0});
    ExpectNear(Quat::Euler({0, 90, 0}) * Vec3{1, 0, 0}, {0, 0, -1});
    ExpectNear(Quat::Euler({90, 0, 0}) * Vec3{0, 0, 1}, {0, -1, 0});
    // Roll first, then pitch, then yaw.
    ExpectNear(Quat::Euler({90, 90, 0}) * Vec3{1, 0, 0}, {0, 0, -1});
    // Roll takes +X up to +Y, and the yaw about Y then leaves it there. With yaw first the result
    // would be (0, 0, -1), so this case pins the order.
    ExpectNear(Quat::Euler({0, 90, 90}) * Vec3{1, 0, 0}, {0, 1, 0});

    // The angles are compared number by number, so they are written as the 0 to 360 values
    // expected back: 350, not -10. Pitch stays clear of straight up and down, where yaw and roll
    // turn about the same axis and can't be told apart.
    const Vec3 angles[] = {{0, 0, 0}, {30, 200, 10}, {350, 45, 0}, {0, 270, 120}, {80, 10, 300}};
    for (Vec3 e : angles) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        ExpectNear(Quat::Euler(e).EulerAngles(), e, 2e-3f);
        EXPECT_NEAR(Quat::Euler({0, e.y, 0}).Yaw(), e.y, 2e-3f);
    }
}

using TransformTest = EngineTest;

// The child's (1, 0, 0) is scaled to (2, 0, 0), turned by the parent's yaw of 90 to (0, 0, -2) and
// moved by (10, 0, 0), which gives (10, 0, -2). The yaws add up: 90 + 30 = 120.
TEST_F(TransformTest, ChildWorldPoseFollowsItsParents) {
    SceneObject& parent = eng.CreateObject("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    SceneObject& child = eng.CreateObject("child", &parent);
    child.SetLocalPosition({1, 0, 0});
    child.SetLocalEulerAngles({0, 30, 0});

    ExpectNear(child.position(), {10, 0, -2});
    ExpectNear(child.eulerAngles(), {0, 120, 0}, 1e-3f);
    ExpectNear(child.lossyScale(), {2, 2, 2});
    ExpectNear(child.forward(), Quat::Euler({0, 120, 0}) * Vec3{0, 0, 1});
    // The two conversions must undo each other with scale, rotation and offset all in play.
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({0.3f, -2, 7})), {0.3f, -2, 7});

    // From here the world setters are used on a child, so the pose they store has to be worked
    // back through the parent.
    child.SetPosition({0, 5, 0});
    ExpectNear(child.position(), {0, 5, 0});
    ExpectNear(child.localPosition(), {0, 2.5f, -5});  // (-10, 5, 0) turned back and halved
    child.SetRotation(Quat::Euler({0, 45, 0}));
    // A world yaw of 45 under a parent turned by 90 leaves 45 - 90 = -45.
    ExpectSameRotation(child.localRotation(), Quat::Euler({0, -45, 0}));
}

// The holder is moved, turned and scaled, so keeping the world pose and keeping the local one give
// clearly different results.
TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld ? "keep world pose" : "keep local pose");
        SceneObject& holder = eng.CreateObject("holder");
        holder.SetPosition({1, 1, 1});
        holder.SetEulerAngles({0, 90, 0});
        holder.SetLocalScale({2, 2, 2});
        SceneObject& item = eng.CreateObject("item");
        item.SetPosition({3, 4, 5});
        item.SetEulerAngles({0, 30, 0});

        item.SetParent(&holder, keepWorld);
        EXPECT_EQ(item.parent(), &holder);
        ASSERT_EQ(holder.childCount(), 1u);
        if (keepWorld) {
            ExpectNear(item.position(), {3, 4, 5});
            ExpectSameRotation(item.rotation(), Quat::Euler({0, 30, 0}));
            // The world size stays 1 under a holder of scale 2, so reparenting has to adjust the
            // local scale as well as position and rotation.
            ExpectNear(item.lossyScale(), {1, 1, 1});
        } else {
            ExpectNear(item.localPosition(), {3, 4, 5});
            // Local (3, 4, 5) is doubled to (6, 8, 10), turned to (10, 8, -6) and moved to (11, 9,
            // -5), so in this mode the item jumps in the world.
            ExpectNear(item.position(), holder.TransformPoint({3, 4, 5}));
            ExpectSameRotation(item.localRotation(), Quat::Euler({0, 30, 0}));
        }
        Vec3 world = item.position();
        // Without a second argument SetParent keeps the world pose. The same check therefore holds
        // in both rounds, wherever the item was standing.
        item.SetParent(nullptr);
        ExpectNear(item.position(), world);
        EXPECT_EQ(item.parent(), nullptr);
        EXPECT_EQ(holder.childCount(), 0u);
        // Both rounds use the same object names, so the objects are destroyed and a frame is run
        // before the next pair is made.
        eng.Destroy(holder);
        eng.Destroy(item);
        Frames(1);
    }
}

// Putting a under c would close the loop a, b, c. The call leaves the tree as it was and throws
// nothing, so a caller has to look at parent() to learn that it was refused.
TEST_F(TransformTest, ReparentingUnderItsOwnDescendantIsRefused) {
    SceneObject& a = eng.CreateObject("a");
    SceneObject& b = eng.CreateObject("b", &a);
    SceneObject& c = eng.CreateObject("c", &b);
    a.SetParent(&c);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_TRUE(a.IsAncestorOf(c));
    // FindDescendant reaches the grandchild, while FindChild looks at direct children and so finds
    // nothing.
    EXPECT_EQ(a.FindDescendant("c"), &c);
    EXPECT_EQ(a.FindChild("c"), nullptr);
}

using SceneLoadTest = EngineTest;

TEST_F(SceneLoadTest, LoadingReplacesTheScenesButKeepsPersistentObjects) {
    eng.RegisterScene("A", [&](Scene& s) { s.Create("fromA").AddComponent<Probe>(&journal, "A"); });
    eng.RegisterScene("B", [&](Scene& s) { s.Create("fromB").AddComponent<Probe>(&journal, "B"); });
    EXPECT_TRUE(eng.HasScene("A"));
    EXPECT_FALSE(eng.HasScene("C"));
    // Asking for a name that was not registered throws at the call.
    EXPECT_THROW(eng.LoadScene("C"), std::runtime_error);

    eng.LoadScene("A");
    SceneObject& keeper = eng.CreateObject("keeper");
    keeper.AddComponent<Probe>(&journal, "K");
    SceneObject& keptChild = eng.CreateObject("keptChild", &keeper);
    eng.DontDestroyOnLoad(keptChild);  // takes its root along
    // The Ref can still be asked about its object after the scene that held it is gone, which a
    // plain reference could not.
    engine::Ref<SceneObject> fromA = eng.Find("fromA");
    Frames(1);
    // Drops the lines written while A and the keeper were set up, so the next Take shows just the
    // switch from A to B.
    journal.Take();

    eng.LoadScene("B");
    EXPECT_EQ(eng.activeSceneName(), "B");
    EXPECT_TRUE(fromA.destroyed());
    EXPECT_EQ(eng.Find("keeper"), &keeper);
    EXPECT_EQ(eng.Find("keptChild"), &keptChild);
    EXPECT_EQ(keeper.scene(), keptChild.scene());
    // The old scene is taken down before the new one is created, all inside the LoadScene call. No
    // K line appears: the persistent probe is not switched off and on again.
    EXPECT_EQ(journal.Take(), (Lines{"A:Disable", "A:Destroy", "B:Create", "B:Enable"}));
}

// The load is held at progress 0.9 with the old scene still running. Nothing of the new scene may
// show before activation, neither through Find nor in the journal.
TEST_F(SceneLoadTest, BackgroundLoadWaitsUntilActivationIsAllowed) {
    eng.RegisterScene("Boot",
                      [&](Scene& s) { s.Create("boot").AddComponent<Probe>(&journal, "Boot", true); });
    eng.RegisterScene("Game",
                      [&](Scene& s) { s.Create("game").AddComponent<Probe>(&journal, "Game", true); });
    eng.LoadScene("Boot");
    SceneObject& overlay = eng.CreateObject("overlay");
    overlay.AddComponent<Probe>(&journal, "Overlay");
    eng.DontDestroyOnLoad(overlay);

    auto op = eng.LoadSceneAsync("Game");
    op->allowActivation = false;
    Frames(10);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(eng.activeSceneName(), "Boot");
    EXPECT_EQ(eng.Find("game"), nullptr);
    // Boot goes on updating during the wait, so the journal isn't empty. rfind with position 0
    // matches just at the start of the line and works as a prefix test.
    for (const std::string& line : journal.Take())
        EXPECT_EQ(line.rfind("Game:", 0), std::string::npos) << line;

    // Setting the flag does nothing by itself; the switch happens in the next frame.
    op->allowActivation = true;
    EXPECT_FALSE(op->isDone);
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(eng.activeSceneName(), "Game");
    // Boot gets one last update before the swap in this frame. Game is created and enabled in it,
    // but its Start and first Update wait for the following frame.
    EXPECT_EQ(journal.Take(),
              (Lines{"Boot:Update", "Boot:Disable", "Boot:Destroy", "Game:Create", "Game:Enable"}));
    EXPECT_EQ(eng.Find("overlay"), &overlay);
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"Game:Start", "Game:Update"}));
}

// Objects a builder marks as persistent still get their lifecycle when the scene activates.
TEST_F(SceneLoadTest, ObjectMadePersistentByTheBuilderStartsAndSurvives) {
    eng.RegisterScene("Singletons", [&](Scene& s) {
        SceneObject& first = s.Create("first");
        first.AddComponent<Probe>(&journal, "First");
        SceneObject& manager = s.Create("manager");
        manager.AddComponent<Probe>(&journal, "Manager", true);
        // Called while the scene is still being built, before the manager has had its Create and
        // Enable.
        s.engine().DontDestroyOnLoad(manager);
        s.Create("last").AddComponent<Probe>(&journal, "Last");
    });
    eng.RegisterScene("Next", [](Scene&) {});
    eng.LoadScene("Singletons");
    // On activation one object is created and enabled before the next one, in the order the
    // builder made them. Being persistent doesn't change the manager's place.
    EXPECT_EQ(journal.Take(), (Lines{"First:Create", "First:Enable", "Manager:Create", "Manager:Enable",
                                     "Last:Create", "Last:Enable"}));
    eng.LoadScene("Next");
    // Teardown works differently: the whole scene is disabled first and then destroyed. The
    // manager is left out of both passes.
    EXPECT_EQ(journal.Take(), (Lines{"First:Disable", "Last:Disable", "First:Destroy", "Last:Destroy"}));
    Frames(1);
    // No frame ran between the two loads, so the manager's Start is still due and comes just
    // before its first Update.
    EXPECT_EQ(journal.Take(), (Lines{"Manager:Start", "Manager:Update"}));
    EXPECT_NE(eng.Find("manager"), nullptr);
}

TEST_F(SceneLoadTest, FindsObjectsAndComponentsByNameAndType) {
    Load("Lookups", [&](Scene& s) {
        SceneObject& hidden = s.Create("twin");
        // The inactive twin is made first, so a search that includes inactive objects meets it
        // before the shown one. That lets the two kinds of search give different answers below.
        hidden.SetActive(false);
        hidden.AddComponent<Probe>(&journal, "Hidden");
        SceneObject& shown = s.Create("twin");
        shown.AddComponent<Probe>(&journal, "Shown");
        s.Create("box", &shown).AddComponent<engine::BoxCollider>();
    });
    EXPECT_EQ(eng.Find("twin")->GetComponent<Probe>()->name(), "Shown");
    EXPECT_EQ(eng.Find("twin", true)->GetComponent<Probe>()->name(), "Hidden");
    EXPECT_EQ(eng.Find("nothing"), nullptr);
    EXPECT_EQ(eng.FindObjectOfType<Probe>()->name(), "Shown");
    EXPECT_EQ(eng.FindObjectOfType<Probe>(true)->name(), "Hidden");
    EXPECT_EQ(eng.FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(eng.FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_NE(eng.FindObjectOfType<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(eng.FindObjectOfType<engine::Camera>(), nullptr);

    // No frame runs between Destroy and this lookup, so the object has to drop out of searches at
    // once. The hidden twin is not returned in its place because it is inactive.
    eng.Destroy(*eng.Find("twin"));
    EXPECT_EQ(eng.Find("twin"), nullptr) << "an object going away is not found";
}

}  // namespace
}  // namespace enginetest
