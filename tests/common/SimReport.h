// Runs `brannock sim` with its report on a data folder, for tests that check a headless run's outcome.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/common/Shell.h"

namespace testutil {

/// The report of `brannock --data-dir DIR sim --start-time 2026-12-22T10:00:00Z --report ARGS`, expected to
/// exit 0 (a discarded JSON value when it printed none).
inline nlohmann::json SimReport(const std::filesystem::path& dir, const std::string& args) {
    const std::string cmd = std::string(BRANNOCK_BINARY) + " --data-dir " + dir.string() +
                            " sim --start-time 2026-12-22T10:00:00Z --report " + args + " 2>/dev/null";
    const ShellResult run = RunShell(cmd);
    EXPECT_EQ(run.code, 0) << cmd;
    return nlohmann::json::parse(run.out, nullptr, false);
}

}  // namespace testutil
