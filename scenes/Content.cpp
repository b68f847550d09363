#include "scenes/Content.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace content {

const std::vector<std::pair<std::string_view, std::string_view>>& EmbeddedFiles();

namespace {
std::filesystem::path& OverrideDir() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

void SetOverrideDir(std::filesystem::path dir) {
    OverrideDir() = std::move(dir);
}

std::string Read(std::string_view name) {
    if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
        throw std::runtime_error("bad content file name: " + std::string(name));
    if (!OverrideDir().empty()) {
        std::ifstream in(OverrideDir() / std::string(name), std::ios::binary);
        if (!in)
            throw std::runtime_error((OverrideDir() / std::string(name)).string() +
                                     ": cannot read content file");
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    for (auto& [n, text] : EmbeddedFiles())
        if (n == name) return std::string(text);
    throw std::runtime_error(std::string(name) + ": no such content file");
}

}  // namespace content
