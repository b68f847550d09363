// Runs a shell command line and collects what it prints, for tests that drive the brannock command.
#pragma once
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <string>

namespace testutil {

/// What a command line left: its exit code (-1 when it did not exit normally) and its standard output.
struct ShellResult {
    int code;
    std::string out;
};

/// Runs `line` through /bin/sh and reads its standard output to the end.
inline ShellResult RunShell(const std::string& line) {
    FILE* p = popen(line.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace testutil
