/*
 * Turns rows of RGBA bytes around, writes them to a PNG file and reads one back, with stb doing
 * the encoding and decoding.
 */
#include "app/window/Screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace window {

void FlipRows(PixelImage& image) {
    size_t row = static_cast<size_t>(image.width) * 4;
    // Stops at half the height: with 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays.
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (image.height - 1 - y) * row);
}

bool WritePng(const std::string& path, const PixelImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        if (error) *error = "empty image";
        return false;
    }
    // Cleared first, so that an older failure's code isn't reported as this one's reason.
    errno = 0;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = errno ? std::strerror(errno) : "cannot write the file";
        return false;
    }
    return true;
}

PixelImage ReadPng(const std::string& path) {
    PixelImage out;
    int n = 0;
    // The final 4 forces RGBA output whatever the file holds; n receives the file's own channel
    // count.
    unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &n, 4);
    if (!data) return {};
    out.rgba.assign(data, data + static_cast<size_t>(out.width) * out.height * 4);
    stbi_image_free(data);
    return out;
}

}  // namespace window
