// A small island built in code: a few sites of a few blocks, workers, boats and an optional economy.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "engine/Engine.h"
#include "workers/BoatScript.h"
#include "workers/HousePath.h"
#include "workers/Worker.h"
#include "workers/WorkerManager.h"

namespace workers_test {

// Builds a small working island from a layout description and steps it frame by frame, so a test
// states only the sites, workers and boats it needs. Load throws away the previous engine, makes a
// new one with a fake clock and runs Build through a registered scene; Build fills the fixture's
// lists with pointers into that scene. Tests then enrol workers through the manager and advance
// time with Step or RunUntil. The pointers last only until the next Load or TearDown, which
// destroy the engine.
inline constexpr float kFrame = 1.0f / 30.0f;
inline constexpr const char* kScene = "WorkersFixture";

struct SiteLayout {
    // Becomes HousePath's index and does not affect where the site stands. The tests rely on 3 and
    // above lying beyond the second approach path, and on 9 completing the world when nothing is
    // queued.
    int index = 0;
    bool isRoof = false;
    bool hasDoor = false;
    bool hasWindows = false;
    // Blocks in each of the four sections, not in the whole site: with the default 2, a site with
    // door and windows has 8 to paint, a roof only the 2 of its first section.
    int blocks = 2;
    bool upStair = false;
    bool endStair = false;
};

struct BoatLayout {
    float boatSpeed = 4.0f;
    float delay = 1.0f;
};

struct FixtureLayout {
    std::vector<SiteLayout> sites{};
    // The first workers ride the boats and the rest start on land, so 3 workers with 1 boat gives
    // one rider. Boats beyond the number of workers are not built.
    int workers = 1;
    /// Boats, each bringing worker i; with boats the workers start hidden on them.
    std::vector<BoatLayout> boats{};
    bool economy = false;
    /// The upgrade panel with its next-world panel (brings the economy it reads).
    bool upgradePanel = false;
};

/// The parts of one site the tests look at.
struct SiteParts {
    HousePath* site = nullptr;
    /// Blocks per section, in build order: lower wall, upper wall, door, windows.
    std::vector<std::vector<Block*>> sections;
    std::vector<engine::SceneObject*> buckets;
};

// Used for object names such as site0.door.block1. The order must match the records array in
// Build, which is indexed with the same k.
inline const char* const kSectionNames[] = {"lower", "upper", "door", "windows"};

class WorkerFixture : public ::testing::Test {
  protected:
    WorkerManager* manager = nullptr;
    std::vector<Worker*> workers;
    std::vector<BoatScript*> boats;
    std::vector<SiteParts> sites;
    std::vector<engine::SceneObject*> firstPath, secondPath;
    engine::SceneObject* point = nullptr;
    engine::SceneObject* particle = nullptr;
    std::vector<engine::SceneObject*> hidden;
    /// The upgrade panel's next-world panel, when the layout asks for the upgrade panel.
    engine::SceneObject* nextWorldPanel = nullptr;

    void TearDown() override {
        engine_.reset();
        // The money event is static and outlives the engine, so handlers left on it are dropped
        // here; they may capture locals of a test body that has already returned.
        EventManagerScript::OnMoneyUpdated.Clear();
    }

    /// Builds the fixture island in a fresh engine (the previous one, if any, goes first).
    void Load(const FixtureLayout& layout,
              std::unique_ptr<engine::PlayerPrefs> prefs = engine::PlayerPrefs::InMemory()) {
        // Destroyed before the new engine is made. Assigning straight to engine_ would construct
        // the new one while the old scene still exists.
        engine_.reset();
        manager = nullptr;
        workers.clear();
        boats.clear();
        sites.clear();
        firstPath.clear();
        secondPath.clear();
        hidden.clear();
        nextWorldPanel = nullptr;
        engine::GetLog().Clear();
        EventManagerScript::OnMoneyUpdated.Clear();
        engine_ = std::make_unique<engine::Engine>(std::move(prefs), std::make_unique<engine::FakeClock>());
        eng().materials["fixture.painted"] = {"fixture.painted", {0.8f, 0.5f, 0.2f, 1}};
        eng().RegisterScene(kScene, [this, layout](engine::Scene& s) { Build(s, layout); });
        eng().LoadScene(kScene);
    }

    engine::Engine& eng() { return *engine_; }

    Worker& worker(size_t i = 0) { return *workers.at(i); }
    Managers::GameManager* economy() { return Managers::GameManager::Instance.get(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng().Frame(kFrame);
    }
    /// Runs frames until `done` holds or `seconds` have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, float seconds = 600.0f) {
        // Rounded up so the limit is not cut short: 10 seconds give about 300 frames. The
        // condition is tested before each frame and once more after the last, so it also serves to
        // sample the scene frame by frame, and nothing runs if it already holds.
        const int frames = static_cast<int>(std::ceil(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            eng().Frame(kFrame);
        }
        return done();
    }
    // Looks at enrolled workers only, so one that found no site does not hold it up. An empty list
    // counts as not idle; otherwise a test that enrolled nobody would pass at once.
    bool AllIdle() {
        for (Worker* w : manager->workerList)
            if (w->workerState != WorkerState::None) return false;
        return !manager->workerList.empty();
    }
    // Compares the name, not the address, because a painted block carries its own copy of the
    // final material.
    static bool Painted(const Block* b) {
        return b->object().GetComponent<engine::MeshRenderer>()->material()->name == "fixture.painted";
    }

  private:
    std::unique_ptr<engine::Engine> engine_;

    engine::SceneObject& Marker(engine::Scene& s, const std::string& name, engine::Vec3 at,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = s.Create(name, parent);
        o.SetPosition(at);
        return o;
    }
    engine::SceneObject& HiddenProp(engine::Scene& s, const std::string& name, engine::Vec3 at) {
        engine::SceneObject& o = Marker(s, name, at);
        o.AddComponent<engine::MeshRenderer>();
        o.SetActive(false);
        return o;
    }
    // The unpainted look is shared by the blocks of one site. The object is switched off once it
    // is complete, so a block that is still off at the end belongs to a section nobody built.
    Block& MakeBlock(engine::Scene& s, const std::string& name, engine::Vec3 at,
                     engine::Material* unpainted) {
        engine::SceneObject& o = Marker(s, name, at);
        o.AddComponent<engine::MeshRenderer>().sharedMaterial = unpainted;
        Block& b = o.AddComponent<Block>();
        b.defaultMaterialAfterPaint = &eng().materials["fixture.painted"];
        o.SetActive(false);
        return b;
    }

    void Build(engine::Scene& s, const FixtureLayout& layout) {
        manager = &s.Create("WorkerManager").AddComponent<WorkerManager>();
        // Workers stand at z = -2; the approach runs up to x = 1, the second approach on to x = 3.
        for (int i = 0; i < 3; ++i)
            firstPath.push_back(
                &Marker(s, "first." + std::to_string(i), {i == 2 ? 1.0f : 0.0f, 0, i == 0 ? -1.0f : 0}));
        for (int i = 0; i < 2; ++i)
            secondPath.push_back(&Marker(s, "second." + std::to_string(i), {2.0f + i, 0, 0}));
        manager->pathFirstStone = firstPath;
        manager->pathToSecondStone = secondPath;

        for (const SiteLayout& ss : layout.sites) {
            const std::string id = "site" + std::to_string(ss.index);
            // Counted by sites already built: the first stands at 5, the second at 9, the third at
            // 13, whatever their index values are.
            const float x = 5.0f + 4.0f * static_cast<float>(sites.size());
            engine::Material& unpainted = eng().materials[id + ".unpainted"];
            unpainted.name = id + ".unpainted";
            unpainted.transparent = true;
            engine::SceneObject& root = Marker(s, id, {x, 0, 0});
            auto& h = root.AddComponent<HousePath>();
            h.index = ss.index;
            h.isRoof = ss.isRoof;
            h.hasDoor = ss.hasDoor;
            h.hasWindows = ss.hasWindows;
            h.rotationAngle = 90.0f;
            h.usedMaterial = {&unpainted};
            h.woodenStool = &HiddenProp(s, id + ".stool", {x, 0, 1});
            h.woodenStoolForDoor = &HiddenProp(s, id + ".doorStool", {x, 0, 1.2f});
            h.woodenStoolForWindow = &HiddenProp(s, id + ".windowStool", {x, 0, 1.4f});
            SiteParts parts;
            parts.site = &h;
            // Points at HousePath's own section records, in build order. Nothing here creates
            // them, so HousePath must already hold a GenericPath in each before the dereference
            // below. All four are filled whatever the flags say, which lets tests check that the
            // unbuilt ones stay hidden.
            std::shared_ptr<GenericPath>* records[] = {&h.lowerWall, &h.upperWall, &h.door, &h.windows};
            for (int k = 0; k < 4; ++k) {
                GenericPath& sec = **records[k];
                const std::string sid = id + "." + kSectionNames[k];
                const float sx = x + 0.5f * static_cast<float>(k);
                // Along z the worker comes in at -1 and -0.8, works at -0.5 and leaves at -1.5.
                // The closest pair is 0.2 apart, twice the distance at which a waypoint counts as
                // reached, so no position reaches both.
                sec.entryPath = {&Marker(s, sid + ".in0", {sx, 0, -1}),
                                 &Marker(s, sid + ".in1", {sx, 0, -0.8f})};
                sec.exitPath = {&Marker(s, sid + ".out", {sx, 0, -1.5f})};
                sec.paintStartColor = {0.1f * static_cast<float>(k), 0.2f, 0.3f, 1};
                sec.paintColor.keys = {{0, sec.paintStartColor}, {1, {1, 1, 1, 1}}};
                sec.paintBucket = &HiddenProp(s, sid + ".bucket", {sx, 0, -0.2f});
                parts.buckets.push_back(sec.paintBucket);
                std::vector<Block*> blocks;
                for (int b = 0; b < ss.blocks; ++b) {
                    const float bx = sx + 0.3f * static_cast<float>(b);
                    // Targets and blocks pair up by position in their lists, one target per block
                    // at the same x. A section with fewer blocks than targets is one of the faults
                    // WorkerTest provokes.
                    sec.targetPath.push_back(&Marker(s, sid + ".target" + std::to_string(b), {bx, 0, -0.5f}));
                    blocks.push_back(&MakeBlock(s, sid + ".block" + std::to_string(b),
                                                {bx, 0.5f + static_cast<float>(k), 0}, &unpainted));
                }
                sec.targetObject = blocks;
                // A separate copy of the build order. The site's lowerWall record shows later
                // sections as building goes on, so tests compare against this list instead.
                parts.sections.push_back(blocks);
            }
            if (ss.upStair) {
                h.upStair = &MakeBlock(s, id + ".upStair", {x - 1, 0, 0}, &unpainted);
                // Has to be the stair's first child, since a test finds it with child(0) and
                // expects it hidden once the stair has its final look.
                Marker(s, id + ".upStair.scaffold", {x - 1, 1, 0}, &h.upStair->object());
            }
            if (ss.endStair) {
                h.endStair = &MakeBlock(s, id + ".endStair", {x + 2, 0, 0}, &unpainted);
                Marker(s, id + ".endStair.barrier", {x + 2, 1, 0}, &h.endStair->object());
            }
            manager->housePath.push_back(&h);
            sites.push_back(parts);
        }

        for (int i = 0; i < layout.workers; ++i) {
            engine::SceneObject* parent = nullptr;
            if (i < static_cast<int>(layout.boats.size())) {
                engine::SceneObject& boatObj = s.Create("Boat" + std::to_string(i));
                auto& boat = boatObj.AddComponent<BoatScript>();
                boat.startPoint = &Marker(s, "boat" + std::to_string(i) + ".start", {-10, 0, -10.0f - i});
                boat.stopPoint = &Marker(s, "boat" + std::to_string(i) + ".stop", {-2, 0, -2.0f - i});
                boat.endPoint = &Marker(s, "boat" + std::to_string(i) + ".end", {10, 0, -10.0f - i});
                boat.boatSpeed = layout.boats[static_cast<size_t>(i)].boatSpeed;
                boat.delay = layout.boats[static_cast<size_t>(i)].delay;
                // Hides the worker as well, who is created below as a child of the boat.
                boatObj.SetActive(false);
                boats.push_back(&boat);
                manager->boatList.push_back(&boat);
                parent = &boatObj;
            }
            engine::SceneObject& wo = s.Create("Worker" + std::to_string(i), parent);
            if (parent)
                wo.SetLocalPosition({0, 0.5f, 0});  // riding on deck
            else
                wo.SetPosition({0, 0, -2});
            wo.AddComponent<engine::Animator>();
            auto& w = wo.AddComponent<Worker>();
            auto& mask = wo.AddComponent<engine::MaskPlane>();
            w.maskPlane = &mask;
            w.startPoint = &s.Create("PaintTool", &wo);
            w.startPoint->SetActive(false);
            // The paint tool is both the worker's start point and the plane of its mask, so moving
            // the one moves the other.
            mask.plane = w.startPoint;
            w.paintEffect = &s.Create("PaintEffect", &wo).AddComponent<engine::ParticleSystem>();
            w.paintDrop = &s.Create("PaintDrop", &wo);
            w.paintDrop->SetActive(false);
            w.earningEffect = &s.Create("EarningEffect", &wo);
            w.earningEffect->AddComponent<engine::ParticleSystem>();
            w.earningEffect->SetActive(false);
            for (int p = 0; p < 2; ++p)
                w.particleSystems.push_back(
                    &s.Create("Spray" + std::to_string(p), &wo).AddComponent<engine::ParticleSystem>());
            if (parent) boats.back()->worker = &w;
            workers.push_back(&w);
        }

        point = &Marker(s, "Point", {0, -3, 0});
        particle = &s.Create("Celebration");
        particle->AddComponent<engine::ParticleSystem>();
        particle->SetActive(false);
        hidden = {&Marker(s, "Scaffold.A", {0, 0, 0}), &Marker(s, "Scaffold.B", {0, 0, 0})};
        manager->point = point;
        manager->particle = particle;
        manager->objectsToHide = hidden;

        engine::SceneObject& cam = Marker(s, "Main Camera", {0, 10, -20});
        cam.tag = "MainCamera";
        cam.AddComponent<engine::Camera>();

        if (layout.economy || layout.upgradePanel) {
            s.Create("DataManager").AddComponent<DataManager>();
            s.Create("GameManager").AddComponent<Managers::GameManager>();
            s.Create("EventManager").AddComponent<EventManagerScript>();
        }
        if (layout.upgradePanel) {
            // After the economy, which the panel reads when it is created.
            auto& gui = s.Create("GamePlayGui").AddComponent<GamePlayGui>();
            nextWorldPanel = &s.Create("NextWorldPanel");
            // Off from the start, so a test can take its first active frame as the moment the next
            // world is offered.
            nextWorldPanel->SetActive(false);
            gui.nextWorldPanel = nextWorldPanel;
        }
    }
};

}  // namespace workers_test
