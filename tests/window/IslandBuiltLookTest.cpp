// Each shipped island in the real game window at the start and once every site is built: each site must
// look built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Spawn.h"
#include "app/Game.h"
#include "engine/PlayerPrefs.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "workers/Block.h"
#include "workers/HousePath.h"
#include "workers/IslandProgress.h"

namespace {

using spawn::Rgb;

const std::string kBinary = BRANNOCK_BINARY;
// The moment both pictures are taken: the camera has settled, and a restored finished island has not yet
// hidden its scaffolds (at the end of the balloon's rise) nor shown the next-world panel.
constexpr float kShotAt = 3.0f;

// Where a site's blocks stand on the screen, in reference units.
struct Area {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
    void Add(engine::Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// What a fresh game shows at the moment of the pictures, read headless: every site's screen area (its
// walls, roof and shell, not its stairs, which the builders finish on their way) and the widgets over the
// island, whose pixels change with the money and are no part of a site.
struct Layout {
    std::map<int, Area> sites;
    std::vector<engine::Rect> widgets;
};

Layout ReadLayout(const std::filesystem::path& content) {
    auto dir = spawn::TempDir("built-look-probe");
    app::CommonOptions common;
    common.dataDir = dir;
    common.contentDir = content;
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    eng->LoadScene(scenes::kGamePlay);
    for (int i = 0; i < static_cast<int>(kShotAt * 30); ++i) eng->Frame(1.0f / 30.0f);
    Layout out;
    const engine::Camera* camera = engine::Camera::Main(*eng);
    if (!camera) return out;
    for (HousePath* site : eng->FindObjectsOfType<HousePath>(true)) {
        std::vector<const engine::SceneObject*> todo{&site->object()};
        while (!todo.empty()) {
            const engine::SceneObject* o = todo.back();
            todo.pop_back();
            for (size_t i = 0; i < o->childCount(); ++i) todo.push_back(&o->child(i));
            if (!o->GetComponent<Block>() || o->name().find("Stair") != std::string::npos) continue;
            for (int corner = 0; corner < 8; ++corner) {
                engine::Vec3 unit{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                  corner & 4 ? 0.5f : -0.5f};
                if (auto p = engine::physics::WorldToScreenPoint(*camera, o->TransformPoint(unit)))
                    out.sites[site->index].Add(*p);
            }
        }
    }
    for (engine::Widget* w : eng->FindObjectsOfType<engine::Widget>()) {
        engine::Rect r = w->ScreenRect();
        // The screen-wide canvas and backdrops hold the others; they are no widget over the island.
        if (r.w * r.h < engine::kReferenceWidth * engine::kReferenceHeight / 2) out.widgets.push_back(r);
    }
    return out;
}

spawn::Result Shot(const std::filesystem::path& dir, const std::filesystem::path& content,
                   const std::string& png) {
    return spawn::UnderXvfb({kBinary, "--data-dir", dir.string(), "--content-dir", content.string(), "play",
                             "--start-scene", scenes::kGamePlay, "--screenshot", png, "--at",
                             std::to_string(kShotAt)});
}

// The game's content with the island file under test in the first world's place.
std::filesystem::path ContentWith(const std::filesystem::path& dir, const std::string& island) {
    const std::filesystem::path content = dir / "content", source = BRANNOCK_SOURCE_DIR "/scenes/content";
    std::filesystem::copy(source, content);
    std::filesystem::copy_file(source / island, content / "island.json",
                               std::filesystem::copy_options::overwrite_existing);
    return content;
}

class IslandBuiltLook : public ::testing::TestWithParam<const char*> {};

TEST_P(IslandBuiltLook, EverySiteLooksOtherOnceTheIslandIsBuilt) {
    auto dir = spawn::TempDir("built-look");
    const std::filesystem::path content = ContentWith(dir, GetParam());
    const Layout layout = ReadLayout(content);
    ASSERT_EQ(layout.sites.size(), 10u) << "every site has blocks on the screen";

    const std::string start = (dir / "start.png").string(), built = (dir / "built.png").string();
    spawn::Result first = Shot(dir, content, start);
    ASSERT_EQ(first.exitCode, 0) << first.output;

    // The kept progress of the first session, with every block of every site painted and every site done.
    {
        auto prefs = engine::PlayerPrefs::Open(dir);
        std::string why;
        auto progress = IslandProgress::Parse(prefs->GetString("IslandProgress"), why);
        ASSERT_TRUE(progress.has_value()) << why;
        ASSERT_EQ(progress->sites.size(), 10u);
        for (IslandProgress::Site& s : progress->sites) {
            s.painted = s.blocks;
            s.finished = true;
        }
        prefs->SetString("IslandProgress", progress->ToJson());
        ASSERT_TRUE(prefs->Save());
    }
    spawn::Result second = Shot(dir, content, built);
    ASSERT_EQ(second.exitCode, 0) << second.output;

    window::PixelImage a = window::ReadPng(start), b = window::ReadPng(built);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    std::vector<spawn::PixelRect> widgets;
    for (const engine::Rect& r : layout.widgets) widgets.push_back(spawn::ToPixels(a, r));
    auto underWidget = [&](int x, int y) {
        for (const spawn::PixelRect& r : widgets)
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        return false;
    };
    for (const auto& [index, area] : layout.sites) {
        spawn::PixelRect r = spawn::ToPixels(a, {area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0});
        r = {std::clamp(r.x0, 0, a.width), std::clamp(r.y0, 0, a.height), std::clamp(r.x1, 0, a.width),
             std::clamp(r.y1, 0, a.height)};
        int seen = 0, changed = 0;
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                if (underWidget(x, y)) continue;
                ++seen;
                Rgb p = spawn::At(a, x, y), q = spawn::At(b, x, y);
                changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
            }
        }
        SCOPED_TRACE("site " + std::to_string(index) + " at pixels " + std::to_string(r.x0) + "," +
                     std::to_string(r.y0) + " to " + std::to_string(r.x1) + "," + std::to_string(r.y1));
        ASSERT_GT(seen, 200) << "the site shows on the screen";
        // A quarter of what shows of the site's area: whole walls and roofs, not a scaffold pole or a spark.
        EXPECT_GT(changed, seen / 4) << changed << " of " << seen << " pixels changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, IslandBuiltLook,
                         ::testing::Values("island.json", "island_2.json", "island_3.json"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
