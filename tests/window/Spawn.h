// Starting the fixture or the game under a virtual X display, and reading what they left behind.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/window/Screenshot.h"
#include "engine/Ui.h"

namespace spawn {

/// Exit code and everything the child wrote to stdout and stderr.
struct Result {
    int exitCode = -1;
    std::string output;
};

/// Runs argv (quoted for the shell) with `prefix` in front, e.g. an env or xvfb-run invocation.
Result Run(const std::string& prefix, const std::vector<std::string>& argv);
/// Runs argv under `xvfb-run -a -s "-screen 0 1280x1024x24"`.
Result UnderXvfb(const std::vector<std::string>& argv);
/// This test executable, which runs the fixture with `--fixture`.
std::string Self();
/// A fresh, empty directory for one test.
std::filesystem::path TempDir(const std::string& name);

/// A pixel of an RGBA image.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb At(const window::PixelImage& img, int x, int y);
/// A reference-unit rectangle mapped into a screenshot that shows the whole reference screen letterboxed.
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect ToPixels(const window::PixelImage& img, engine::Rect r);
/// How many pixels in `r` satisfy `pred`.
template <class Pred>
int Count(const window::PixelImage& img, PixelRect r, Pred pred) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            if (pred(At(img, x, y))) ++n;
    return n;
}

}  // namespace spawn
