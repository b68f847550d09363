// Writing the window's pixels to a PNG file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace window {

/// RGBA pixels, top row first.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

/// Flips bottom-up rows (as glReadPixels returns them) to top-down in place.
void FlipRows(PixelImage& image);
/// Writes a PNG; false with the reason in `error`.
bool WritePng(const std::string& path, const PixelImage& image, std::string* error);
/// Reads a PNG into RGBA; an empty image when it cannot.
PixelImage ReadPng(const std::string& path);

}  // namespace window
