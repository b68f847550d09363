// The island remembers: what the save keeps of the sites, and a start that carries on from it.
#include <string>
#include <vector>

#include "WorkerFixture.h"
#include "economy/DataManager.h"
#include "tests/common/TempDir.h"
#include "workers/IslandProgress.h"

namespace workers_test {
namespace {

constexpr const char* kKey = "IslandProgress";
// Part of the log text written when a stored island is refused. Tests count it to tell a refusal
// from a start that simply found nothing to restore.
constexpr const char* kSetAside = "stored IslandProgress rejected";

// One house of four sections of two blocks, and the last site, a roof of two.
const FixtureLayout kHouseAndRoof{
    .sites = {{.index = 0, .hasDoor = true, .hasWindows = true, .blocks = 2}, {.index = 9, .isRoof = true}},
    .boats = {{}},
    .economy = true};

// Adds a store on disk to the worker fixture, so a test can play, quit and start again on what was
// saved.
class IslandProgressTest : public WorkerFixture {
  protected:
    // One directory per test object: it lasts through all the starts of one test and is not shared
    // with the next.
    testutil::TempDir dir{"island-progress"};

    /// Starts the fixture island on the store in `dir`, as a start of the game does.
    void Start(const FixtureLayout& layout) { Load(layout, engine::PlayerPrefs::Open(dir.path())); }
    /// Quits, which saves; the store stays open for a look or an edit.
    void Quit() { eng().SendQuit(); }
    /// Replaces the stored island with `state`, as a save would have written it.
    void Store(const IslandProgress& state) {
        // Call this after Quit, and before the next Start. An island that saves later would write
        // its own state over this one under the same key.
        eng().prefs().SetString(kKey, state.ToJson());
        ASSERT_TRUE(eng().prefs().Save());
    }
    // Reads through the store that is open now. The result is empty if the text is refused, and
    // the reason is dropped.
    std::optional<IslandProgress> Stored() {
        std::string why;
        return IslandProgress::Parse(eng().prefs().GetString(kKey), why);
    }
    double Money() { return economy()->totalMoney.ToDouble(); }
    bool Shown(const Block* b) { return b->object().activeSelf(); }
};

TEST_F(IslandProgressTest, ARestartMidSiteRestoresPaintedBlocksAndPaysNothingTwice) {
    Start(kHouseAndRoof);
    // Quit while the worker paints the second block of the upper wall: three blocks are paid.
    ASSERT_TRUE(RunUntil(
        [&] { return sites[0].site->paintedBlocks() == 3 && worker().workerState == WorkerState::Work; }));
    // Three blocks at 500 each make 1500, and the second start must show the same sum.
    const double paid = Money();
    EXPECT_DOUBLE_EQ(paid, 3 * 500.0);
    Quit();

    Start(kHouseAndRoof);
    // Looked up again because the second Start has built the island anew.
    HousePath& house = *sites[0].site;
    EXPECT_EQ(house.paintedBlocks(), 3);
    // The same three blocks seen from the manager's side: two of the lower wall and one of the
    // upper wall.
    EXPECT_EQ(manager->restoredBlocks(), 3);
    // Only the house counts as restored. The roof site had no painted block when the game quit.
    EXPECT_EQ(manager->restoredSites(), 1);
    for (const Block* b : sites[0].sections[0]) EXPECT_TRUE(Shown(b) && Painted(b)) << "the lower wall";
    EXPECT_TRUE(Shown(sites[0].sections[1][0]) && Painted(sites[0].sections[1][0]));
    EXPECT_FALSE(Shown(sites[0].sections[1][1]))
        << "the block that was being painted waits to be painted again";
    // A block counts as done only once it is painted. The one in work at the quit was not paid
    // either, so painting it again later does not pay twice.
    EXPECT_FALSE(Painted(sites[0].sections[1][1]));
    // The lowerWall pointer stands for the section in work, so once the first wall is complete it
    // points at the upper wall. A restore that filled the blocks but left this pointer alone would
    // send the worker back to finished blocks.
    EXPECT_EQ(house.lowerWall, house.upperWall) << "building carries on in the upper wall";
    EXPECT_TRUE(house.woodenStool->activeSelf());
    EXPECT_EQ(manager->housePath.front(), &house);
    // Putting blocks back must not run the payment again, so the balance is still 1500.
    EXPECT_DOUBLE_EQ(Money(), paid);

    // The worker lands by boat, walks in and paints the rest; every block pays exactly once in all.
    ASSERT_TRUE(RunUntil([&] { return manager->worldCompleted() && AllIdle(); }));
    // Four sections of two blocks and a roof of two make ten. The count includes the three
    // restored blocks, so this start adds seven: 1500 + 7 * 500 = 5000.
    EXPECT_EQ(manager->blocksPainted(), 10);
    EXPECT_DOUBLE_EQ(Money(), 10 * 500.0);
    for (const auto& section : sites[0].sections)
        for (const Block* b : section) EXPECT_TRUE(Painted(b));
    EXPECT_EQ(engine::GetLog().Count("Worker '"), 0u) << "no worker hit a fault";
}

TEST_F(IslandProgressTest, ChangedIslandContentSetsTheStoredStateAside) {
    // The island that gets saved: a first site of three blocks and the last site.
    const FixtureLayout before{
        .sites = {{.index = 0, .isRoof = true, .blocks = 3}, {.index = 9, .isRoof = true}},
        .boats = {{}},
        .economy = true};
    struct Case {
        const char* what;
        FixtureLayout after;
    };
    // Each entry changes one thing about the island. The last keeps the number of sites and blocks
    // and changes only a site's index, so comparing counts alone would not notice it.
    const Case cases[] = {
        {"a block more",
         {.sites = {{.index = 0, .isRoof = true, .blocks = 4}, {.index = 9, .isRoof = true}}}},
        {"a site more",
         {.sites = {{.index = 0, .isRoof = true, .blocks = 3}, {.index = 1}, {.index = 9, .isRoof = true}}}},
        {"another layout",
         {.sites = {{.index = 1, .isRoof = true, .blocks = 3}, {.index = 9, .isRoof = true}}}},
    };
    // Takes a copy on purpose, since the table is const and the boats and economy common to the
    // cases are filled in here.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        c.after.boats = {{}};
        c.after.economy = true;
        Start(before);
        // Two blocks have to be painted before the quit. With an unbuilt island, the check for
        // zero restored blocks would pass even if nothing had been refused.
        ASSERT_TRUE(RunUntil([&] { return sites[0].site->paintedBlocks() == 2; }));
        Quit();

        // Cleared so that the count covers this start alone.
        engine::GetLog().Clear();
        Start(c.after);
        EXPECT_EQ(engine::GetLog().Count(kSetAside), 1u);
        EXPECT_EQ(manager->restoredBlocks(), 0);
        EXPECT_EQ(manager->housePath.size(), c.after.sites.size()) << "every site is queued";
        for (const SiteParts& s : sites) EXPECT_EQ(s.site->paintedBlocks(), 0);
        Quit();

        // The save replaced it with the new island's state.
        engine::GetLog().Clear();
        // Starting again on the same changed island proves that the quit wrote a state that fits
        // it, because this time nothing is refused.
        Start(c.after);
        EXPECT_EQ(engine::GetLog().Count(kSetAside), 0u);
        Quit();
        // Empties the store for the next case, which would otherwise start on the island this one
        // left behind.
        eng().prefs().DeleteAll();
        ASSERT_TRUE(eng().prefs().Save());
    }
}

// The worlds' islands may hold the same blocks, so the world a state was kept in must be the one it meets.
TEST_F(IslandProgressTest, AStateKeptInAnotherWorldIsSetAside) {
    struct Case {
        const char* what;
        int32_t keptIn, worldIndex;
        bool setAside;
    };
    const Case cases[] = {
        {"world 1", 1, 0, false},
        {"world 2", 2, 1, false},
        {"world 1's state in world 3", 1, 2, true},
        {"world 3's state in world 2", 3, 1, true},
        // Before each world had an island of its own, the kept state alone counted the worlds, all of them
        // played on the first island, and the world number stayed 0.
        {"a state counted to world 3 on the first island", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(kHouseAndRoof);
        IslandProgress state = manager->Progress();
        Quit();
        state.world = c.keptIn;
        state.sites[0].painted = 3;
        Store(state);
        eng().prefs().SetInt("world_index", c.worldIndex);
        ASSERT_TRUE(eng().prefs().Save());

        engine::GetLog().Clear();
        Start(kHouseAndRoof);
        EXPECT_EQ(manager->world(), c.worldIndex + 1);
        EXPECT_EQ(engine::GetLog().Count(kSetAside), c.setAside ? 1u : 0u);
        EXPECT_EQ(sites[0].site->paintedBlocks(), c.setAside ? 0 : 3);
        Quit();
        // The save names this world, whatever the state before it said.
        const std::optional<IslandProgress> saved = Stored();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->world, c.worldIndex + 1);
        eng().prefs().DeleteAll();
        ASSERT_TRUE(eng().prefs().Save());
    }
}

TEST_F(IslandProgressTest, PartlyBuiltSitesGoFirstAndTheLastSiteStaysBehindEveryOther) {
    const FixtureLayout layout{.sites = {{.index = 0, .isRoof = true},
                                         {.index = 1, .isRoof = true},
                                         {.index = 2, .isRoof = true},
                                         {.index = 9, .isRoof = true}},
                               .boats = {{}},
                               .economy = true};
    Start(layout);
    // Takes a valid state from the running island and edits that, so layout and block counts match
    // and only the progress differs.
    IslandProgress state = manager->Progress();
    Quit();
    // The values are blocks, painted and finished. Site 0 is done, sites 2 and 3 are half painted,
    // and site 1 stays untouched.
    state.sites[0] = {2, 2, true};
    state.sites[2] = {2, 1, false};
    state.sites[3] = {2, 1, false};
    Store(state);

    Start(layout);
    // Site 0 is finished and leaves the queue. Site 2 has been begun, so it passes the untouched
    // site 1. Site 3 has been begun too, but it is the last site and gets no such preference:
    // finishing it early would complete the world with work left.
    EXPECT_EQ(manager->housePath, (std::vector<HousePath*>{sites[2].site, sites[1].site, sites[3].site}));
    EXPECT_EQ(manager->restoredFinishedSites(), 1);
    // Counts each site with a painted block, finished or not: sites 0, 2 and 3.
    EXPECT_EQ(manager->restoredSites(), 3);
    EXPECT_EQ(manager->sitesFinished(), 1);
    for (const Block* b : sites[0].sections[0]) EXPECT_TRUE(Shown(b) && Painted(b));
    EXPECT_TRUE(Painted(sites[2].sections[0][0]));
    EXPECT_FALSE(Shown(sites[2].sections[0][1]));
    EXPECT_FALSE(Shown(sites[1].sections[0][0]));
    EXPECT_FALSE(manager->worldCompleted());

    // One worker builds what is left, the last site last, and completes the world.
    ASSERT_TRUE(RunUntil([&] { return AllIdle(); }));
    EXPECT_TRUE(manager->worldCompleted());
    EXPECT_EQ(manager->sitesFinished(), 4);
    // Of eight blocks, two, one and one were restored, which leaves four to pay: 2000. Restored
    // blocks bring no money of their own.
    EXPECT_DOUBLE_EQ(Money(), 4 * 500.0) << "the four blocks left";
}

TEST_F(IslandProgressTest, AFinishedLastSiteOffersTheNextWorldAgain) {
    FixtureLayout layout{.sites = {{.index = 8, .isRoof = true, .blocks = 3}, {.index = 9, .isRoof = true}},
                         .boats = {{}},
                         .upgradePanel = true};
    Start(layout);
    IslandProgress state = manager->Progress();
    Quit();
    // The last site finished while another worker was still on site 8: the quit came before the offer.
    state.sites[0].painted = 1;
    state.sites[1] = {2, 2, true};
    Store(state);

    Start(layout);
    // Completion hangs on the last site alone, so it is already true while site 8 is still in the
    // queue.
    EXPECT_TRUE(manager->worldCompleted());
    EXPECT_TRUE(particle->activeSelf());
    EXPECT_EQ(manager->housePath, (std::vector<HousePath*>{sites[0].site}));
    // The offer must come by itself after the restart. Eight seconds leave room for the delay
    // between completion and the offer.
    ASSERT_TRUE(RunUntil([&] { return nextWorldPanel->activeSelf(); }, 8.0f));
}

TEST_F(IslandProgressTest, ANewWorldStartsItsIslandUnbuiltUnderTheNextWorldNumber) {
    Start(kHouseAndRoof);
    IslandProgress state = manager->Progress();
    Quit();
    state.world = 4;
    state.sites[0].painted = 5;
    Store(state);
    // What the move on from world 4 leaves.
    eng().prefs().SetInt("world_index", 4);
    eng().prefs().SetInt("IsFirstTimeStart", 0);
    ASSERT_TRUE(eng().prefs().Save());

    Start(kHouseAndRoof);
    EXPECT_EQ(manager->world(), 5);
    EXPECT_EQ(manager->restoredBlocks(), 0);
    EXPECT_EQ(manager->housePath.size(), 2u);
    // The first start saves at once.
    const std::optional<IslandProgress> saved = Stored();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->world, 5);
    for (const IslandProgress::Site& s : saved->sites) EXPECT_EQ(s.painted, 0);
}

TEST(IslandProgressParseTest, TheStoredFormReadsBackAndAnythingElseIsRefusedWithItsPlace) {
    IslandProgress state;
    state.world = 3;
    state.layout = "0123456789abcdef";
    // One finished site, one partly painted and one untouched, so the round trip covers the three
    // kinds of entry.
    state.sites = {{215, 215, true}, {256, 40, false}, {192, 0, false}};
    std::string why;
    const std::optional<IslandProgress> back = IslandProgress::Parse(state.ToJson(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, state);

    const std::string site = R"({"blocks":4,"painted":1,"finished":false})";
    // Each part is passed as raw JSON text, not as a typed value, so a case can put the wrong kind
    // of thing in one place, such as 1.5 for the world or an object for the list.
    auto text = [&](const std::string& version, const std::string& world, const std::string& layout,
                    const std::string& sites) {
        return "{\"version\":" + version + ",\"world\":" + world + ",\"layout\":" + layout +
               ",\"sites\":" + sites + "}";
    };
    const std::string layout = "\"0123456789abcdef\"";
    struct Case {
        std::string text;
        const char* why;
    };
    // The expected reason is compared in full, so the place and the value named in it are part of
    // what is tested. A version of 1.0 is refused although it equals 1, and a world of 2^64 - 1
    // must be reported as written, not wrapped to a small number.
    const Case cases[] = {
        {"", "not JSON"},
        {"{\"version\":1,", "not JSON"},
        {"[1]", "not a JSON object"},
        {text("2", "1", layout, "[]"), "version 2 is not 1"},
        {text("1.0", "1", layout, "[]"), "version 1.0 is not 1"},
        {R"({"world":1,"layout":"0123456789abcdef","sites":[]})", "version is missing"},
        {text("1", "0", layout, "[]"), "world 0 is outside 1..1000000000"},
        {text("1", "18446744073709551615", layout, "[]"),
         "world 18446744073709551615 is outside 1..1000000000"},
        {text("1", "1.5", layout, "[]"), "world is not a whole number"},
        {text("1", "1", "\"0123456789ABCDEF\"", "[]"), "layout is not 16 hex digits"},
        {text("1", "1", layout, "{}"), "sites is not a list"},
        {text("1", "1", layout, "[" + site + ",7]"), "sites[1] is not an object"},
        {text("1", "1", layout, R"([{"blocks":4,"painted":5,"finished":false}])"),
         "sites[0].painted 5 is outside 0..4"},
        {text("1", "1", layout, R"([{"blocks":4,"painted":3,"finished":true}])"),
         "sites[0].finished with 1 blocks unpainted"},
        {text("1", "1", layout, R"([{"blocks":-1,"painted":0,"finished":false}])"),
         "sites[0].blocks -1 is outside 0..1000000"},
        {text("1", "1", layout, R"([{"blocks":4,"painted":1,"finished":0}])"),
         "sites[0].finished is not true or false"},
        {text("1", "1", layout, R"([{"blocks":4,"painted":1}])"), "sites[0].finished is missing"},
        {text("1", "1", layout, R"([{"blocks":4,"painted":1,"finished":false,"colour":1}])"),
         "sites[0]: unknown key \"colour\""},
        {R"({"version":1,"world":1,"layout":"0123456789abcdef","sites":[],"extra":0})",
         "unknown key \"extra\""},
        {std::string(IslandProgress::kMaxTextLength + 1, ' '), "longer than 1048576 characters"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because the last case is over a million spaces long.
        SCOPED_TRACE(c.text.substr(0, 80));
        // Emptied each time, so a reason left by the case before cannot pass for this one.
        why.clear();
        EXPECT_FALSE(IslandProgress::Parse(c.text, why));
        EXPECT_EQ(why, c.why);
    }

    std::string many = "[" + site;
    // One entry is there already and the loop adds kMaxSites more, which makes 1001, one over the
    // limit. At about 42 characters each the text stays far below the length limit, so it is the
    // site count that refuses it.
    for (size_t i = 1; i <= IslandProgress::kMaxSites; ++i) many += "," + site;
    EXPECT_FALSE(IslandProgress::Parse(text("1", "1", layout, many + "]"), why));
    EXPECT_EQ(why, "more than 1000 sites");
}

}  // namespace
}  // namespace workers_test
