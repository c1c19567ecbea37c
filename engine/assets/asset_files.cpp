/*
 * Turns asset paths into parsed JSON, or into an AssetError that names the file. ReadJsonFile
 * reads the file and hands its text to ParseJson, which runs the library's event parser with a
 * DocumentBuilder as the receiver. The builder grows the document in place, tracks which arrays
 * and objects are open, and on a failure stores the error and returns false, which stops the
 * parser; ParseJson then collects that error. The other functions find the assets folder, shorten
 * paths for messages, list the .json files of a folder and check authored names.
 */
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
    // An empty field goes together with its separator, so a whole-file error reads "a.json: file
    // not found" with a single colon between the parts.
    if (!field.empty()) {
        text += ": ";
        text += field;
    }
    text += ": ";
    text += message;
    return text;
}

fs::path AssetRoot() { return fs::path(AppContext::Get().AssetsRoot()); }

// The path operator "/" drops its left side when the right side is absolute, so `relative` must be
// relative for the result to lie under the root.
fs::path AssetPath(std::string_view relative) { return AssetRoot() / fs::path(relative); }

std::string DisplayPath(const fs::path& path) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // Without a working directory there is nothing to be relative to, so the path is shown as it
    // came.
    if (ec) return path.generic_string();
    fs::path absolute = path.is_absolute() ? path : cwd / path;
    // Purely textual, so it also works for a file that does not exist; symbolic links are not
    // followed.
    absolute = absolute.lexically_normal();
    fs::path rel = absolute.lexically_relative(cwd);
    // With /game as working directory, /game/assets/a.json becomes "assets/a.json". /other/a.json
    // would become "../other/a.json", which starts with "..", so the absolute form is shown
    // instead. The result is empty when the two share no root, as with different drives.
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return absolute.generic_string();
}

namespace {

// Builds the document from the parser's events, iteratively (the parser keeps
// no stack of its own calls either), refusing a key given twice in one object
// (a map lookup per key) and nesting deeper than kMaxJsonDepth. The library's
// own callback parser rescans an array at every element's end, which made
// long arrays quadratic.
class DocumentBuilder {
public:
    using json = nlohmann::json;

    // Keeps a reference and a view, so both the root and the text must outlive the builder. The
    // text is needed only to turn an error position into a line and column.
    DocumentBuilder(json& root, std::string_view text) : root_(root), text_(text) {}

    bool null() { return Place(nullptr) != nullptr; }
    bool boolean(bool value) { return Place(value) != nullptr; }
    bool number_integer(json::number_integer_t value) { return Place(value) != nullptr; }
    bool number_unsigned(json::number_unsigned_t value) { return Place(value) != nullptr; }
    bool number_float(json::number_float_t value, const json::string_t&) { return Place(value) != nullptr; }
    bool string(json::string_t& value) { return Place(std::move(value)) != nullptr; }
    bool binary(json::binary_t& value) { return Place(json::binary(std::move(value))) != nullptr; }
    // The size argument goes unused: a text parser cannot know the element count when the bracket
    // opens.
    bool start_object(std::size_t) { return Open(json::value_t::object); }
    bool start_array(std::size_t) { return Open(json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(json::string_t& key) {
        const json& object = *open_.back();
        // Place stores through emplace, which keeps the first value of a repeated key, so without
        // this check {"a": 1, "a": 2} would quietly load as 1.
        if (object.find(key) != object.end())
            return Fail("", fmt::format("malformed JSON: key \"{}\" is given twice in one object", key));
        key_ = std::move(key);
        return true;
    }
    // Called for the parser's own errors. When one of the handlers above returns false the parser
    // just stops, so a message already stored by Fail is not overwritten here.
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) {
            // A number beyond a double: an error on the field, like any number out of range.
            const auto [line, column] = LineAndColumn(position);
            // The position lies just past the number. For 1e999 at the start of a line the column
            // comes out as 6, and taking off the token's 5 characters gives 1, where the number
            // begins.
            return Fail(Path(), fmt::format("{} is out of range for a number (line {}, column {})", token, line,
                                            column > token.size() ? column - token.size() : 1));
        }
        // The library's text reads "[json.exception.parse_error.101] parse error at line 3,
        // column 5: ..."; authors need only the part from "line".
        std::string what = e.what();
        const auto at = what.find("line ");
        return Fail("", "malformed JSON: " + (at != std::string::npos ? what.substr(at) : what));
    }

    AssetError Error(const std::string& file) const { return AssetError{file, errorField_, errorMessage_}; }

private:
    // Stores a value at the current spot and returns its address: as the root when nothing is
    // open, else at the end of the open array or under key_ in the open object. Appending can move
    // an array's elements, but a container grows only while none of its children is open, so the
    // pointers in open_ stay valid.
    template <class V>
    json* Place(V&& value) {
        if (open_.empty()) {
            root_ = json(std::forward<V>(value));
            return &root_;
        }
        json& top = *open_.back();
        if (top.is_array()) {
            top.emplace_back(std::forward<V>(value));
            return &top.back();
        }
        return &top.get_ref<json::object_t&>().emplace(std::move(key_), std::forward<V>(value)).first->second;
    }
    bool Open(json::value_t type) {
        // Checked before anything is placed: with 256 containers open, the next one is refused.
        if (open_.size() >= kMaxJsonDepth)
            return Fail("", fmt::format("malformed JSON: arrays and objects nest deeper than {} levels at {}",
                                        kMaxJsonDepth, Path().substr(0, 60) + "..."));
        // Must come before Place, which lengthens the array and moves key_ away; afterwards Part
        // would name the wrong slot.
        std::string part = Part();
        open_.push_back(Place(json(type)));
        parts_.push_back(std::move(part));
        return true;
    }
    // open_ and parts_ are pushed and popped together, so equal indexes belong to the same
    // container.
    bool Close() {
        open_.pop_back();
        parts_.pop_back();
        return true;
    }
    // Where the next value goes: "[3]" in an array, the key in an object.
    std::string Part() const {
        if (open_.empty()) return {};
        if (open_.back()->is_array()) return fmt::format("[{}]", open_.back()->size());
        return key_;
    }
    // Joins the open containers' parts with the slot of the next value. The root's part is empty
    // and skipped, so "", "objects", "[2]" and the key "mass" give "objects[2].mass".
    std::string Path() const {
        std::string path;
        auto add = [&path](const std::string& part) {
            if (part.empty()) return;
            if (!path.empty() && part.front() != '[') path += '.';
            path += part;
        };
        for (const std::string& part : parts_) add(part);
        add(Part());
        return path;
    }
    std::pair<std::size_t, std::size_t> LineAndColumn(std::size_t position) const {
        position = std::min(position, text_.size());
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < position; ++i)
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        return {line, position - lineStart + 1};
    }
    bool Fail(std::string field, std::string message) {
        errorField_ = std::move(field);
        errorMessage_ = std::move(message);
        return false;
    }

    json& root_;
    std::string_view text_;
    std::vector<json*> open_;         // the open arrays and objects, outermost first
    std::vector<std::string> parts_;  // where each of them sits in its parent
    std::string key_;
    std::string errorField_;
    std::string errorMessage_;
};

}  // namespace

Result<nlohmann::json> ParseJson(std::string_view text, const std::string& displayName) {
    nlohmann::json root;
    DocumentBuilder builder(root, text);
    try {
        // False covers syntax errors and events the builder refused alike; in both cases the
        // builder holds the message.
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return builder.Error(displayName);
    } catch (const std::exception& e) {
        return AssetError{displayName, "", fmt::format("malformed JSON: {}", e.what())};
    }
    return root;
}

Result<nlohmann::json> ReadJsonFile(const fs::path& path) {
    std::string shown = DisplayPath(path);
    std::error_code ec;
    // Also false for a folder or when the path cannot be queried, so these read as "file not
    // found" too.
    if (!fs::is_regular_file(path, ec)) return AssetError{shown, "", "file not found"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return AssetError{shown, "", "cannot be read"};
    std::ostringstream buffer;
    // An empty file gets through here and is refused by the parser as malformed.
    buffer << in.rdbuf();
    if (in.bad()) return AssetError{shown, "", "cannot be read"};
    return ParseJson(buffer.str(), shown);
}

std::vector<std::string> ListJsonFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return names;
    // With the error code passed in, a folder that cannot be opened or stepped through ends the
    // walk without a throw, and the names found so far are returned.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path rel = it->path().lexically_relative(folder);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    // Directory order is unspecified, so sorting is what makes the result the same on each run and
    // platform.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsSafeAssetName(std::string_view name) {
    // A backslash separates folders on Windows, a colon can name a drive, and a zero byte would
    // cut the name short in system calls.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return false;
    }
    // No "." or ".." segments.
    std::size_t start = 0;
    // "<=" lets a trailing slash yield one last empty segment: for "a/" the second pass starts at
    // 2, the name's size, finds an empty part and refuses the name.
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
