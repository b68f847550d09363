// Background scene loads that take time: the load-time seam, and a builder's fault reaching the frame's
// caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Scene;

using BackgroundLoadTest = EngineTest;

// Asks for a background load of "Game" at its first frame, as a loading screen does, and hands the load
// out (the loader may go with its scene).
class Loader : public engine::Component {
  public:
    std::shared_ptr<engine::AsyncLoad>* op = nullptr;
    bool allow = true;

  protected:
    void OnStart() override {
        auto load = engine().LoadSceneAsync("Game");
        load->allowActivation = allow;
        if (op) *op = load;
    }
};

TEST_F(BackgroundLoadTest, ASceneWithALoadTimeComesInOnceReadyAndAllowed) {
    const struct {
        const char* name;
        double loadTime;
        double allowAt;     // game time from the request; < 0: allowed from the start
        double activeFrom;  // game time from the request
    } cases[] = {
        {"no load time: at the end of the frame of the request", 0, -1, 0},
        {"ready after 2 s, allowed at once", 2, -1, 2},
        {"ready after 2 s, allowed at 5 s", 2, 5, 5},
        {"ready after 6 s, allowed at 5 s", 6, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e{nullptr, std::make_unique<engine::FakeClock>()};
        e.SetLoadTime("Game", c.loadTime);
        std::shared_ptr<engine::AsyncLoad> op;
        int built = 0;
        e.RegisterScene("Boot", [&](Scene& s) {
            auto& loader = s.Create("loader").AddComponent<Loader>();
            loader.op = &op;
            loader.allow = c.allowAt < 0;
        });
        e.RegisterScene("Game", [&](Scene& s) {
            ++built;
            s.Create("game");
        });
        e.LoadScene("Boot");
        const float dt = 0.125f;  // exact in binary, so the moments below fall on frames
        e.Frame(dt);
        ASSERT_TRUE(op);
        const double requested = e.time.time;
        EXPECT_EQ(built, 1) << "built at the end of the frame it was asked in";
        double activeAt = -1;
        float lastProgress = 0;
        while (e.time.time - requested < 10) {
            // Allowed before the frame that reaches the moment, as a routine allows it within that frame.
            if (c.allowAt >= 0 && e.time.time + dt - requested + 1e-9 >= c.allowAt)
                op->allowActivation = true;
            if (activeAt < 0 && e.activeSceneName() == "Game") activeAt = e.time.time - requested;
            if (activeAt < 0) {
                EXPECT_FALSE(op->isDone);
                EXPECT_GE(op->progress, lastProgress);
                EXPECT_LE(op->progress, 0.9f);
                lastProgress = op->progress;
            }
            e.Frame(dt);
        }
        EXPECT_DOUBLE_EQ(activeAt, c.activeFrom);
        EXPECT_TRUE(op->isDone);
        EXPECT_FLOAT_EQ(op->progress, 1.0f);
        EXPECT_EQ(built, 1);
    }
}

TEST_F(BackgroundLoadTest, ABuilderFaultOfABackgroundLoadReachesWhoeverRunsTheFrame) {
    Load("Boot", [&](Scene& s) { s.Create("loader").AddComponent<Loader>(); });
    eng.RegisterScene("Game", [](Scene&) { throw std::runtime_error("game.json: bad content"); });
    // Content the game cannot run with stops the start; it is no component's failure to log and pass over.
    EXPECT_THROW(eng.Frame(kFrame), std::runtime_error);
    EXPECT_THROW(eng.LoadSceneAsync("Nowhere"), std::runtime_error);
}

}  // namespace
}  // namespace enginetest
