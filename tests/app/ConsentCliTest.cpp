// The consent gate as `brannock` runs it: where the region comes from, a scripted player who accepts and one
// who does not, the report's consent fields, and an attribution key that never leaves the process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/Game.h"
#include "app/Players.h"
#include "app/Report.h"
#include "engine/Engine.h"
#include "scenes/GameScenes.h"
#include "services/TenjinIntegration.h"
#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

struct Result {
    // The status from testutil::RunShell; the tests here expect 0 for a finished run and 2 for a
    // bad option.
    int code;
    std::string out;
};

// Runs `env` (variables to set or unset, as the env command takes them) then brannock with `args`; stdout
// only, or stdout and stderr when `withStderr`. The region the machine would give is always unset first.
Result Brannock(const std::string& env, const std::string& args, bool withStderr = false) {
    // The leading exec redirects stderr for the whole shell line, so it covers the env command as
    // well as the program. Env applies its assignments from left to right, so a LANG in `env`
    // replaces the C.UTF-8 given here, and a BRANNOCK_REGION in `env` is set again after the
    // unset.
    const std::string cmd = std::string(withStderr ? "exec 2>&1; " : "exec 2>/dev/null; ") +
                            "env -u BRANNOCK_REGION -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 " + env + " " +
                            BRANNOCK_BINARY + " " + args;
    const testutil::ShellResult run = testutil::RunShell(cmd);
    return {run.code, run.out};
}

nlohmann::json Report(const Result& r) {
    EXPECT_EQ(r.code, 0) << r.out;
    // With exceptions off, text that is not JSON gives a discarded value instead of a throw, and
    // is_object() is false for it.
    return nlohmann::json::parse(r.out, nullptr, false);
}

TEST(ConsentCli, TheRegionComesFromTheOptionTheEnvironmentOrTheLocaleAndTheSimAcceptsOnlyWhenTold) {
    const struct {
        const char* name;
        const char* env;
        const char* args;
        const char* scene;
        // Stays 0 in two different situations: the consent scene is still waiting, or it was never
        // shown. `shown` tells them apart, as in the NO row, where --accept-consent finds nothing
        // to accept.
        int accepted;
        bool shown;
    } cases[] = {
        {"accepted", "", "--region GB --accept-consent", scenes::kGamePlay, 1, true},
        {"not accepted: waits", "", "--region GB", scenes::kConsent, 0, true},
        {"lower case on the command line", "", "--region uk", scenes::kConsent, 0, true},
        {"outside the consent regions", "", "--region NO --accept-consent", scenes::kGamePlay, 0, false},
        {"no region at all", "", "", scenes::kGamePlay, 0, false},
        {"the environment", "BRANNOCK_REGION=de", "", scenes::kConsent, 0, true},
        {"the option before the environment", "BRANNOCK_REGION=DE", "--region US", scenes::kGamePlay, 0,
         false},
        {"the locale's territory", "LANG=en_GB.UTF-8", "", scenes::kConsent, 0, true},
        {"the environment before the locale", "LANG=en_GB.UTF-8 BRANNOCK_REGION=US", "", scenes::kGamePlay, 0,
         false},
        {"no region named in the environment", "LANG=fr_FR.UTF-8 BRANNOCK_REGION=none", "", scenes::kGamePlay,
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, because an accepted consent is stored there and would let
        // a later GB run skip the scene.
        testutil::TempDir dir("consent-cli");
        const nlohmann::json r = Report(Brannock(c.env, "sim --data-dir " + dir.path().string() +
                                                            " --seconds 30 --report " + std::string(c.args)));
        // Stops before the lookups below, since indexing a const json value that is not an object
        // throws.
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["scene"], c.scene);
        EXPECT_EQ(r["gdpr_accepted"], c.accepted);
        EXPECT_EQ(r["consentShown"], c.shown);
    }
}

TEST(ConsentCli, AnAcceptedConsentIsStoredAndTheNextStartGoesStraightOn) {
    testutil::TempDir dir("consent-cli");
    const std::string d = "--data-dir " + dir.path().string();
    // The report's content is not needed here, but Report still checks that the run exited with 0.
    Report(Brannock("", "sim " + d + " --seconds 8 --region GB --accept-consent --report"));
    for (const char* key : {"gdpr_agreement", "gdpr_accepted"})
        EXPECT_EQ(Brannock("", "prefs get " + std::string(key) + " " + d).out, "1\n") << key;
    // Run without --accept-consent, so reaching the game play scene has to come from what the
    // first run stored.
    const nlohmann::json again = Report(Brannock("", "sim " + d + " --seconds 8 --region GB --report"));
    EXPECT_EQ(again["scene"], scenes::kGamePlay);
    EXPECT_EQ(again["consentShown"], false);
}

TEST(ConsentCli, ARegionThatIsNoTwoLetterCodeIsABadOption) {
    // The arguments are pasted into a shell line, so the quoted pair reaches the program as an
    // empty argument rather than as a missing one.
    for (const char* bad : {"GBR", "G", "1A", "\"\"", "G-"}) {
        SCOPED_TRACE(bad);
        const Result r = Brannock("", "sim --seconds 1 --region " + std::string(bad), true);
        EXPECT_EQ(r.code, 2);
        // A single newline in stdout and stderr together: one line of complaint, with nothing else
        // printed around it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_NE(r.out.find("--region"), std::string::npos) << r.out;
    }
}

TEST(ConsentCli, RegionCodesAndLocaleTerritoriesReadAsUpperCaseCodesOrNothing) {
    // The last entry is one letter in UTF-8 but two bytes long, and "G " also has length two, so a
    // check of the length alone would let both through.
    const struct {
        const char* text;
        std::optional<std::string> code;
    } codes[] = {{"GB", "GB"},         {"gb", "GB"},          {"Gb", "GB"},
                 {"G", std::nullopt},  {"GBR", std::nullopt}, {"", std::nullopt},
                 {"1A", std::nullopt}, {"G ", std::nullopt},  {"\xc3\x9f", std::nullopt}};
    for (const auto& c : codes) EXPECT_EQ(app::RegionCode(c.text), c.code) << c.text;
    // The territory is what follows the underscore, up to a dot or an at sign: sr_RS.UTF-8@latin
    // gives RS. In es_419 that part is three digits, which is no two-letter code.
    const struct {
        const char* locale;
        std::optional<std::string> region;
    } locales[] = {{"en_GB.UTF-8", "GB"},   {"de_DE@euro", "DE"},     {"sr_RS.UTF-8@latin", "RS"},
                   {"pt_br", "BR"},         {"C", std::nullopt},      {"C.UTF-8", std::nullopt},
                   {"POSIX", std::nullopt}, {"es_419", std::nullopt}, {"en", std::nullopt},
                   {"", std::nullopt}};
    for (const auto& c : locales) EXPECT_EQ(app::LocaleRegion(c.locale), c.region) << c.locale;
}

// Every file under `dir`, read whole.
std::vector<std::pair<std::filesystem::path, std::string>> Files(const std::filesystem::path& dir) {
    std::vector<std::pair<std::filesystem::path, std::string>> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode and the stream buffer iterator keep every byte, white space included, so a
        // search sees exactly what is on disk.
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return out;
}

TEST(ConsentCli, AValidAttributionKeyIsUsedButFoundNowhereInTheDataDirectoryOrTheReport) {
    const std::string key = "Q7W2E9R4T1Y6U3I8O5P0A2S7D4F9G1H6";
    testutil::TempDir dir("consent-key");
    app::CommonOptions common;
    common.dataDir = dir.path();
    // Declared outside the block so that it outlives the engine. The files are read after the
    // engine is destroyed, which brings anything written at quit or on destruction into the
    // search.
    std::string report;
    {
        auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
        eng->ProcessWide<AttributionSettings>().apiKey = key;
        app::InstallRegion(*eng, "GB");
        eng->LoadScene(app::FirstScene(*eng));
        auto player = app::AcceptingConsent(app::MakePlayer("greedy", 1));
        // 1200 frames of 1/30 second are 40 seconds of game time, enough to pass the consent
        // scene, the first connect and the pause.
        for (int frame = 0; frame < 40 * 30; ++frame) {
            // Frame 750 is 25 seconds in, ten after the first connect. Pausing and resuming
            // between two frames is the return that brings the second connect.
            if (frame == 25 * 30) {
                eng->SendPause(true);
                eng->SendPause(false);
            }
            player->Act(*eng);
            eng->Frame(1.0f / 30.0f);
        }
        // Without an accepted consent the opted-in calls expected below would have no reason to
        // appear, so this is settled first.
        ASSERT_EQ(eng->activeSceneName(), scenes::kGamePlay);
        nlohmann::json r = app::CollectState(*eng);
        // Merges the services' fields into the state's, so one search of the dumped text covers
        // both.
        r.update(app::CollectServices(*eng));
        report = r.dump();
        eng->SendQuit();
    }
    EXPECT_EQ(report.find(key), std::string::npos);

    // The stand-in saw the opted-in connects: 15 seconds in and at the return.
    std::ifstream in(dir / app::kAttributionFile);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line);
        // Looks for the field itself, which would also catch a key written in a shortened or
        // altered form that the text search at the end would miss.
        EXPECT_FALSE(j.contains("key")) << line;
        calls.push_back(j["call"]);
    }
    // The same four calls twice, in order, with optIn before connect both times.
    EXPECT_EQ(calls, (std::vector<std::string>{"getInstance", "getInstance", "optIn", "connect",
                                               "getInstance", "getInstance", "optIn", "connect"}));
    const auto files = Files(dir.path());
    // Keeps the search below from passing merely because the directory held few files or none.
    ASSERT_GE(files.size(), 3u) << "the log, the store and the stand-in's file";
    for (const auto& [path, text] : files) EXPECT_EQ(text.find(key), std::string::npos) << path;
}

}  // namespace
