// The island generator (scripts/island/gen.py) writes exactly the shipped island files again, so a file is
// never edited by hand behind it and a seed with its theme always makes the same island.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shipped {
    const char* file;
    int seed;
    const char* theme;
};

TEST(IslandGenerator, WritesTheShippedIslandsAgainFromTheirSeedAndTheme) {
    if (testutil::RunShell("command -v python3 >/dev/null 2>&1").code != 0)
        GTEST_SKIP() << "no python3 to run the generator";
    const testutil::TempDir dir("island-gen");
    for (const Shipped& s : {Shipped{"island.json", 1, "meadow"}, Shipped{"island_2.json", 2, "autumn"},
                             Shipped{"island_3.json", 3, "frost"}}) {
        SCOPED_TRACE(s.file);
        const std::filesystem::path out = dir.path() / s.file;
        const testutil::ShellResult run = testutil::RunShell(
            "python3 '" BRANNOCK_SOURCE_DIR "/scripts/island/gen.py' --seed " + std::to_string(s.seed) +
            " --theme " + s.theme + " --out '" + out.string() + "' 2>&1");
        ASSERT_EQ(run.code, 0) << run.out;
        const std::string made = ReadText(out);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == ReadText(BRANNOCK_SOURCE_DIR "/scenes/content/" + std::string(s.file)))
            << "run python3 scripts/island/gen.py to write the shipped islands again";
    }
}

}  // namespace
