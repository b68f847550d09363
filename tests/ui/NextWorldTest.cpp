// The move to the next world: a fresh economy and unbuilt island, while gems and the level carry over.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "workers/Block.h"
#include "workers/HousePath.h"
#include "workers/WorkerManager.h"

namespace uitest {
namespace {

using NextWorldTest = GamePlayFixture;

TEST_F(NextWorldTest, TheLastSiteOffersItAndItKeepsGemsAndLevelButStartsTheEconomyAfresh) {
    Start(LevelReadyPrefs(42, 6));
    WorkerManager& owner = *WorkerManager::Instance;
    owner.housePath = {owner.housePath.back()};  // only the last site is left to build
    SetMoney(Money(1e9));
    ASSERT_TRUE(Press("EmployeeEarningButton"));
    ASSERT_TRUE(Press("EmployeeCountButton"));
    const auto blocks = eng->FindObjectsOfType<Block>(true);
    ASSERT_FALSE(blocks.empty());
    for (Block* b : blocks) b->UpdateMaterial();  // the old world, built
    ASSERT_TRUE(blocks.front()->object().GetComponent<engine::MeshRenderer>()->hasOwnMaterial());

    // The worker who finishes the last site completes the world, and the offer follows 7 s later.
    for (int i = 0; i < 30 * 3600 && !owner.worldCompleted(); ++i) eng->Frame(kFrame);
    ASSERT_TRUE(owner.worldCompleted());
    const double completedAt = eng->time.time;
    for (int i = 0; i < 30 * 10 && !Shown("NextWorldPanel"); ++i) eng->Frame(kFrame);
    ASSERT_TRUE(Shown("NextWorldPanel"));
    EXPECT_NEAR(eng->time.time - completedAt, 7.0, kFrame);

    ASSERT_TRUE(Press("NextWorldButton"));
    EXPECT_EQ(eng->activeSceneName(), scenes::kReset);
    EXPECT_EQ(eng->prefs().GetInt("IsFirstTimeStart", -1), 0);
    Run(0.1);

    ASSERT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    EXPECT_EQ(eng->prefs().GetInt("IsFirstTimeStart"), 1);
    EXPECT_EQ(gm().totalDiamonds, 42);
    EXPECT_EQ(gm().totalMoney.ToDouble(), 0.0);
    EXPECT_EQ(gm().earningIndex, 1);
    EXPECT_EQ(gm().TotalEmployeesUnlocked(), 1);
    EXPECT_EQ(hud().CurrentLevel(), 6);
    EXPECT_EQ(gm().currentLevel, 6);
    EXPECT_EQ(Label("LevelText"), "Lvl 6");
    EXPECT_EQ(Label("TotalGemsText"), "42");
    EXPECT_EQ(Label("EmployeeEarningLevelText"), "lvl. 1");
    EXPECT_EQ(Label("EmployeeCountPriceText"), "500");
    EXPECT_FALSE(Shown("NextWorldPanel"));
    EXPECT_TRUE(gui().openPanelNames().empty());
    // The island starts unbuilt, its whole site queue waiting.
    ASSERT_NE(WorkerManager::Instance.get(), nullptr);
    EXPECT_EQ(WorkerManager::Instance->housePath.size(), eng->FindObjectsOfType<HousePath>(true).size());
    for (Block* b : eng->FindObjectsOfType<Block>(true)) {
        const auto* look = b->object().GetComponent<engine::MeshRenderer>();
        EXPECT_TRUE(look && !look->hasOwnMaterial()) << b->object().name();
    }
}

}  // namespace
}  // namespace uitest
