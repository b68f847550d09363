// The amount a paid block rises with stands where the window draws that block: the label's place, worked
// out before the picture, agrees with the window's own camera matrices for every frame of its show.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/window/SceneCollector.h"
#include "economy/EventManagerScript.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "workers/PaidAmount.h"
#include "workers/WorkerManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Where the window's view and projection put a world point, in reference units (y down).
engine::Vec2 Drawn(const window::SceneFrame& f, engine::Vec3 p) {
    const window::Mat4 vp = f.projection * f.view;
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = vp.m[r] * p.x + vp.m[4 + r] * p.y + vp.m[8 + r] * p.z + vp.m[12 + r];
    return {(clip[0] / clip[3] * 0.5f + 0.5f) * engine::kReferenceWidth,
            (0.5f - clip[1] / clip[3] * 0.5f) * engine::kReferenceHeight};
}

TEST(PaidAmountOnScreen, TheLabelRisesFromWhereTheWindowDrawsTheBlock) {
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    eng.LoadScene(scenes::kGamePlay);
    window::SceneCollector collector;
    window::SceneFrame frame;
    auto step = [&] {
        eng.Frame(kFrame);
        collector.Collect(eng, engine::kReferenceWidth / engine::kReferenceHeight, frame);
    };
    for (int f = 0; f < 60 * 30 && WorkerManager::Instance->blocksPainted() == 0; ++f) step();
    ASSERT_EQ(WorkerManager::Instance->blocksPainted(), 1);

    PaidAmount& amounts = *PaidAmount::Instance;
    size_t i = 0;
    while (i < amounts.rises().size() && !amounts.rises()[i].live) ++i;
    ASSERT_LT(i, amounts.rises().size());
    const engine::Text& label = *amounts.labels[i];
    int frames = 0;
    for (; amounts.rises()[i].live; ++frames, step()) {
        SCOPED_TRACE("frame " + std::to_string(frames));
        const engine::Vec2 block = Drawn(frame, amounts.rises()[i].anchor);
        const float half = label.size.x * 0.5f;
        const float rise =
            PaidAmount::kRise * engine::Evaluate(engine::Ease::OutQuad, amounts.rises()[i].progress);
        EXPECT_NEAR(label.object().position().x, std::clamp(block.x, half, engine::kReferenceWidth - half),
                    0.5f);
        EXPECT_NEAR(label.object().position().y, block.y - rise, 0.5f);
    }
    EXPECT_GT(frames, 30);
    EventManagerScript::OnMoneyUpdated.Clear();
}

}  // namespace
