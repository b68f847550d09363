/*
 * Hands out the text of a content file by its bare name. The source is the built-in table or, once
 * SetOverrideDir has stored a non-empty path, that folder alone; neither falls back on the other.
 * A file that can't be found or read ends in Fail, as a ContentError starting with the name, while
 * a name that looks like a path is an invalid_argument.
 */
#include "scenes/Content.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "scenes/ContentError.h"

namespace content {

const std::vector<std::pair<std::string_view, std::string_view>>& EmbeddedFiles();

namespace {
std::filesystem::path& OverrideDir() {
    static std::filesystem::path dir;
    return dir;
}

[[noreturn]] void Fail(std::string_view name, const std::string& what) {
    throw scenes::ContentError(std::string(name) + ": " + what);
}

std::string ReadFile(std::string_view name, const std::filesystem::path& dir) {
    const std::filesystem::path path = dir / std::string(name);
    std::error_code ec;
    // The error_code form doesn't throw. When the status can't be determined for another reason
    // than absence, the code goes on to the open, which may give a better reason.
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        Fail(name, "missing from the content folder " + dir.string());
    if (!ec && status.type() != std::filesystem::file_type::regular)
        Fail(name, path.string() + " is not a file");
    // Cleared so that an older error isn't reported as this one's.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int err = errno != 0 ? errno : (ec ? ec.value() : EIO);
        Fail(name, "cannot read " + path.string() + " (" + std::strerror(err) + ")");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) Fail(name, "cannot read " + path.string() + " (read error)");
    return text.str();
}
}  // namespace

void SetOverrideDir(std::filesystem::path dir) {
    OverrideDir() = std::move(dir);
}

bool FromOverrideDir() {
    return !OverrideDir().empty();
}

std::string Read(std::string_view name) {
    // Names come from the game's code, never from content: a path here is a programming slip.
    if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
        throw std::invalid_argument("bad content file name: " + std::string(name));
    if (!OverrideDir().empty()) return ReadFile(name, OverrideDir());
    for (auto& [n, text] : EmbeddedFiles())
        if (n == name) return std::string(text);
    Fail(name, "no such built-in content file");
}

}  // namespace content
