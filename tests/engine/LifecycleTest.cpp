// The component lifecycle as the engine delivers it: order, deferral, destruction and application messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/Engine.h"
#include "tests/common/TempDir.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Scene;
using engine::SceneObject;

using LifecycleTest = EngineTest;

// B sits on a child object but is added between A and C, so the expected lists tell creation order
// from tree order. Create, Start and Update follow A, B, C; teardown follows the tree, so the
// child's B goes before A and C.
TEST_F(LifecycleTest, SceneComponentsRunInCreationOrderOnceTheBuilderIsDone) {
    Load("Order", [&](Scene& s) {
        SceneObject& a = s.Create("a");
        a.AddComponent<Probe>(&journal, "A");
        s.Create("b", &a).AddComponent<Probe>(&journal, "B", true);
        a.AddComponent<Probe>(&journal, "C", true);
        EXPECT_TRUE(journal.lines.empty()) << "the builder only sets configuration";
    });
    // Load returns with the scene already active, so these lines are there before any frame has
    // run. Create and Enable come as a pair per component, not as one pass of each.
    EXPECT_EQ(journal.Take(),
              (Lines{"A:Create", "A:Enable", "B:Create", "B:Enable", "C:Create", "C:Enable"}));

    Frames(1);
    // All starts form one pass ahead of the updates. A was added without the steps flag, so it
    // starts but has no Update line.
    EXPECT_EQ(journal.Take(), (Lines{"A:Start", "B:Start", "C:Start", "B:Update", "C:Update"}));
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"B:Update", "C:Update"}));

    // Destruction waits for the frame's end; the doomed object is not stepped any more, and every
    // component is disabled before any is destroyed, children first.
    SceneObject& a = *eng.Find("a");
    // The handles are taken before the destruction because the reference `a` dangles once the
    // frame has ended; after that the test asks the handles alone.
    engine::Ref<SceneObject> handle = a.ref();
    engine::Ref<SceneObject> child = &a.child(0);
    eng.Destroy(a);
    EXPECT_TRUE(journal.lines.empty());
    // Destroying the parent marks the child at once, while a handle still reports a live object
    // until the frame's end.
    EXPECT_TRUE(child->pendingDestroy());
    EXPECT_FALSE(handle.destroyed());
    Frames(1);
    EXPECT_EQ(journal.Take(),
              (Lines{"B:Disable", "A:Disable", "C:Disable", "B:Destroy", "A:Destroy", "C:Destroy"}));
    EXPECT_TRUE(handle.destroyed());
    EXPECT_TRUE(child.destroyed());
    EXPECT_EQ(handle.get(), nullptr);
    // B and C were stepped, so a count of zero shows that destruction also took them off the
    // engine's step list.
    EXPECT_EQ(eng.steppedCount(), 0u);
}

TEST_F(LifecycleTest, ComponentAddedDuringAnUpdateStartsNextFrame) {
    Load("Empty", [](Scene&) {});
    Probe& a = AddProbe("A", true);
    a.onUpdate = [&](Probe& self) {
        // The probe counts an update before it runs its hook, so 2 means the second frame. N is
        // added then, on A's own object, in the middle of the update pass.
        if (self.updates == 2) self.object().AddComponent<Probe>(&journal, "N", true);
    };
    Frames(1);
    journal.Take();

    Frames(1);
    // Create and Enable are delivered during the pass that adds N, but Start and the first Update
    // are held back even though N asks to be stepped.
    EXPECT_EQ(journal.Take(), (Lines{"A:Update", "N:Create", "N:Enable"}));
    Frames(1);
    // N starts before the older A updates, because pending starts are run ahead of the whole
    // update pass.
    EXPECT_EQ(journal.Take(), (Lines{"N:Start", "A:Update", "N:Update"}));
}

// Whatever is destroyed during the frame's pass is left alone from then on: its step, its calls and the
// callbacks of its tweens.
TEST_F(LifecycleTest, DestroyedDuringTheFrameIsSkippedAfterwards) {
    for (bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
        // Each round loads a scene of its own name, which also clears away the previous round's K
        // and V. Their hooks refer to locals of that round, so they must not run in the next one.
        Load(wholeObject ? "ObjectGone" : "ComponentGone", [](Scene&) {});
        // K is created before V and so updates first. That order lets K destroy V before V's own
        // step of the same frame.
        Probe& killer = AddProbe("K", true);
        Probe& victim = AddProbe("V", true);
        bool called = false, completed = false;
        // The delay is two frames, so the call falls due in the very frame in which K destroys V.
        // The tween below has the same length for the same reason.
        eng.scheduler.Invoke(&victim, 2 * kFrame, [&] { called = true; });
        eng.tweens.MoveLocalY(victim.object(), 5, 2 * kFrame).OnComplete([&] { completed = true; });
        killer.onUpdate = [&](Probe& self) {
            if (self.updates != 2) return;
            if (wholeObject)
                eng.Destroy(victim.object());
            else
                eng.Destroy(victim);
        };
        Frames(1);
        journal.Take();

        Frames(1);
        // V has no Update line: it was marked before its turn came. Its Disable and Destroy follow
        // at the frame's end.
        EXPECT_EQ(journal.Take(), (Lines{"K:Update", "V:Disable", "V:Destroy"}));
        EXPECT_FALSE(called);
        // With the object destroyed the tween dies too and completed stays false. With the
        // component alone destroyed the object lives on, the tween reaches its end and completed
        // is true.
        EXPECT_EQ(completed, !wholeObject) << "a tween belongs to its object, not to a component on it";
        // Three more frames give a call that was merely late the chance to show up.
        Frames(3);
        EXPECT_EQ(journal.Take(), (Lines{"K:Update", "K:Update", "K:Update"}));
        EXPECT_FALSE(called);
    }
}

// Only what a picture needs runs before drawing, never in a frame: a headless run skips it whole.
TEST_F(LifecycleTest, BeforeDrawReachesStartedEnabledComponentsThatAskInCreationOrder) {
    // The two flags are steps and draws: A draws without stepping, B does neither, C does both.
    // BeforeDraw must therefore depend on the draw flag and not on being stepped.
    Load("Draw", [&](Scene& s) {
        SceneObject& a = s.Create("a");
        a.AddComponent<Probe>(&journal, "A", false, true);
        a.AddComponent<Probe>(&journal, "B");
        s.Create("c").AddComponent<Probe>(&journal, "C", true, true);
    });
    journal.Take();
    eng.PrepareDraw();
    EXPECT_EQ(journal.Take(), Lines{}) << "not started yet";
    Frames(3);
    EXPECT_EQ(journal.Take(), (Lines{"A:Start", "B:Start", "C:Start", "C:Update", "C:Update", "C:Update"}));
    eng.PrepareDraw();
    EXPECT_EQ(journal.Take(), (Lines{"A:BeforeDraw", "C:BeforeDraw"}));

    eng.Find("c")->SetActive(false);
    eng.Destroy(*eng.Find("a"));
    eng.PrepareDraw();
    // C:Disable was written by SetActive itself. A is still enabled, since its teardown waits for
    // the frame's end, yet the pending destruction is enough to keep it from being prepared.
    EXPECT_EQ(journal.Take(), (Lines{"C:Disable"})) << "a doomed or hidden component is not prepared";
    Frames(1);
    journal.Take();
    // A plain Find passes over hidden objects; the second argument includes them. C has started
    // before, so once shown it is prepared without waiting for another frame.
    eng.Find("c", true)->SetActive(true);
    eng.PrepareDraw();
    EXPECT_EQ(journal.Take(), (Lines{"C:Enable", "C:BeforeDraw"}));
}

// OnDisable answers an OnEnable that is still in effect. A component already disabled, by its own
// switch or by its object's, must not get a second Disable on destruction.
TEST_F(LifecycleTest, OnlyAnEnabledComponentIsDisabledBeforeItIsDestroyed) {
    struct Case {
        const char* what;
        bool componentEnabled;
        bool objectActive;
        Lines expected;
    };
    const Case cases[] = {
        {"enabled", true, true, {"P:Disable", "P:Destroy"}},
        {"switched off", false, true, {"P:Destroy"}},
        {"on a hidden object", true, false, {"P:Destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.what, [](Scene&) {});
        Probe& p = AddProbe("P");
        // AddProbe has already delivered Create and Enable, so switching off here writes P:Disable
        // straight away. The Take below drops that line, which leaves the journal with what the
        // destruction alone causes.
        p.SetEnabled(c.componentEnabled);
        p.object().SetActive(c.objectActive);
        Frames(1);
        journal.Take();
        eng.Destroy(p);
        Frames(1);
        EXPECT_EQ(journal.Take(), c.expected);
    }
}

// A component under a hidden parent gets no call at all, not even Create, until its object is
// first shown. Later hiding and showing bring Disable and Enable, but no second Create or Start.
TEST_F(LifecycleTest, InactiveParentDefersCreationUntilShown) {
    Load("Hidden", [&](Scene& s) {
        SceneObject& parent = s.Create("parent");
        parent.SetActive(false);
        s.Create("child", &parent).AddComponent<Probe>(&journal, "P", true);
        SceneObject& off = s.Create("off", &parent);
        off.SetActive(false);
        off.AddComponent<Probe>(&journal, "Off");
    });
    Frames(2);
    EXPECT_TRUE(journal.Take().empty());
    // The search skips hidden objects unless told to include them, so the first call finds nothing
    // although two probes exist.
    EXPECT_EQ(eng.FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(eng.FindObjectOfType<Probe>(true), nullptr);

    SceneObject& parent = *eng.Find("parent", true);
    parent.SetActive(true);
    // SetActive delivers the calls before it returns, with no frame in between.
    EXPECT_EQ(journal.Take(), (Lines{"P:Create", "P:Enable"})) << "an object switched off itself stays off";
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"P:Start", "P:Update"}));

    parent.SetActive(false);
    EXPECT_EQ(journal.Take(), Lines{"P:Disable"});
    Frames(1);
    EXPECT_TRUE(journal.Take().empty());
    parent.SetActive(true);
    EXPECT_EQ(journal.Take(), Lines{"P:Enable"});
    Frames(1);
    EXPECT_EQ(journal.Take(), Lines{"P:Update"}) << "started once only";

    // Moving under a hidden parent hides too.
    SceneObject& hider = eng.CreateObject("hider");
    hider.SetActive(false);
    eng.Find("child")->SetParent(&hider);
    // The hider has no components, so P:Disable can come only from the move. P's own object was
    // never switched off; its new parent's state decides.
    EXPECT_EQ(journal.Take(), Lines{"P:Disable"});
}

// The switches take effect at once, outside a frame, and leave the pending start in place: Disable
// and Enable are both written, and a single Start follows.
TEST_F(LifecycleTest, ComponentSwitchedOffAndOnBeforeItsFirstFrameStartsOnce) {
    Load("Toggle", [](Scene&) {});
    Probe& p = AddProbe("P", true);
    p.SetEnabled(false);
    p.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(journal.Take(),
              (Lines{"P:Create", "P:Enable", "P:Disable", "P:Enable", "P:Start", "P:Update"}));
    p.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(journal.Take(), Lines{"P:Disable"});
}

// B is switched off but on an active object, so it gets the messages and a Destroy without a
// Disable. C's object was never shown, so it gets neither messages nor teardown calls. D is on an
// object kept across scenes.
TEST_F(LifecycleTest, ApplicationMessagesReachEveryLiveComponentThenQuitTearsDown) {
    Load("Messages", [&](Scene& s) {
        s.Create("a").AddComponent<Probe>(&journal, "A");
        s.Create("b").AddComponent<Probe>(&journal, "B").SetEnabled(false);
        SceneObject& hidden = s.Create("c");
        hidden.SetActive(false);
        hidden.AddComponent<Probe>(&journal, "C");
    });
    SceneObject& kept = eng.CreateObject("kept");
    kept.AddComponent<Probe>(&journal, "D");
    eng.DontDestroyOnLoad(kept);
    Frames(1);
    journal.Take();

    eng.SendPause(true);
    eng.SendFocus(false);
    EXPECT_EQ(journal.Take(),
              (Lines{"A:Pause(1)", "B:Pause(1)", "D:Pause(1)", "A:Focus(0)", "B:Focus(0)", "D:Focus(0)"}));
    eng.SendQuit();
    // Every Quit comes before the first Disable, so components can still reach one another in
    // OnQuit. D's Disable follows B's Destroy: kept objects are torn down after the scene's.
    EXPECT_EQ(journal.Take(), (Lines{"A:Quit", "B:Quit", "D:Quit", "A:Disable", "A:Destroy", "B:Destroy",
                                     "D:Disable", "D:Destroy"}));
    EXPECT_TRUE(eng.app.quitRequested);
    EXPECT_EQ(eng.FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, QuitSentDuringAFrameTearsDownAtItsEnd) {
    Load("Quit", [](Scene&) {});
    // The Quit messages go out from within A's update, but the pass is not cut short: B still
    // updates, and the teardown follows at the frame's end.
    AddProbe("A", true).onUpdate = [&](Probe&) { eng.SendQuit(); };
    AddProbe("B", true);
    Frames(1);
    EXPECT_EQ(journal.Take(),
              (Lines{"A:Create", "A:Enable", "B:Create", "B:Enable", "A:Start", "B:Start", "A:Update",
                     "A:Quit", "B:Quit", "B:Update", "A:Disable", "B:Disable", "A:Destroy", "B:Destroy"}));
    EXPECT_EQ(eng.steppedCount(), 0u);
    // A frame after the teardown must run without delivering anything.
    Frames(1);
    EXPECT_TRUE(journal.Take().empty());
}

// A loading scene that loads the next scene from OnCreate must not pull the first scene away while it is
// still being set up.
TEST_F(LifecycleTest, LoadRequestedWhileASceneActivatesWaitsForTheFrameEnd) {
    // The second scene is registered first because the first one asks for it while Load is still
    // running.
    eng.RegisterScene("second", [&](Scene& s) { s.Create("two").AddComponent<Probe>(&journal, "Two"); });
    Load("first", [&](Scene& s) {
        Probe& p = s.Create("one").AddComponent<Probe>(&journal, "One");
        p.onCreate = [&](Probe&) { eng.LoadScene("second"); };
        s.Create("later").AddComponent<Probe>(&journal, "Later");
    });
    EXPECT_EQ(eng.activeSceneName(), "first");
    EXPECT_EQ(journal.Take(), (Lines{"One:Create", "One:Enable", "Later:Create", "Later:Enable"}));
    Frames(1);
    EXPECT_EQ(eng.activeSceneName(), "second");
    // The first scene still gets its starts before it is replaced. The second is created and
    // enabled within the same frame, and its Start is left to the next one.
    EXPECT_EQ(journal.Take(), (Lines{"One:Start", "Later:Start", "One:Disable", "Later:Disable",
                                     "One:Destroy", "Later:Destroy", "Two:Create", "Two:Enable"}));
}

// Callbacks of dying components may create, move or destroy objects; the engine must not walk a tree that
// changes under it, and every component it created is destroyed exactly once.
TEST_F(LifecycleTest, TeardownCallbacksThatChangeTheTreeAreSafe) {
    eng.RegisterScene("next", [](Scene&) {});
    Load("busy", [&](Scene& s) {
        SceneObject& root = s.Create("root");
        for (int i = 0; i < 4; ++i) {
            Probe& p = s.Create("child" + std::to_string(i), &root).AddComponent<Probe>(&journal, "P");
            // The spawned object hangs under one that is being torn down, so its S must not
            // receive Create; the count at the end checks this.
            p.onDisable = [&](Probe& self) {
                eng.CreateObject("spawned", &self.object()).AddComponent<Probe>(&journal, "S");
            };
            // Here the dying object gains a new neighbour, is moved to the top level and is
            // destroyed a second time, all from its own teardown.
            p.onDestroy = [&](Probe& self) {
                eng.CreateObject("orphan").AddComponent<Probe>(&journal, "Orphan");
                self.object().SetParent(nullptr);
                eng.Destroy(self.object());
            };
        }
        SceneObject* rootPtr = &root;
        s.Create("other").AddComponent<Probe>(&journal, "Q").onDestroy = [this, rootPtr](Probe&) {
            eng.Instantiate(*rootPtr);
        };
    });
    // Destroying one child first runs the hooks while the scene lives on. The load below runs them
    // again for the others as the whole scene goes.
    eng.Destroy(*eng.Find("child1"));
    Frames(1);
    eng.LoadScene("next");
    Frames(2);
    EXPECT_EQ(eng.activeSceneName(), "next");
    EXPECT_EQ(eng.Find("root", true), nullptr);
    EXPECT_EQ(eng.FindObjectOfType<Probe>(true), nullptr);

    std::map<std::string, int> created, destroyed, enabled, disabled;
    for (const std::string& line : journal.Take()) {
        // A line such as "P:Create" splits into who "P" and what "Create". Probes share names, so
        // the tallies are per name, not per object.
        auto colon = line.find(':');
        std::string who = line.substr(0, colon), what = line.substr(colon + 1);
        if (what == "Create") ++created[who];
        if (what == "Destroy") ++destroyed[who];
        if (what == "Enable") ++enabled[who];
        if (what == "Disable") ++disabled[who];
    }
    // The maps are compared before they are indexed below. Indexing inserts absent names with a
    // zero, so reading created["S"] first would add an entry that destroyed lacks and make the
    // comparison fail.
    EXPECT_EQ(created, destroyed);
    EXPECT_EQ(enabled, disabled);
    // One per child: had the copies that Q's hook makes of the tree come to life, the count would
    // be higher.
    EXPECT_EQ(created["P"], 4);
    EXPECT_EQ(created["S"], 0) << "nothing starts on an object that is going away";
}

TEST_F(LifecycleTest, CopiedTemplateGetsItsOwnLifecycle) {
    Load("Copies", [&](Scene& s) {
        SceneObject& t = s.Create("template");
        t.SetActive(false);
        t.layer = 8;
        t.tag = "Piece";
        t.SetLocalPosition({1, 2, 3});
        t.SetLocalScale({2, 2, 2});
        t.AddComponent<Probe>(&journal, "T", true);
        s.Create("part", &t).AddComponent<Probe>(&journal, "Part");
        s.Create("part2", &t).AddComponent<engine::Camera>();  // not copyable
    });
    SceneObject& tmpl = *eng.Find("template", true);
    // The log is emptied so that the mention of part2 can only come from the copying that follows.
    engine::GetLog().Clear();
    SceneObject& copy = eng.Instantiate(tmpl);
    EXPECT_TRUE(journal.Take().empty()) << "a copy of a hidden template is hidden";
    EXPECT_TRUE(engine::GetLog().Contains("part2"));
    EXPECT_EQ(copy.name(), "template");
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.layer, 8);
    EXPECT_EQ(copy.tag, "Piece");
    EXPECT_EQ(copy.localPosition(), (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(copy.localScale(), (engine::Vec3{2, 2, 2}));
    ASSERT_EQ(copy.childCount(), 2u);
    EXPECT_EQ(copy.child(0).name(), "part");
    // The camera is left out and its object's name is logged, but the object itself is still
    // copied, so the child count stays at 2.
    EXPECT_EQ(copy.child(1).componentCount(), 0u);

    copy.SetActive(true);
    // Showing the copy creates its own components; the hidden template's probes add no lines of
    // their own.
    EXPECT_EQ(journal.Take(), (Lines{"T:Create", "T:Enable", "Part:Create", "Part:Enable"}));
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"T:Start", "Part:Start", "T:Update"}));
    EXPECT_FALSE(tmpl.activeSelf());
    EXPECT_EQ(tmpl.GetComponent<Probe>()->updates, 0);

    // A copy placed under the original itself copies the original as it was.
    SceneObject& inner = eng.Instantiate(copy, &copy);
    EXPECT_EQ(copy.childCount(), 3u);
    // The copy had two children when copying began, so the inner one has two and does not contain
    // itself. The outer then holds three: its two parts and the inner copy.
    EXPECT_EQ(inner.childCount(), 2u);
    // The local position is carried over unchanged and is not recalculated for the new parent.
    EXPECT_EQ(inner.localPosition(), (engine::Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace enginetest

namespace {

// Writes a key named after each application message it gets, and never saves.
class WritesOnMessage : public engine::Component {
  protected:
    void OnPause(bool paused) override { Write(paused ? "Pause(1)" : "Pause(0)"); }
    void OnFocus(bool focused) override { Write(focused ? "Focus(1)" : "Focus(0)"); }
    void OnQuit() override { Write("Quit"); }

  private:
    // The value stays in the store's memory unless the engine saves it, which is what the test
    // below looks for.
    void Write(const std::string& key) { engine().prefs().SetInt(key, 1); }
};

struct Message {
    // Must equal the key that WritesOnMessage writes for this message, since the test reads it
    // back by this name.
    const char* key;
    std::function<void(engine::Engine&)> send;
    // Whether delivering the message must by itself put the written key on disk.
    bool flushes;
};

}  // namespace

// A phone kills a game in the background without a quit: what components write on the way there must be on
// disk by the time the message has been delivered. Coming back writes nothing by itself.
TEST(StoreFlushTest, PauseFocusLossAndQuitFlushWhatComponentsWrote) {
    const Message messages[] = {
        {"Pause(1)", [](engine::Engine& e) { e.SendPause(true); }, true},
        {"Focus(0)", [](engine::Engine& e) { e.SendFocus(false); }, true},
        {"Quit", [](engine::Engine& e) { e.SendQuit(); }, true},
        {"Pause(0)", [](engine::Engine& e) { e.SendPause(false); }, false},
        {"Focus(1)", [](engine::Engine& e) { e.SendFocus(true); }, false},
    };
    for (const Message& message : messages) {
        SCOPED_TRACE(message.key);
        // A new folder per message keeps a key saved in one case from answering for another.
        testutil::TempDir dir("flush");
        engine::Engine eng(engine::PlayerPrefs::Open(dir.path()), std::make_unique<engine::FakeClock>());
        eng.CreateObject("writer").AddComponent<WritesOnMessage>();
        // The engine is still alive when the file is read back, so a saved key is owed to the
        // message and not to the engine's own destruction. For Pause(0) and Focus(1) the file
        // lacks the key and the read falls back to 0.
        message.send(eng);
        // A second store on the same file, as the next start after a kill would open it.
        EXPECT_EQ(engine::PlayerPrefs::Open(dir.path())->GetInt(message.key, 0), message.flushes ? 1 : 0);
    }
}
