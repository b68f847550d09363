/*
 * Checks the island loader from two sides: the three shipped island files must parse and keep the
 * layout rules the game relies on, and a small island built in memory is damaged one way at a time
 * to pin down the loader's messages. The helpers from Point to MinimalIsland build that fixture as
 * JSON, a mutation edits it, and ParseFixture turns it into text and hands it to ParseIsland,
 * which answers with an IslandData or throws a ContentError. The last test leaves the parser aside
 * and drives content::Read, whose override folder is state shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scenes/Content.h"
#include "scenes/IslandData.h"
#include "tests/common/TempDir.h"

namespace {

using nlohmann::json;
using scenes::ContentError;
using scenes::IslandData;
using scenes::ParseIsland;

// A path that cannot be opened is not reported here: the stream yields nothing and the result is
// an empty string. ParseIsland then refuses that text as invalid JSON, so a missing shipped file
// shows up as a parse error under the file's name.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- The shipped islands, one per world in turn -----------------------------------------------------

const char* const kShippedIslands[] = {"island.json", "island_2.json", "island_3.json"};

// Each file parsed once; a content error fails every test that reads it, with the loader's message.
class AuthoredIsland : public ::testing::TestWithParam<const char*> {
  protected:
    // The map lives for the whole test process and is shared by the tests of this fixture.
    // References handed out stay valid when another island is added later, because std::map does
    // not move its nodes. ParseIsland runs before emplace stores anything, so a file that throws
    // is not cached and the next test that asks for it parses it again and fails in turn.
    static const IslandData& Load(const std::string& file) {
        static std::map<std::string, IslandData> parsed;
        auto it = parsed.find(file);
        if (it == parsed.end())
            it =
                parsed
                    .emplace(file, ParseIsland(ReadText(BRANNOCK_SOURCE_DIR "/scenes/content/" + file), file))
                    .first;
        return it->second;
    }
    // A ContentError thrown in here is caught by GoogleTest, which reports its message and skips
    // the test body, so the bodies may use island_ without a null check. The pointer refers to the
    // entry in Load's map and owns nothing.
    void SetUp() override { island_ = &Load(GetParam()); }
    const IslandData* island_ = nullptr;
};

// GoogleTest accepts just letters, digits and underscores in a parameter name, so the suffix is
// cut at the first dot: "island_2.json" becomes "island_2".
INSTANTIATE_TEST_SUITE_P(Shipped, AuthoredIsland, ::testing::ValuesIn(kShippedIslands), [](const auto& info) {
    std::string name = info.param;
    return name.substr(0, name.find('.'));
});

// Lists the sections that count as built, in the order lower wall, upper wall, door, windows. A
// roof has its lower wall alone, and windows count when the site has a door as well: hasWindows
// without hasDoor gives two sections. The optionals are dereferenced unchecked, so a house must
// carry an upper wall, and each flagged section must be present. The pointers lead into the site,
// which has to outlive the returned vector.
std::vector<const scenes::SectionData*> BuiltSections(const scenes::SiteData& site) {
    std::vector<const scenes::SectionData*> sections{&site.lowerWall};
    if (site.isRoof) return sections;
    sections.push_back(&*site.upperWall);
    if (site.hasDoor) sections.push_back(&*site.door);
    if (site.hasDoor && site.hasWindows) sections.push_back(&*site.windows);
    return sections;
}

TEST_P(AuthoredIsland, HasTheSitesBoatsAndVarietyTheGameExpects) {
    // This has to be an ASSERT, since the test reads sites[9] further down and must stop here if
    // there are fewer sites.
    ASSERT_EQ(island_->sites.size(), 10u);
    EXPECT_EQ(island_->boats.size(), 8u);  // one per worker the count upgrade can bring
    int roofs = 0;
    bool doorWithoutWindows = false;
    bool doorAndWindows = false;
    // The counters gather over all sites, so the island as a whole needs at least two roofs, one
    // house with a door but no windows and one with both. Which site has which form is left open.
    // A house with windows but no door satisfies neither flag.
    for (const auto& site : island_->sites) {
        roofs += site.isRoof ? 1 : 0;
        doorWithoutWindows |= !site.isRoof && site.hasDoor && !site.hasWindows;
        doorAndWindows |= !site.isRoof && site.hasDoor && site.hasWindows;
    }
    EXPECT_GE(roofs, 2);
    EXPECT_TRUE(doorWithoutWindows);
    EXPECT_TRUE(doorAndWindows);
    EXPECT_TRUE(island_->sites[9].endStair.has_value());
    EXPECT_FALSE(island_->objectsToHide.empty());
}

// Sites 0 to 2 are reached by the first path alone; the rest lie beyond the second one.
TEST_P(AuthoredIsland, SitesSitOnTheirSideOfTheSecondPath) {
    // Height is left out on purpose of the measure: the two paths end at different levels, and a
    // difference in y must not decide which end a site belongs to.
    auto flatDistance = [](const scenes::Vec3f& a, const scenes::Vec3f& b) {
        return std::hypot(a.x - b.x, a.z - b.z);
    };
    // Calling back() needs a path with at least one point. The loader refuses an empty
    // pathFirstStone or pathToSecondStone, so a parsed island meets that.
    const auto& firstEnd = island_->pathFirstStone.back();
    const auto& secondEnd = island_->pathToSecondStone.back();
    for (const auto& site : island_->sites) {
        // The comparison is strict, so a site exactly halfway counts as beyond the second path.
        // The check works in both directions: site 2 fails when it is nearer the second end, and
        // site 3 fails when it is nearer the first.
        bool nearFirst = flatDistance(site.position, firstEnd) < flatDistance(site.position, secondEnd);
        EXPECT_EQ(nearFirst, site.index <= 2) << "site " << site.index;
    }
}

// The worker paints block i from target point i facing rotationAngle: the block must lie ahead of it
// (a roof's far slope at most a house depth away), not off to one side, and the worker stands on the
// site's ground.
TEST_P(AuthoredIsland, EveryTargetPointFacesItsBlock) {
    for (const auto& site : island_->sites) {
        // Turns degrees into radians for the sine and cosine. Angle 0 faces along +z and angle 90
        // along +x, which is why the x part of the facing is the sine and the z part the cosine.
        const float yaw = site.rotationAngle * 3.14159265f / 180.0f;
        const float fx = std::sin(yaw), fz = std::cos(yaw);
        for (const auto* section : BuiltSections(site)) {
            // Targets and blocks are paired by position, so the index taken from targetPath also
            // reads targetObject. That stays in range because the loader refuses a built section
            // with fewer blocks than target points.
            for (size_t i = 0; i < section->targetPath.size(); ++i) {
                const auto& t = section->targetPath[i];
                const auto& b = section->targetObject[i].position;
                // The offset from target to block is split along the facing (ahead) and across it
                // (aside). With angle 90 the facing is (1, 0); a block 3 m further in x and 0.4 m
                // in z gives ahead 3 and aside -0.4, which passes. Were the same block at x -3,
                // ahead would be -3 and the worker would have its back to it.
                const float ahead = (b.x - t.x) * fx + (b.z - t.z) * fz;
                const float aside = (b.x - t.x) * fz - (b.z - t.z) * fx;
                SCOPED_TRACE("site " + std::to_string(site.index) + " block " + section->targetObject[i].id);
                EXPECT_GT(ahead, 0.5f);
                EXPECT_LT(ahead, 10.0f);
                EXPECT_LT(std::abs(aside), 0.6f);
                // Ties the worker's feet to the site's own height, not to the block's, so a site
                // that is raised or lowered has to take its target points along.
                EXPECT_FLOAT_EQ(t.y, site.position.y);
            }
        }
    }
}

// Every house stands whole from the start, its walls and roof in the shell's unbuilt look, and each shell
// block takes a finish of its own that differs from that look.
TEST_P(AuthoredIsland, EveryHouseHasAShellThatChangesLook) {
    for (const auto& site : island_->sites) {
        if (site.isRoof) continue;
        SCOPED_TRACE("site " + std::to_string(site.index));
        // Must stop the test when the shell is absent, because the lines below dereference the
        // optional.
        ASSERT_TRUE(site.shell.has_value());
        EXPECT_FALSE(site.shell->blocks.empty());
        for (const auto& b : site.shell->blocks) EXPECT_NE(b.material, site.shell->look) << b.id;
    }
}

// Later worlds pace like the first (the same sites and blocks in the same build order, so a kept progress
// fits any of them) but look other: every house below the summit stands somewhere else, and the ground has
// another colour.
TEST(ShippedIslands, LaterWorldsKeepTheBlocksAndMoveEveryHouse) {
    // AuthoredIsland::Load is a protected member of the fixture, out of reach of a plain TEST, so
    // this one parses the files for itself. The result is returned by value, and the references
    // taken below stay good because first and later are locals that live through the loops.
    auto load = [](const std::string& file) {
        return ParseIsland(ReadText(BRANNOCK_SOURCE_DIR "/scenes/content/" + file), file);
    };
    const IslandData first = load("island.json");
    for (const std::string file : {"island_2.json", "island_3.json"}) {
        SCOPED_TRACE(file);
        const IslandData later = load(file);
        // The size checks from here inward are ASSERTs because the loops run over the first
        // island's counts and use the same indexes on the later one. A shorter list there would
        // otherwise be read past its end.
        ASSERT_EQ(later.sites.size(), first.sites.size());
        for (size_t i = 0; i < first.sites.size(); ++i) {
            const auto &a = first.sites[i], &b = later.sites[i];
            SCOPED_TRACE("site " + std::to_string(i));
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.isRoof, a.isRoof);
            // Comparing the built sections position by position makes order count as well as
            // content: two blocks that trade places keep the same set of ids but still fail.
            // Sections that are never built do not take part.
            const auto sa = BuiltSections(a), sb = BuiltSections(b);
            ASSERT_EQ(sb.size(), sa.size());
            for (size_t k = 0; k < sa.size(); ++k) {
                ASSERT_EQ(sb[k]->targetObject.size(), sa[k]->targetObject.size());
                for (size_t n = 0; n < sa[k]->targetObject.size(); ++n)
                    EXPECT_EQ(sb[k]->targetObject[n].id, sa[k]->targetObject[n].id);
            }
            // The lodge keeps the summit, where the end stair climbs.
            if (a.index != 9) {
                // The distance is measured on the ground plane, so raising a house does not count
                // as moving it. A shift of 2 in x and 2 in z is about 2.83 and fails, while 3 and
                // 1 is about 3.16 and passes. Each later island is compared with the first one,
                // not with the other later one.
                EXPECT_GT(std::hypot(b.position.x - a.position.x, b.position.z - a.position.z), 3.0f);
            }
        }
        // The lookup by at() throws when an island defines no material called "grass", which fails
        // the test, so the name is part of what a shipped file must contain.
        const auto& grass = later.materials.at("grass").color;
        const auto& grass1 = first.materials.at("grass").color;
        // Adds up the change in the three colour channels and ignores alpha. Small changes count
        // together: 0.05, 0.03 and 0.04 make 0.12 and pass, though none of them would be enough
        // alone.
        EXPECT_GT(std::abs(grass.r - grass1.r) + std::abs(grass.g - grass1.g) + std::abs(grass.b - grass1.b),
                  0.1f);
    }
}

// --- A minimal valid island and what breaks it ----------------------------------------------------

json Point(float x, float y, float z) {
    // The floats are widened to double inside the JSON value, so a number such as 0.1f is written
    // out with its float rounding. Whole numbers, halves and quarters come through exactly.
    return json::array({x, y, z});
}

// Blocks made here differ in nothing but their id, which must be unique across the whole island.
// The material has to be one that MinimalIsland defines and that is not marked unpainted. No
// revealMaterial is given, so the loader falls back to the first entry of the site's usedMaterial.
json Block(const std::string& id) {
    return {{"id", id},
            {"shape", "cube"},
            {"position", Point(0, 1, 0)},
            {"size", Point(1, 0.25f, 0.2f)},
            {"material", "wood"}};
}

// Builds a section whose target points and blocks match one to one: Section("s4.lw", 3) gives
// targets at x 0, 1 and 2 and blocks s4.lw.0 to s4.lw.2. Both lists start as explicit arrays, so a
// count of 0 leaves [] in the text and not null. Entry and exit paths are filled even then, and a
// test that wants a bare stub empties them itself.
json Section(const std::string& prefix, int blocks) {
    json s = {{"entryPath", {Point(0, 0, -6), Point(0, 0, -3)}},
              {"targetPath", json::array()},
              {"exitPath", {Point(0, 0, -3)}},
              {"targetObject", json::array()},
              {"paintColor", {{{"t", 0.0}, {"rgba", {1, 1, 1, 1}}}, {{"t", 1.0}, {"rgba", {1, 1, 1, 0}}}}},
              {"paintStartColor", {0.8, 0.6, 0.4, 1}}};
    for (int i = 0; i < blocks; ++i) {
        s["targetPath"].push_back(Point(static_cast<float>(i), 0, -1));
        s["targetObject"].push_back(Block(prefix + "." + std::to_string(i)));
    }
    return s;
}

// The index also goes into the block ids, as in s3.roof.0, so that many roofs can stand on one
// island without clashing ids. The eleventh site of the ElevenSites case relies on this too.
json RoofSite(int index) {
    std::string p = "s" + std::to_string(index);
    return {{"index", index},
            {"name", "Roof " + std::to_string(index)},
            {"isRoof", true},
            {"hasDoor", false},
            {"hasWindows", false},
            {"rotationAngle", 0},
            {"position", Point(0, 0, 0)},
            {"orientation", 0},
            {"usedMaterial", {"ghost"}},
            {"lowerWall", Section(p + ".roof", 2)}};
}

// The icon positions are pairs of numbers, which the JSON library keeps as an array of arrays; it
// would build an object if each pair began with a string. No iconSize is set, which lets the
// defaults test see the loader's 64.
json FlyIn(const std::string& name, const std::string& to) {
    return {{"name", name},
            {"flyTo", to},
            {"sprite", "icon_coin"},
            {"rgba", {1, 0.8, 0.2, 1}},
            {"icons", {{500, 900}, {580, 960}}}};
}

// Site 4 is a full house with every optional part; site 9 carries the end stair.
json MinimalIsland() {
    // The ten roofs are added before any of them is changed. The reference to site 4 taken next
    // points into this array, and a later push_back could move the elements and leave it dangling.
    json sites = json::array();
    for (int i = 0; i < 10; ++i) sites.push_back(RoofSite(i));
    json& house = sites[4];
    house["isRoof"] = false;
    house["hasDoor"] = true;
    house["hasWindows"] = true;
    house["rotationAngle"] = 90;
    // The order matters: the first entry is the look a block gets when it names no revealMaterial.
    // The second one must be listed because a window block below names it, and the loader refuses
    // a reveal look that the site does not list.
    house["usedMaterial"] = {"ghost", "ghostGlass"};
    house["woodenStool"] = {{"position", Point(2, 0, -1)}};
    house["woodenStoolForDoor"] = {{"position", Point(1, 0, -1)}, {"rotation", Point(0, 30, 0)}};
    house["lowerWall"] = Section("s4.lw", 3);
    house["upperWall"] = Section("s4.uw", 3);
    house["door"] = Section("s4.door", 1);
    house["windows"] = Section("s4.win", 2);
    // Just the first window block names a look. The second one keeps none, so the two together
    // show the explicit value and the fallback to "ghost".
    house["windows"]["targetObject"][0]["revealMaterial"] = "ghostGlass";
    house["windows"]["paintBucket"] = {{"position", Point(-1, 0, -1)}};
    // The stair's own block links to its single step, and the step links to nothing. The
    // CyclicOtherObjects case closes a loop by adding the link back, and LinkChain keeps this
    // first link when it replaces the steps.
    json stair = Block("s4.up");
    stair["otherObjects"] = {"s4.up.1"};
    stair["steps"] = json::array({Block("s4.up.1")});
    // The child's name is used again in objectsToHide, which shows that a name there may refer to
    // a part of a stair as well as to a scenery prop.
    stair["children"] = {{{"name", "barrier"},
                          {"shape", "cylinder"},
                          {"position", Point(0, 0.5f, -2)},
                          {"size", Point(0.1f, 1, 0.1f)},
                          {"material", "wood"}}};
    house["upStair"] = stair;
    sites[9]["endStair"] = Block("s9.end");

    // Several parts depend on each other: tap layer 8 needs the ground prop with its collider on
    // that layer, and objectsToHide needs the scaffold and the stair's barrier. Fields left out,
    // such as the boat's delay, the camera's limits and the tap particle's count, are the ones
    // whose defaults are tested. The boat speed is the integer 4, so that it is dumped as
    // "boatSpeed":4, the text another test searches for.
    return {
        {"name", "Fixture"},
        {"materials",
         {{"wood", {{"rgba", {0.6, 0.4, 0.2, 1}}}},
          {"glass", {{"rgba", {0.7, 0.9, 1, 0.4}}, {"transparent", true}}},
          {"ghost", {{"rgba", {1, 1, 1, 0.5}}, {"transparent", true}, {"unpainted", true}}},
          {"ghostGlass", {{"rgba", {1, 1, 1, 0.3}}, {"unpainted", true}}}}},
        {"scenery",
         {{{"name", "scaffold"},
           {"shape", "cube"},
           {"position", Point(0, 1, 0)},
           {"size", Point(1, 2, 1)},
           {"rotation", Point(0, 45, 0)},
           {"material", "wood"}},
          {{"name", "ground"},
           {"shape", "cylinder"},
           {"position", Point(0, -0.5f, 0)},
           {"size", Point(40, 1, 40)},
           {"material", "wood"},
           {"layer", 8},
           {"collider", true}}}},
        {"pathFirstStone", {Point(0, 0.8f, -20), Point(0, 0.5f, -10)}},
        {"pathToSecondStone", {Point(0, 0.5f, -5), Point(0, 3.5f, 0)}},
        {"sites", sites},
        {"boats",
         {{{"name", "boat0"},
           {"startPoint", Point(0, 0, -60)},
           {"stopPoint", Point(2, 0, -22)},
           {"endPoint", Point(40, 0, -50)},
           {"boatSpeed", 4},
           {"worker", {{"id", "worker0"}, {"offset", Point(0, 0.5f, 0)}}}}}},
        {"point",
         {{"name", "flag"},
          {"shape", "cube"},
          {"position", Point(0, 5, 0)},
          {"size", Point(1, 1, 0.1f)},
          {"material", "wood"}}},
        {"particle", {{"name", "fireworks"}, {"position", Point(0, 10, 0)}}},
        {"objectsToHide", {"scaffold", "barrier"}},
        {"camera", {{"target", Point(0, 20, 0)}, {"position", Point(0, 18, -40)}}},
        {"tap", {{"layers", {8}}, {"particle", {{"name", "tapBurst"}, {"rgba", {1, 1, 1, 1}}}}}},
        {"effects",
         {{"coinFlyIns", {FlyIn("coins0", "TotalMoneyText"), FlyIn("coins1", "TotalMoneyText")}},
          {"gemFlyIns", {FlyIn("gems0", "TotalGemsText")}},
          {"coinBursts",
           {{{"name", "burst0"}, {"position", Point(0, 0, 9)}, {"rgba", {1, 0.8, 0, 1}}, {"count", 20}}}}}}};
}

// The JSON value is written out and parsed again, so the fixture takes the same route through
// ParseIsland as a file's text does. The name given here is the prefix that the error tests expect
// in front of each message.
IslandData ParseFixture(const json& island) {
    return ParseIsland(island.dump(), "fixture.json");
}

// Mixes values that the fixture sets with values it leaves out. The boat's speed 4 and the burst's
// count 20 are read from the JSON, whereas the boat's delay 1, the icon size 64 and the tap
// particle's count 12 come from the loader. A changed default therefore fails here even though the
// fixture is untouched.
TEST(IslandData, ReadsTheFixtureWithItsDefaults) {
    IslandData island = ParseFixture(MinimalIsland());
    ASSERT_EQ(island.sites.size(), 10u);
    const auto& house = island.sites[4];
    EXPECT_FALSE(house.isRoof);
    EXPECT_FLOAT_EQ(house.rotationAngle, 90.0f);
    ASSERT_TRUE(house.woodenStoolForDoor.has_value());
    EXPECT_FLOAT_EQ(house.woodenStoolForDoor->rotation.y, 30.0f);
    EXPECT_FALSE(house.woodenStoolForWindow.has_value());
    ASSERT_TRUE(house.windows.has_value());
    EXPECT_EQ(house.windows->targetObject[0].revealMaterial, "ghostGlass");
    EXPECT_EQ(house.windows->targetObject[1].revealMaterial, "ghost");  // the site's first usedMaterial
    EXPECT_TRUE(house.windows->paintBucket.has_value());
    EXPECT_FALSE(house.door->paintBucket.has_value());
    ASSERT_TRUE(house.upStair.has_value());
    EXPECT_EQ(house.upStair->block.otherObjects, std::vector<std::string>{"s4.up.1"});
    EXPECT_EQ(house.upStair->children.at(0).shape, scenes::Shape::Cylinder);
    EXPECT_FLOAT_EQ(house.lowerWall.targetPath[2].x, 2.0f);
    EXPECT_FLOAT_EQ(house.lowerWall.paintColor[1].color.a, 0.0f);
    EXPECT_FLOAT_EQ(island.boats[0].delay, 1.0f);
    EXPECT_FLOAT_EQ(island.boats[0].boatSpeed, 4.0f);
    EXPECT_EQ(island.boats[0].worker.id, "worker0");
    EXPECT_FLOAT_EQ(island.pathToSecondStone[1].y, 3.5f);
    EXPECT_TRUE(island.materials.at("ghost").unpainted);
    EXPECT_FALSE(island.materials.at("glass").unpainted);
    EXPECT_TRUE(island.materials.at("glass").transparent);
    EXPECT_FLOAT_EQ(island.scenery[0].rotation.y, 45.0f);
    EXPECT_EQ(island.point.name, "flag");
    // Props are not tappable unless they say so.
    EXPECT_FALSE(island.scenery[0].collider);
    EXPECT_EQ(island.scenery[0].layer, 0);
    EXPECT_TRUE(island.scenery[1].collider);
    EXPECT_EQ(island.scenery[1].layer, 8);
    // The camera's limits default to the game's own; the tap particle and bursts to one short burst.
    EXPECT_FLOAT_EQ(island.camera.position.z, -40.0f);
    EXPECT_FLOAT_EQ(island.camera.fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(island.camera.minFov, 15.0f);
    EXPECT_FLOAT_EQ(island.camera.maxFov, 90.0f);
    EXPECT_FLOAT_EQ(island.camera.height, 25.0f);
    EXPECT_FLOAT_EQ(island.camera.lowerLimit, 5.0f);
    EXPECT_FLOAT_EQ(island.camera.upperLimit, 25.0f);
    // With braces this is a list holding the one layer number 8, not a list of eight zeros.
    EXPECT_EQ(island.tap.layers, std::vector<int>{8});
    EXPECT_EQ(island.tap.particle.count, 12);
    EXPECT_FLOAT_EQ(island.tap.particle.seconds, 1.0f);
    ASSERT_EQ(island.effects.coinFlyIns.size(), 2u);
    EXPECT_EQ(island.effects.coinFlyIns[1].flyTo, "TotalMoneyText");
    EXPECT_FLOAT_EQ(island.effects.coinFlyIns[0].icons[1].y, 960.0f);
    EXPECT_FLOAT_EQ(island.effects.coinFlyIns[0].iconSize, 64.0f);
    EXPECT_EQ(island.effects.gemFlyIns.size(), 1u);
    ASSERT_EQ(island.effects.coinBursts.size(), 1u);
    EXPECT_EQ(island.effects.coinBursts[0].count, 20);
    EXPECT_FLOAT_EQ(island.effects.coinBursts[0].position.z, 9.0f);
}

// Sections the worker never walks (a roof's upper wall, windows without a door) may be left as stubs.
TEST(IslandData, AcceptsStubSectionsThatAreNeverBuilt) {
    // Site 3 is a roof, so the empty upper wall it gains here is never walked. The same empty
    // paths in a section that is built would be refused as empty waypoint lists.
    json island = MinimalIsland();
    json stub = Section("stub", 0);
    stub["entryPath"] = json::array();
    stub["exitPath"] = json::array();
    island["sites"][3]["upperWall"] = stub;
    // Turning off the door also takes the windows out of the build, although hasWindows stays
    // true. That is what lets the windows keep two target points with no blocks, a mismatch the
    // loader refuses in a built section.
    island["sites"][4]["hasDoor"] = false;
    island["sites"][4]["door"] = Section("s4.stubDoor", 0);
    island["sites"][4]["windows"]["targetObject"] = json::array();
    EXPECT_NO_THROW(ParseFixture(island));
}

// One way to damage the fixture. The name becomes the test's suffix, so it must be unique in the
// table and made of letters, digits or underscores. The mutation edits a fresh island in place,
// and all the expected parts have to occur in the message, in any order.
struct ContentCase {
    const char* name;
    std::function<void(json&)> mutate;
    std::vector<std::string> expected;  // parts the message must carry besides the file name
};

// GoogleTest finds this function by the argument's type when it prints a parameter. Without it the
// struct would be shown as a dump of its raw bytes.
void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

class ContentErrors : public ::testing::TestWithParam<ContentCase> {};

// Builds the fixture anew for each case, so no mutation can leak into the next one. An exception
// of another type is not caught here and reaches GoogleTest as a failure, so a raw error of the
// JSON library does not pass for a proper content error.
TEST_P(ContentErrors, NameFileSiteSectionAndField) {
    json island = MinimalIsland();
    GetParam().mutate(island);
    try {
        ParseFixture(island);
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        std::string message = e.what();
        // Searching backwards from position 0 can match at the very start or not at all, which
        // makes this a test for a prefix. The message must also fit on one line.
        EXPECT_EQ(message.rfind("fixture.json: ", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        for (const auto& part : GetParam().expected)
            EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

// Returns a reference into the island, so that changes made through it land in j. It holds until
// the sites array itself grows or shrinks.
json& House(json& j) {
    return j["sites"][4];
}

// Replaces the house's up-stair steps with `count` blocks, each linking to the next: the stair's own block
// starts the chain, so the chain holds count + 1 blocks.
void LinkChain(json& j, size_t count) {
    // The stair's own link to s4.up.1 is left as MinimalIsland set it, so count must be at least 1
    // or that link would name no block. A count of 3 gives s4.up -> s4.up.1 -> s4.up.2 -> s4.up.3,
    // four blocks in all.
    json& stair = House(j)["upStair"];
    stair["steps"] = json::array();
    for (size_t i = 1; i <= count; ++i) {
        json step = Block("s4.up." + std::to_string(i));
        // The last step gets no link, since the id it would name does not exist and the loader
        // would complain about that instead of the length.
        if (i < count) step["otherObjects"] = {"s4.up." + std::to_string(i + 1)};
        stair["steps"].push_back(std::move(step));
    }
}

// Layers of two blocks, each linking to both blocks of the next layer: few blocks, but one paint step at the
// top reaches the bottom layer 2^layers times.
void LinkLattice(json& j, int layers) {
    // This reference stays valid while otherObjects is assigned below, because the members of a
    // JSON object are kept in a map whose nodes do not move.
    json& steps = House(j)["upStair"]["steps"];
    steps = json::array();
    auto id = [](int layer, int k) { return "s4.up." + std::to_string(layer) + "." + std::to_string(k); };
    // Replaces the fixture's link to s4.up.1, a step that has just been removed, with links to
    // both blocks of the top layer.
    House(j)["upStair"]["otherObjects"] = {id(0, 0), id(0, 1)};
    for (int layer = 0; layer < layers; ++layer) {
        for (int k = 0; k < 2; ++k) {
            json step = Block(id(layer, k));
            // Links lead downward to the next layer, so there is no cycle, and the bottom layer
            // ends the paths. With 9 layers the visits are 1 for the stair, then 2, 4 and so on up
            // to 512, together 1023 and over the limit of 1000, from just 19 blocks. With 8 layers
            // the sum would be 511 and the island would be accepted on this count.
            if (layer + 1 < layers) step["otherObjects"] = {id(layer + 1, 0), id(layer + 1, 1)};
            steps.push_back(std::move(step));
        }
    }
}

// Makes a list of any length whose points are all valid, so that its length is what the loader
// objects to. z runs from 0 to -99 and starts over, entry 250 having -50, which keeps long lists
// inside the 1000 m range.
json Points(size_t count) {
    json list = json::array();
    for (size_t i = 0; i < count; ++i) list.push_back(Point(0, 0, -static_cast<float>(i % 100)));
    return list;
}

// The messages locate a fault by site, section and field, and the site number is the position in
// the sites array, not the index written in the file. Several mutations use the loader's constants
// while the expected texts spell the limits as digits: kMaxLinkDepth appears as 64,
// kMaxShellBlocks and kMaxWaypoints as 1000. Changing a constant therefore means changing the
// texts too.
INSTANTIATE_TEST_SUITE_P(
    IslandData, ContentErrors,
    ::testing::Values(
        ContentCase{"EmptyEntryPath",
                    [](json& j) { House(j)["upperWall"]["entryPath"] = json::array(); },
                    {"site 4, section upperWall, field entryPath: empty waypoint list"}},
        ContentCase{"EmptyTargetPath",
                    [](json& j) { j["sites"][2]["lowerWall"]["targetPath"] = json::array(); },
                    {"site 2, section lowerWall, field targetPath: empty waypoint list"}},
        ContentCase{"EmptyExitPath",
                    [](json& j) { House(j)["windows"]["exitPath"] = json::array(); },
                    {"site 4, section windows, field exitPath: empty waypoint list"}},
        ContentCase{"FewerBlocksThanTargets",
                    [](json& j) {
                        // The section has three targets and three blocks to begin with. Two more
                        // targets and no more blocks make the 5 against 3 that the message quotes.
                        House(j)["upperWall"]["targetPath"].push_back(Point(3, 0, -1));
                        House(j)["upperWall"]["targetPath"].push_back(Point(4, 0, -1));
                    },
                    {"site 4, section upperWall, field targetObject: 3 blocks for 5 target points"}},
        ContentCase{"HouseWithoutStool",
                    [](json& j) { House(j).erase("woodenStool"); },
                    {"site 4, field woodenStool: missing"}},
        ContentCase{"MissingDoorSection",
                    [](json& j) { House(j).erase("door"); },
                    {"site 4, section door: missing (required when hasDoor)"}},
        ContentCase{
            "NoSiteNine", [](json& j) { j["sites"].erase(9); }, {"field sites: no site with index 9"}},
        ContentCase{"ElevenSites",
                    [](json& j) { j["sites"].push_back(RoofSite(10)); },
                    {"site 10:", "more than 10 sites"}},
        ContentCase{"NoEndStair",
                    [](json& j) { j["sites"][9].erase("endStair"); },
                    {"site 9, field endStair: missing"}},
        ContentCase{"DuplicateIndex",
                    [](json& j) { j["sites"][5]["index"] = 4; },
                    {"site 5, field index: duplicate index 4"}},
        ContentCase{"OutOfOrderIndex",
                    [](json& j) {
                        // Exchanging the two numbers keeps all of them unique, so the duplicate
                        // rule has nothing to report and the order rule is reached. The first site
                        // out of place, at position 6, is the one named.
                        j["sites"][6]["index"] = 7;
                        j["sites"][7]["index"] = 6;
                    },
                    {"site 6, field index: out of order: expected 6, found 7"}},
        ContentCase{"CyclicOtherObjects",
                    [](json& j) { House(j)["upStair"]["steps"][0]["otherObjects"] = {"s4.up"}; },
                    {"site 4, field upStair.steps[0].otherObjects: cycle s4.up -> s4.up.1 -> s4.up"}},
        ContentCase{"SelfLink",
                    [](json& j) { House(j)["door"]["targetObject"][0]["otherObjects"] = {"s4.door.0"}; },
                    {"site 4, section door, field targetObject[0].otherObjects: cycle"}},
        ContentCase{
            "UnknownOtherObject",
            [](json& j) {
                // The first link is valid, so the message has to point at entry 1 of the list and
                // not merely at the list.
                House(j)["lowerWall"]["targetObject"][1]["otherObjects"] = {"s4.lw.0", "nope"};
            },
            {"site 4, section lowerWall, field targetObject[1].otherObjects[1]: no block with id \"nope\""}},
        ContentCase{"DuplicateBlockId",
                    [](json& j) { House(j)["upperWall"]["targetObject"][2]["id"] = "s4.lw.0"; },
                    {"site 4, section upperWall, field targetObject[2].id", "site 4, section lowerWall"}},
        ContentCase{"BoatWithoutWorker",
                    [](json& j) { j["boats"][0].erase("worker"); },
                    {"boat 0, field worker: missing"}},
        ContentCase{"NoBoats", [](json& j) { j["boats"] = json::array(); }, {"field boats: no boats"}},
        ContentCase{"UnknownTopLevelField",
                    [](json& j) { j["weather"] = "sunny"; },
                    {"field weather: unknown field"}},
        ContentCase{"UnknownBlockField",
                    [](json& j) { House(j)["door"]["targetObject"][0]["colour"] = "red"; },
                    {"site 4, section door, field targetObject[0].colour: unknown field"}},
        ContentCase{"UnknownWorkerField",
                    [](json& j) { j["boats"][0]["worker"]["hat"] = true; },
                    {"boat 0, field worker.hat: unknown field"}},
        ContentCase{"UnknownGradientKeyField",
                    [](json& j) { House(j)["windows"]["paintColor"][1]["time"] = 1; },
                    {"site 4, section windows, field paintColor[1].time: unknown field"}},
        ContentCase{"BoolAsString",
                    [](json& j) { j["sites"][3]["isRoof"] = "yes"; },
                    {"site 3, field isRoof: expected true or false, found string"}},
        ContentCase{"IndexAsFloat",
                    [](json& j) { j["sites"][3]["index"] = 3.5; },
                    {"site 3, field index: expected an integer"}},
        ContentCase{
            "ShortPosition",
            [](json& j) {
                // Two numbers where three are needed: the point is refused as a whole, with no
                // value filled in for the third.
                House(j)["upperWall"]["targetObject"][1]["position"] = {1, 2};
            },
            {"site 4, section upperWall, field targetObject[1].position: expected an array of 3 numbers"}},
        ContentCase{"WaypointNotAPoint",
                    [](json& j) { House(j)["door"]["exitPath"][0] = "gate"; },
                    {"site 4, section door, field exitPath[0]: expected an array of 3 numbers"}},
        ContentCase{"SectionNotAnObject",
                    [](json& j) { House(j)["upperWall"] = json::array(); },
                    {"site 4, section upperWall: expected an object, found array"}},
        ContentCase{
            "ColourOutOfRange",
            [](json& j) {
                // Four numbers are given, as required, so it is the 2 in the second channel, above
                // the limit of 1, that gets this colour refused.
                House(j)["lowerWall"]["paintStartColor"] = {1, 2, 0, 1};
            },
            {"site 4, section lowerWall, field paintStartColor: expected an array of 4 numbers from 0 to 1"}},
        ContentCase{"EmptyFirstPath",
                    [](json& j) { j["pathFirstStone"] = json::array(); },
                    {"field pathFirstStone: empty waypoint list"}},
        ContentCase{"EmptySecondPath",
                    [](json& j) { j["pathToSecondStone"] = json::array(); },
                    {"field pathToSecondStone: empty waypoint list"}},
        ContentCase{"UnknownMaterial",
                    [](json& j) { House(j)["door"]["targetObject"][0]["material"] = "teak"; },
                    {"site 4, section door, field targetObject[0].material: no material named \"teak\""}},
        ContentCase{"UnpaintedLookAsFinal",
                    [](json& j) { j["sites"][1]["lowerWall"]["targetObject"][0]["material"] = "ghost"; },
                    {"site 1, section lowerWall, field targetObject[0].material", "unpainted"}},
        ContentCase{
            "RevealMaterialNotUsedBySite",
            [](json& j) { j["sites"][2]["lowerWall"]["targetObject"][0]["revealMaterial"] = "ghostGlass"; },
            {"site 2, section lowerWall, field targetObject[0].revealMaterial", "usedMaterial"}},
        ContentCase{"HideUnknownObject",
                    [](json& j) { j["objectsToHide"].push_back("crane"); },
                    {"field objectsToHide[2]: no object named \"crane\""}},
        ContentCase{"UnknownShape",
                    [](json& j) { j["point"]["shape"] = "torus"; },
                    {"field point.shape: unknown shape \"torus\""}},
        ContentCase{
            "ZeroBoatSpeed", [](json& j) { j["boats"][0]["boatSpeed"] = 0; }, {"boat 0, field boatSpeed"}},
        ContentCase{"ShellInAnUnpaintedLook",
                    [](json& j) {
                        // The shell's block is linked from the lower wall on the next line.
                        // Without that link the block would also break the rule that something
                        // must build it, and the case would no longer single out the look.
                        House(j)["shell"] = {{"look", "ghost"}, {"blocks", {Block("s4.shell.0")}}};
                        House(j)["lowerWall"]["targetObject"][2]["otherObjects"] = {"s4.shell.0"};
                    },
                    {"site 4, field shell.look: \"ghost\" is an unpainted look"}},
        ContentCase{"ShellBlockNoBlockLinksTo",
                    [](json& j) {
                        // Two shell blocks but a link to the first alone, so the complaint has to
                        // name blocks[1] and leave blocks[0] out of it.
                        House(j)["shell"] = {{"look", "wood"}, {"blocks", {Block("s4.shell.0"), Block("s4.shell.1")}}};
                        House(j)["lowerWall"]["targetObject"][2]["otherObjects"] = {"s4.shell.0"};
                    },
                    {"site 4, field shell.blocks[1].id: no block links to \"s4.shell.1\": it would never be built"}},
        ContentCase{"ShellOfTooManyBlocks",
                    [](json& j) {
                        json blocks = json::array();
                        // The loop includes the limit itself and so makes one block too many, 1001
                        // against 1000. None of these blocks is linked to, yet the expected text
                        // speaks of the count, so the loader has to report the size ahead of the
                        // missing links.
                        for (size_t i = 0; i <= scenes::kMaxShellBlocks; ++i)
                            blocks.push_back(Block("s4.shell." + std::to_string(i)));
                        House(j)["shell"] = {{"look", "wood"}, {"blocks", blocks}};
                    },
                    {"site 4, field shell.blocks: 1001 blocks, more than 1000"}},
        ContentCase{"ShellWithoutBlocks",
                    [](json& j) { House(j)["shell"] = {{"look", "wood"}, {"blocks", json::array()}}; },
                    {"site 4, field shell.blocks: no blocks"}},
        // Hostile content: each is refused at once with one line, never a crash or a world that never builds.
        ContentCase{"DeepLinkChain",
                    [](json& j) { LinkChain(j, 30000); },
                    {"site 4, field upStair.otherObjects: a chain of links longer than 64 blocks"}},
        ContentCase{"ChainOneOverTheLimit",
                    [](json& j) { LinkChain(j, scenes::kMaxLinkDepth); },
                    {"site 4, field upStair.otherObjects: a chain of links longer than 64 blocks"}},
        ContentCase{"LongCycle",
                    [](json& j) {
                        // steps[19] holds s4.up.20, the end of the chain, and linking it back to
                        // s4.up.1 closes a loop of 20 blocks that leaves out the stair's own
                        // block. The chain of 21 is well under 64, so the cycle is what gets
                        // reported. The expected parts cover the start and the end of the printed
                        // loop.
                        LinkChain(j, 20);
                        House(j)["upStair"]["steps"][19]["otherObjects"] = {"s4.up.1"};
                    },
                    {"site 4, field upStair.steps[19].otherObjects: cycle s4.up.1 -> s4.up.2 -> ",
                     "s4.up.20 -> s4.up.1"}},
        ContentCase{"LinksThatPaintABlockOverAndOver",
                    [](json& j) { LinkLattice(j, 9); },
                    {"site 4, field upStair.otherObjects: one paint step here reaches more than 1000 blocks"}},
        ContentCase{"HugeCoordinate",
                    [](json& j) { j["boats"][0]["startPoint"] = Point(1e38f, 0, 0); },
                    {"boat 0, field startPoint: expected numbers from -1000 to 1000 m, found 1e+38"}},
        ContentCase{"HugeWaypoint",
                    [](json& j) { House(j)["door"]["targetPath"][0] = {0, -1001, 0}; },
                    {"site 4, section door, field targetPath[0]: expected numbers from -1000 to 1000 m"}},
        ContentCase{"HugeSize",
                    [](json& j) { j["scenery"][0]["size"] = Point(1, 3e38f, 1); },
                    {"field scenery[0].size: expected numbers from -1000 to 1000 m"}},
        ContentCase{"HugeRotation",
                    [](json& j) { j["point"]["rotation"] = Point(0, 1e30f, 0); },
                    {"field point.rotation: expected numbers from -720 to 720 degrees"}},
        ContentCase{"HugeYaw",
                    [](json& j) { House(j)["rotationAngle"] = 1e300; },
                    {"site 4, field rotationAngle: expected a number from -720 to 720"}},
        ContentCase{"EndlessBoatTrip",
                    [](json& j) { j["boats"][0]["boatSpeed"] = 1e9; },
                    {"boat 0, field boatSpeed: expected a number from 0 to 600"}},
        ContentCase{"TooManyWaypoints",
                    [](json& j) { House(j)["lowerWall"]["entryPath"] = Points(scenes::kMaxWaypoints + 1); },
                    {"site 4, section lowerWall, field entryPath: 1001 entries, more than the 1000 allowed"}},
        ContentCase{"HugeIndex",
                    [](json& j) { j["sites"][3]["index"] = 18446744073709551615ull; },
                    {"site 3, field index: expected an integer from"}},
        ContentCase{"ControlCharacterInAName",
                    [](json& j) { j["weather\nreport"] = 1; },
                    {"field weather\\x0areport: unknown field"}},
        // The camera, the tap and the reward effects.
        ContentCase{"NoCamera", [](json& j) { j.erase("camera"); }, {"field camera: missing"}},
        ContentCase{"UnknownCameraField",
                    [](json& j) { j["camera"]["zoom"] = 2; },
                    {"field camera.zoom: unknown field"}},
        ContentCase{"MinFovAboveMaxFov",
                    [](json& j) {
                        // With these limits crossed, 45 is both below the minimum of 50 and above
                        // the maximum of 40, so fieldOfView is out of range as well. The expected
                        // text holds the loader to naming the crossed limits first.
                        j["camera"]["minFov"] = 50;
                        j["camera"]["maxFov"] = 40;
                        j["camera"]["fieldOfView"] = 45;
                    },
                    {"field camera.minFov: above maxFov (40)"}},
        ContentCase{"FieldOfViewBeyondItsLimits",
                    [](json& j) { j["camera"]["fieldOfView"] = 100; },
                    {"field camera.fieldOfView: outside minFov to maxFov (15 to 90)"}},
        ContentCase{"FlatLens",
                    [](json& j) { j["camera"]["maxFov"] = 180; },
                    {"field camera.maxFov: expected a number from 1 to 170"}},
        ContentCase{"LowerLimitAboveUpper",
                    [](json& j) { j["camera"]["lowerLimit"] = 30; },
                    {"field camera.lowerLimit: above upperLimit (25)"}},
        ContentCase{"HeightBeyondItsLimits",
                    [](json& j) { j["camera"]["height"] = 40; },
                    {"field camera.height: outside lowerLimit to upperLimit (5 to 25)"}},
        ContentCase{"TapLayerWithoutCollider",
                    [](json& j) { j["tap"]["layers"] = {3}; },
                    {"field tap.layers: no prop with a collider on these layers"}},
        ContentCase{"NoTapLayers",
                    [](json& j) { j["tap"]["layers"] = json::array(); },
                    {"field tap.layers: no prop with a collider"}},
        ContentCase{"LayerOutOfRange",
                    [](json& j) { j["scenery"][1]["layer"] = 32; },
                    {"field scenery[1].layer: expected an integer from 0 to 31"}},
        ContentCase{"EmptyCoinFlyInPool",
                    [](json& j) { j["effects"]["coinFlyIns"] = json::array(); },
                    {"field effects.coinFlyIns: empty pool"}},
        ContentCase{"EmptyGemFlyInPool",
                    [](json& j) { j["effects"]["gemFlyIns"] = json::array(); },
                    {"field effects.gemFlyIns: empty pool"}},
        ContentCase{"EmptyBurstPool",
                    [](json& j) { j["effects"]["coinBursts"] = json::array(); },
                    {"field effects.coinBursts: empty pool"}},
        ContentCase{"MissingBurstPool",
                    [](json& j) { j["effects"].erase("coinBursts"); },
                    {"field effects.coinBursts: missing"}},
        ContentCase{"FlyInWithoutIcons",
                    [](json& j) { j["effects"]["gemFlyIns"][0]["icons"] = json::array(); },
                    {"field effects.gemFlyIns[0].icons: no icons"}},
        ContentCase{"IconOffTheScreen",
                    [](json& j) { j["effects"]["coinFlyIns"][1]["icons"][0] = {500, 2000}; },
                    {"field effects.coinFlyIns[1].icons[0]: expected a number from 0 to 1920"}},
        ContentCase{"FlyInWithoutDestination",
                    [](json& j) { j["effects"]["coinFlyIns"][0]["flyTo"] = ""; },
                    {"field effects.coinFlyIns[0].flyTo"}},
        ContentCase{"BurstThatNeverPlays",
                    [](json& j) { j["effects"]["coinBursts"][0]["seconds"] = 0; },
                    {"field effects.coinBursts[0].seconds: a burst must play for more than 0 seconds"}},
        ContentCase{"BurstOfAMillionParticles",
                    [](json& j) { j["tap"]["particle"]["count"] = 1000000; },
                    {"field tap.particle.count: expected an integer from 1 to 500"}},
        ContentCase{"EffectNameTakenByAProp",
                    [](json& j) { j["effects"]["coinBursts"][0]["name"] = "scaffold"; },
                    {"field effects.coinBursts[0].name: name \"scaffold\" already used at field scenery[0]"}}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

TEST(IslandData, MalformedJsonReportsLineAndColumn) {
    const std::string text = "{\n  \"name\": \"x\",\n  \"sites\": [1, 2,,]\n}\n";
    try {
        ParseIsland(text, "broken.json");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("broken.json: ", 0), 0u) << message;
        EXPECT_NE(message.find("line 3, column"), std::string::npos) << message;
        EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
    }
}

TEST(IslandData, AcceptsALinkChainAtTheLimit) {
    json island = MinimalIsland();
    // The stair's own block counts towards the length, so one step fewer than the limit gives a
    // chain of exactly 64 blocks. ChainOneOverTheLimit uses one step more and is refused, and the
    // two tests together fix where the border lies.
    LinkChain(island, scenes::kMaxLinkDepth - 1);
    const IslandData parsed = ParseFixture(island);
    EXPECT_EQ(parsed.sites[4].upStair->steps.size(), scenes::kMaxLinkDepth - 1);
}

// Text that is not the JSON of an island: the parser's own complaint, on one line after the file name.
TEST(IslandData, TextThatIsNotJsonIsOneLineNamingTheFile) {
    std::string fixture = MinimalIsland().dump();
    const std::string speed = "\"boatSpeed\":4";
    // If the fixture's boat speed were ever written differently, the search would find nothing and
    // replace() would throw on the bad position. This stops the test first, with a clear reason.
    ASSERT_NE(fixture.find(speed), std::string::npos);
    // 1e400 is beyond the largest double, about 1.8e308, so the text is well formed but its number
    // cannot be held. The replacement is done on a copy, because the uncut fixture is still needed
    // for the case that cuts it in half.
    const std::string overflow =
        std::string(fixture).replace(fixture.find(speed), speed.size(), "\"boatSpeed\":1e400");
    // The overflow case pins the library's wording as well, while the others ask just for the
    // common start of the message and leave the rest open.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"number beyond a double", overflow, "fixture.json: not valid JSON: number overflow parsing '1e400'"},
        {"empty", "", "fixture.json: not valid JSON: "},
        {"cut short", fixture.substr(0, fixture.size() / 2), "fixture.json: not valid JSON: "},
        {"bad UTF-8", "{\"name\": \"\xff\xfe\"}", "fixture.json: not valid JSON: "},
        {"a newline in the bad token", "{\"name\": tru\ne}", "fixture.json: not valid JSON: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseIsland(c.text, "fixture.json");
            // Notes the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message;
            // Matters most for the token broken by a newline: the parser quotes what it read, and
            // the line break must not come through into the message.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// A content folder that lacks the file, or holds something else under its name.
TEST(IslandData, ContentFileThatCannotBeReadIsOneLineNamingTheFile) {
    testutil::TempDir dir("content-files");
    // Creates a folder under the name of a content file, so that the path exists but cannot be
    // read as a file. island.json is not created at all, which gives the two cases their different
    // messages.
    std::filesystem::create_directory(dir / "ui_gameplay.json");
    // From here on content::Read looks in this folder for the whole process, not just for this
    // test, so the setting has to be undone before the test ends.
    content::SetOverrideDir(dir.path());
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {
        {"island.json", "island.json: missing from the content folder " + dir.path().string()},
        {"ui_gameplay.json", "ui_gameplay.json: " + (dir / "ui_gameplay.json").string() + " is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            content::Read(c.file);
            ADD_FAILURE() << "read";
        } catch (const ContentError& e) {
            // Compares the whole message, including the folder's path, so extra text or a second
            // line would fail as well.
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
    // An empty path switches the override off again. The checks in the loop are non-fatal, so a
    // failed one does not keep control from getting here. The read that follows proves the reset:
    // island.json was missing from the override folder, so text can come back just from the
    // built-in copy.
    content::SetOverrideDir({});
    EXPECT_FALSE(content::Read("island.json").empty()) << "the built-in copy again";
}

}  // namespace
