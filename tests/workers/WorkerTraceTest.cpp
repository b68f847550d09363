// A worker's whole walk through a small island, recorded as what the player would see and compared with
// the expected trace in WorkerWalk.trace: which props and effects show, their scale and colour, the tool's
// slide, the worker's heading and animation, and the completion rise.
//
// Each line is written when what it describes changes: "<seconds> <thing> <how it looks>". After a change
// to the worker's visible behaviour that is meant, rewrite the file with BRANNOCK_WRITE_TRACES=1 and read
// the difference before committing it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "WorkerFixture.h"

namespace workers_test {
namespace {

const char* const kTraceFile = BRANNOCK_SOURCE_DIR "/tests/workers/WorkerWalk.trace";

std::string Num(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s = buf;
    // -0.0 and 0.0 look the same on screen.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

std::string Rgba(const engine::Color& c) {
    return "(" + Num(c.r, 2) + "," + Num(c.g, 2) + "," + Num(c.b, 2) + "," + Num(c.a, 2) + ")";
}

std::string Shown(const engine::SceneObject& o) {
    return o.activeSelf() ? "shown" : "hidden";
}

std::string Scale(const engine::SceneObject& o) {
    const engine::Vec3 s = o.localScale();
    return "scale=" + Num(s.x, 1) + "," + Num(s.y, 1) + "," + Num(s.z, 1);
}

std::string Look(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::MeshRenderer>();
    return std::string("look=") + (r && r->material() ? r->material()->name : "none");
}

const char* StateName(WorkerState s) {
    switch (s) {
        case WorkerState::Come:
            return "Come";
        case WorkerState::EntryPoint:
            return "EntryPoint";
        case WorkerState::GotoTarget:
            return "GotoTarget";
        case WorkerState::Work:
            return "Work";
        case WorkerState::Back:
            return "Back";
        case WorkerState::None:
            return "None";
    }
    return "?";
}

std::vector<std::string> ReadLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class WorkerTraceTest : public WorkerFixture {
  protected:
    struct Channel {
        std::string name;
        std::function<std::string()> describe;
        std::string last;
    };

    void Watch(std::string name, std::function<std::string()> describe) {
        channels.push_back({std::move(name), std::move(describe), {}});
    }

    /// Writes a line for every channel whose description changed since the last sample.
    void Sample(long frame) {
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%7.2f", static_cast<double>(frame) / 30.0);
        for (Channel& c : channels) {
            std::string now = c.describe();
            if (now == c.last) continue;
            trace += std::string(stamp) + " " + c.name + " " + now + "\n";
            c.last = std::move(now);
        }
    }

    void WatchWorker(Worker& w) {
        Watch("worker",
              [&w] { return std::string(StateName(w.workerState)) + " anim=" + w.animator()->state; });
        Watch("heading", [&w] {
            const long deg = std::lround(w.object().eulerAngles().y);
            return std::to_string(((deg % 360) + 360) % 360);
        });
        Watch("tool", [&w] {
            const engine::SceneObject& t = *w.startPoint;
            return Shown(t) + " on=" + (t.parent() ? t.parent()->name() : "none") +
                   " y=" + Num(t.localPosition().y, 1);
        });
        Watch("paintEffect", [&w] {
            const engine::ParticleSystem& p = *w.paintEffect;
            std::string colours;
            for (const auto& key : p.colorOverLifetime.keys) colours += Rgba(key.color);
            return Shown(p.object()) + (p.playing ? " playing" : " stopped") + " colours=" + colours;
        });
        for (size_t i = 0; i < w.particleSystems.size(); ++i) {
            engine::ParticleSystem& p = *w.particleSystems[i];
            Watch("spray" + std::to_string(i), [&p] { return "start=" + Rgba(p.startColor); });
        }
        Watch("drop", [&w] { return Shown(*w.paintDrop); });
        Watch("earning", [&w] {
            return Shown(*w.earningEffect) + " bursts=" +
                   std::to_string(w.earningEffect->GetComponent<engine::ParticleSystem>()->plays);
        });
    }

    void WatchSite(const SiteParts& parts) {
        HousePath& h = *parts.site;
        for (engine::SceneObject* prop : {h.woodenStool, h.woodenStoolForDoor, h.woodenStoolForWindow})
            Watch(prop->name(), [prop] { return Shown(*prop) + " " + Scale(*prop); });
        for (engine::SceneObject* bucket : parts.buckets)
            Watch(bucket->name(), [bucket] { return Shown(*bucket) + " " + Scale(*bucket); });
        for (const auto& section : parts.sections)
            for (Block* b : section) {
                engine::SceneObject* o = &b->object();
                Watch(o->name(), [o] { return Shown(*o) + " " + Look(*o); });
            }
        for (Block* stair : {h.upStair, h.endStair}) {
            if (!stair) continue;
            engine::SceneObject* o = &stair->object();
            Watch(o->name(), [o] {
                return Shown(*o) + " " + Look(*o) + " " + o->child(0).name() + "=" + Shown(o->child(0));
            });
        }
    }

    void WatchCompletion() {
        Watch("Point", [this] { return "y=" + Num(point->localPosition().y, 0); });
        Watch("Celebration", [this] { return Shown(*particle); });
        for (engine::SceneObject* o : hidden) Watch(o->name(), [o] { return Shown(*o); });
    }

    std::vector<Channel> channels;
    std::string trace;
};

TEST_F(WorkerTraceTest, AWalkThroughAHouseAndTheLastRoofLooksAsExpected) {
    // A house with every section and an up stair, then the last site, a roof beyond the second approach
    // path with both stairs: one worker builds both and completes the world.
    Load({.sites = {{.index = 0, .hasDoor = true, .hasWindows = true, .blocks = 2, .upStair = true},
                    {.index = 9, .isRoof = true, .blocks = 1, .upStair = true, .endStair = true}}});
    Worker& w = worker();
    WatchWorker(w);
    for (const SiteParts& parts : sites) WatchSite(parts);
    WatchCompletion();

    manager->AddToList(w);
    long frame = 0;
    Sample(frame);
    // The rise takes 5 s and the offer follows 2 s later; a little more shows that nothing moves after it.
    const long afterIdle = 30 * 8;
    long idleFrames = 0;
    for (; frame < 30 * 300 && idleFrames < afterIdle; ++frame) {
        eng().Frame(kFrame);
        Sample(frame + 1);
        if (w.workerState == WorkerState::None) ++idleFrames;
    }
    ASSERT_TRUE(manager->worldCompleted());

    if (std::getenv("BRANNOCK_WRITE_TRACES")) {
        std::ofstream(kTraceFile) << trace;
        GTEST_SKIP() << "wrote " << kTraceFile;
    }
    std::ifstream in(kTraceFile);
    ASSERT_TRUE(in) << "cannot read " << kTraceFile;
    std::stringstream expectedText;
    expectedText << in.rdbuf();
    const std::vector<std::string> expected = ReadLines(expectedText.str());
    const std::vector<std::string> actual = ReadLines(trace);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(end of trace)";
        const std::string got = i < actual.size() ? actual[i] : "(end of trace)";
        if (want != got) {
            ADD_FAILURE() << "the trace differs first at line " << i + 1 << " of " << kTraceFile
                          << "\n  expected: " << want << "\n  actual:   " << got;
            break;
        }
    }
}

}  // namespace
}  // namespace workers_test
