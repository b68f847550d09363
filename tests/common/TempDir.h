// A fresh temporary folder per use, unique across processes (mkdtemp), removed when the object goes away.
// Tests run in parallel under ctest -j, so folder names must never come from an address or a test name.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testutil {

/// Creates and returns a fresh folder <tmp>/brannock-<tag>-XXXXXX; the caller removes it.
inline std::filesystem::path MakeTempDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("brannock-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
}

class TempDir {
  public:
    /// Creates <tmp>/brannock-<tag>-XXXXXX.
    explicit TempDir(const std::string& tag = "test") : path_(MakeTempDir(tag)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder.
    const std::filesystem::path& path() const { return path_; }
    /// A path inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testutil
