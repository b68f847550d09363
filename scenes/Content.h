// Authored content files (island layout, UI layout, option tables): compiled into the binary,
// or read from a content directory given on the command line for editing without a rebuild.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace content {

/// Reads content files from `dir` instead of the built-in copies (empty: built-in).
void SetOverrideDir(std::filesystem::path dir);
/// Whether content files come from a content directory (being edited) rather than the built-in copies.
bool FromOverrideDir();
/// The text of a content file such as "island.json"; a file that is missing or cannot be read is a
/// scenes::ContentError whose one line starts with `name` and says which path failed and why.
std::string Read(std::string_view name);

}  // namespace content
