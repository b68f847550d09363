// An exception that escapes the game's code ends that one call: one error line names the component and the
// callback, and everything else in the frame runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Scene;

// A probe that throws from one chosen place, after writing its journal line.
class Thrower : public Probe {
  public:
    // The name "T" marks this probe's journal lines, and the final true makes it step each frame,
    // without which OnUpdate would not be reached.
    Thrower(Journal* journal, std::string where) : Probe(journal, "T", true), where_(std::move(where)) {}

  protected:
    void OnCreate() override {
        // The base hook goes first so that the journal shows the callback arrived even when the
        // next line throws.
        Probe::OnCreate();
        Throw("OnCreate");
    }
    void OnEnable() override {
        Probe::OnEnable();
        Throw("OnEnable");
    }
    void OnStart() override {
        Probe::OnStart();
        // Work is set up here just for the place under test, so an ordinary case schedules nothing
        // extra and its error count stays exact.
        auto& s = engine().scheduler;
        if (where_ == "a delayed call") s.Invoke(this, 0.1f, [this] { Throw("a delayed call"); });
        // This line is reached only when where_ is the repeating call, so passing where_ itself
        // makes each firing throw.
        if (where_ == "a repeating call") s.InvokeRepeating(this, 0.1f, 0.1f, [this] { Throw(where_); });
        if (where_ == "a routine") s.Start(this, Routine());
        if (where_ == "OnComplete")
            engine().tweens.Value(&object(), 0.0f, 1.0f, 0.1f, [](float) {}).OnComplete([this] {
                Throw("OnComplete");
            });
        Throw("OnStart");
    }
    void OnUpdate(float dt) override {
        Probe::OnUpdate(dt);
        Throw("OnUpdate");
    }
    void OnDisable() override {
        Probe::OnDisable();
        Throw("OnDisable");
    }
    void OnDestroy() override {
        Probe::OnDestroy();
        Throw("OnDestroy");
    }
    void OnPause(bool paused) override {
        Probe::OnPause(paused);
        Throw("OnPause");
    }
    void OnFocus(bool focused) override {
        Probe::OnFocus(focused);
        Throw("OnFocus");
    }
    void OnQuit() override {
        Probe::OnQuit();
        Throw("OnQuit");
    }
    void OnLowMemory() override { Throw("OnLowMemory"); }

  private:
    engine::Routine Routine() {
        // The wait puts the throw into a later resume by the scheduler, long after OnStart has
        // returned, so no caller in this class could catch it.
        co_await engine::WaitSeconds{0.1f};
        Throw("a routine");
        // Reached only if the routine were resumed past the throw. It records a failure without
        // stopping the test.
        ADD_FAILURE() << "the routine went on after its error";
    }
    void Throw(const std::string& at) {
        // The line break in the message is deliberate: the log must still hold one line, so the
        // test expects a space in its place.
        if (at == where_) throw std::runtime_error("boom\nsecond line");
    }
    std::string where_;
};

class ContainedErrorsTest : public EngineTest {
  protected:
    // The log is reached through a free function and not through an engine, so errors left by an
    // earlier test would otherwise be counted here.
    void SetUp() override { engine::GetLog().Clear(); }
};

TEST_F(ContainedErrorsTest, AThrowingCallbackEndsOnlyItselfWithOneLineNamingIt) {
    // The counts follow from the run below: OnUpdate throws in each of the 20 frames, while the
    // one-time callbacks and single messages throw once. A tween belongs to its object, so the
    // OnComplete line names 't' and no component type.
    const struct {
        const char* where;
        const char* line;  // what the error line says after "Unhandled exception in "
        size_t lines;      // errors over the run
    } cases[] = {
        {"OnCreate", "OnCreate of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnEnable", "OnEnable of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnStart", "OnStart of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnUpdate", "OnUpdate of enginetest::(anonymous namespace)::Thrower on 't'", 20},
        {"OnPause", "OnPause of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnFocus", "OnFocus of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnLowMemory", "OnLowMemory of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnDisable", "OnDisable of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnDestroy", "OnDestroy of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnQuit", "OnQuit of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"a delayed call", "a delayed call of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        // A repeating call keeps its rhythm; a routine ends for good.
        {"a repeating call", "a repeating call of enginetest::(anonymous namespace)::Thrower on 't'", 6},
        {"a routine", "a routine of enginetest::(anonymous namespace)::Thrower on 't'", 1},
        {"OnComplete", "OnComplete of a tween of 't'", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        engine::GetLog().Clear();
        journal.Take();
        {
            // Each case gets its own engine in an inner block. It is gone before the journal and
            // the log are read, so whatever teardown reports is included.
            engine::Engine e{nullptr, std::make_unique<engine::FakeClock>()};
            int laterCalls = 0;
            // The thrower sits between two plain probes, so a throw that cut a pass short would
            // show as missing lines for "A", which comes after it.
            e.RegisterScene("S", [&](Scene& s) {
                s.Create("before").AddComponent<Probe>(&journal, "B", true);
                s.Create("t").AddComponent<Thrower>(&journal, c.where);
                s.Create("after").AddComponent<Probe>(&journal, "A", true);
            });
            e.LoadScene("S");
            // Work queued behind the thrower in the same frame still runs.
            e.scheduler.InvokeRepeating(nullptr, 0.1f, 0.1f, [&laterCalls] { ++laterCalls; });
            // 20 frames of a third of 0.1 s cover about 0.67 s, enough for six firings of a 0.1 s
            // timer and for the delayed call, the routine and the tween to come due.
            for (int i = 0; i < 20; ++i) e.Frame(0.1f / 3);
            e.SendPause(true);
            e.SendFocus(false);
            e.SendLowMemory();
            // Quit goes last because it tears the scene down; messages sent after it would find no
            // components.
            e.SendQuit();
            EXPECT_GE(laterCalls, 6);
        }
        const Lines lines = journal.Take();
        // The thrower's own lifecycle went on past the throw, and so did its neighbours'.
        for (const char* line : {"T:Create", "T:Enable", "T:Start", "T:Quit", "T:Disable", "T:Destroy",
                                 "B:Pause(1)", "A:Pause(1)", "A:Focus(0)", "A:Quit", "A:Destroy"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        // One update per frame for each neighbour: a throw in the thrower's step must cost them
        // none of the 20.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "A:Update"), 20);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "B:Update"), 20);

        // For the OnStart case this gives "Unhandled exception in OnStart of
        // enginetest::(anonymous namespace)::Thrower on 't': boom second line".
        const std::string expected = std::string("Unhandled exception in ") + c.line + ": boom second line";
        size_t errors = 0;
        for (const engine::LogLine& l : engine::GetLog().Lines()) {
            // Lines of other levels are passed over, so ordinary logging does not disturb the
            // count.
            if (l.level != engine::LogLevel::Error) continue;
            ++errors;
            EXPECT_EQ(l.text, expected);
        }
        // A lower bound is used for the repeating call because the number of firings depends on
        // how the float frame times add up.
        if (std::string(c.where) == "a repeating call")
            EXPECT_GE(errors, c.lines);
        else
            EXPECT_EQ(errors, c.lines);
    }
}

}  // namespace
}  // namespace enginetest
