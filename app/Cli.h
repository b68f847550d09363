// The `brannock` command line.
#pragma once

namespace app {

/// Parses the command line and runs the chosen subcommand; returns the exit code.
int RunCli(int argc, char** argv);

}  // namespace app
