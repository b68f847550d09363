/*
 * Runs command lines through the shell, gathers their merged output and exit code, and turns
 * screen positions into pixels. Run does the work and blocks until the child ends; UnderXvfb only
 * supplies its prefix. Tests pair Self with TempDir to start this same binary on an empty
 * directory, then look into the screenshot through ToPixels and At.
 */
#include "Spawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/window/Letterbox.h"

namespace spawn {
namespace {

// An inner quote closes the quoted stretch, adds an escaped quote and reopens it: it's becomes
// 'it'\''s', which the shell reads as one word.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out.append("'\\''");
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

}  // namespace

Result Run(const std::string& prefix, const std::vector<std::string>& argv) {
    std::string cmd = prefix;
    for (auto& a : argv) {
        cmd.push_back(' ');
        cmd.append(Quote(a));
    }
    cmd.append(" 2>&1");
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    // A shell that did not exit normally gives -1, the same as a failed popen. A run that timeout
    // cuts off gives 124.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Result UnderXvfb(const std::vector<std::string>& argv) {
    return Run("LP_NUM_THREADS=2 timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24'", argv);
}

std::string Self() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::filesystem::path TempDir(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("brannock-window-" + name + "-" + std::to_string(getpid()));
    // Clearing first matters when the same name and process id come round again: an old screenshot
    // or prefs file would otherwise be read as new.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

Rgb At(const window::PixelImage& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

PixelRect ToPixels(const window::PixelImage& img, engine::Rect r) {
    window::Letterbox box =
        window::Letterbox::Fit(static_cast<float>(img.width), static_cast<float>(img.height));
    engine::Vec2 a = box.ToWindow({r.x, r.y}), b = box.ToWindow({r.x + r.w, r.y + r.h});
    return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
}

}  // namespace spawn
