#pragma once
// Where assets live and how a file becomes JSON.

#include "engine/assets/asset_error.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng::assets {

// The assets folder: the application context's root (HA_ASSETS, else
// "./assets"; tests may point it elsewhere).
std::filesystem::path AssetRoot();

// `relative` under the root, e.g. "resources/AppConfig.json".
std::filesystem::path AssetPath(std::string_view relative);

// A path as authors see it in messages: relative to the working directory when
// below it ("assets/scenes/Level01.json"), else as given.
std::string DisplayPath(const std::filesystem::path& path);

// How deep arrays and objects may nest in an asset file (a tree of children
// nests two levels per generation, so 127 generations fit). Deeper files are
// refused with an error rather than walked by recursive code.
constexpr std::size_t kMaxJsonDepth = 256;

// Reads and parses a JSON file. Errors name the file and, for syntax errors,
// the line and column; a key given twice in one object, nesting deeper than
// kMaxJsonDepth and a number beyond the range of a double (named with its
// field) are errors too.
Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& path);
Result<nlohmann::json> ParseJson(std::string_view text, const std::string& displayName);

// Names (file stems, with the folder relative to `folder`, '/'-separated, no
// extension) of the .json files under `folder`, in byte order of their names;
// subfolders are searched too. Empty when the folder does not exist.
std::vector<std::string> ListJsonFiles(const std::filesystem::path& folder);

// Refuses names that would leave their folder ("../x", "/etc/x", "a\\b"):
// authored names are always relative and forward-slashed.
bool IsSafeAssetName(std::string_view name);

}  // namespace eng::assets
