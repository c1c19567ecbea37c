#include "engine/assets/asset_files.h"

#include "engine/core/app_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng::assets {

namespace fs = std::filesystem;

std::string AssetError::Text() const {
    std::string text = file;
    if (!field.empty()) {
        text += ": ";
        text += field;
    }
    text += ": ";
    text += message;
    return text;
}

fs::path AssetRoot() { return fs::path(AppContext::Get().AssetsRoot()); }

fs::path AssetPath(std::string_view relative) { return AssetRoot() / fs::path(relative); }

std::string DisplayPath(const fs::path& path) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return path.generic_string();
    fs::path absolute = path.is_absolute() ? path : cwd / path;
    absolute = absolute.lexically_normal();
    fs::path rel = absolute.lexically_relative(cwd);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return absolute.generic_string();
}

namespace {
struct DuplicateKey {
    std::string key;
};
}  // namespace

Result<nlohmann::json> ParseJson(std::string_view text, const std::string& displayName) {
    // The parser keeps the last of two equal keys; authors meant one of them.
    std::vector<std::vector<std::string>> keys;
    auto watch = [&keys](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::object_end) {
            keys.pop_back();
        } else if (event == Event::key && !keys.empty()) {
            const std::string& key = parsed.get_ref<const std::string&>();
            auto& seen = keys.back();
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) throw DuplicateKey{key};
            seen.push_back(key);
        }
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), watch);
    } catch (const DuplicateKey& d) {
        return AssetError{displayName, "", fmt::format("malformed JSON: key \"{}\" is given twice in one object", d.key)};
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text reads "[json.exception.parse_error.101] parse error at
        // line 3, column 5: ..."; authors need only the part from "line".
        std::string what = e.what();
        auto at = what.find("line ");
        std::string message = at != std::string::npos ? what.substr(at) : what;
        return AssetError{displayName, "", "malformed JSON: " + message};
    }
}

Result<nlohmann::json> ReadJsonFile(const fs::path& path) {
    std::string shown = DisplayPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return AssetError{shown, "", "file not found"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return AssetError{shown, "", "cannot be read"};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return AssetError{shown, "", "cannot be read"};
    return ParseJson(buffer.str(), shown);
}

std::vector<std::string> ListJsonFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return names;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path rel = it->path().lexically_relative(folder);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return false;
    }
    // No "." or ".." segments.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace eng::assets
