/*
 * Cuts a tagged string into runs that each carry their full style, so a reader of the result needs
 * no memory of earlier tags. ParseRichText scans once, gathering plain characters in a buffer and
 * keeping a stack of styles; a recognised tag first flushes the buffer under the current style,
 * then pushes, pops or emits a run of its own. Colour and size values go through small parsers
 * that return nothing for bad input, which leaves the inherited style in place.
 */
#include "app/window/rich_text.h"

#include <charconv>
#include <cstdlib>

namespace app::window {

namespace {

// The same tag names the label strips from its plain text.
constexpr std::string_view kTagNames[] = {"b",   "i",   "u",   "s",    "color", "size",  "alpha",
                                          "mark", "sup", "sub", "font", "align", "br",    "sprite"};

struct Style {
    bool bold = false;
    bool italic = false;
    std::optional<eng::Color> color;
    float sizeScale = 1.0f;
    float absoluteSize = 0.0f;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Removes one matching pair of single or double quotes. A lone or mismatched quote stays in the
// value.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<float> ParseNumber(std::string_view v) {
    if (v.empty()) return std::nullopt;
    // strtof needs a terminating zero, which a view into a longer string does not have.
    std::string s(v);
    char* end = nullptr;
    const float value = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

// Names match in either case, as Lower runs first, and hex digits do too. A '#' commits to hex: a
// bad digit or another length gives nothing and never falls through to the names.
std::optional<eng::Color> ParseTagColor(std::string_view value) {
    value = Unquote(value);
    if (!value.empty() && value[0] == '#') {
        std::string_view hex = value.substr(1);
        std::vector<int> digits;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            digits.push_back(d);
        }
        // Reads two digits from i, so it may be called only once the length is known. "#FF8000"
        // gives 255/255, 128/255 and 0.
        auto byte = [&](std::size_t i) { return float(digits[i] * 16 + digits[i + 1]) / 255.0f; };
        // Dividing by 15 equals doubling the digit: 8/15 is the same as 0x88/255.
        if (digits.size() == 3)
            return eng::Color{digits[0] / 15.0f, digits[1] / 15.0f, digits[2] / 15.0f, 1.0f};
        if (digits.size() == 6) return eng::Color{byte(0), byte(2), byte(4), 1.0f};
        if (digits.size() == 8) return eng::Color{byte(0), byte(2), byte(4), byte(6)};
        return std::nullopt;
    }
    const std::string name = Lower(value);
    struct Named {
        const char* name;
        eng::Color color;
    };
    static const Named kNames[] = {
        {"white", {1, 1, 1, 1}},           {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},           {"blue", {0, 0, 1, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},       {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Named& n : kNames)
        if (name == n.name) return n.color;
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    // The bottom entry is the default style and is never popped, so stack.back() is valid even
    // with surplus closing tags.
    std::vector<Style> stack{Style{}};
    std::string pending;

    // Must run before the stack changes, because the buffered text takes its style from the top
    // entry.
    auto flush = [&] {
        if (pending.empty()) return;
        const Style& s = stack.back();
        TextRun run;
        run.text = std::move(pending);
        run.bold = s.bold;
        run.italic = s.italic;
        run.color = s.color;
        run.sizeScale = s.sizeScale;
        run.absoluteSize = s.absoluteSize;
        runs.push_back(std::move(run));
        pending.clear();
    };
    // Copies the top style before changing it, so nested tags add up: italic inside bold is both.
    auto push = [&](auto change) {
        Style s = stack.back();
        change(s);
        stack.push_back(s);
    };
    auto pop = [&] {
        if (stack.size() > 1) stack.pop_back();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            flush();
            TextRun br;
            br.lineBreak = true;
            runs.push_back(br);
            ++i;
            continue;
        }
        if (c != '<') {
            pending += c;
            ++i;
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        // With no '>' left in the text, this '<' cannot start a tag and is kept as a character.
        if (close == std::string_view::npos) {
            pending += c;
            ++i;
            continue;
        }
        std::string_view body = text.substr(i + 1, close - i - 1);
        const bool closing = !body.empty() && body[0] == '/';
        if (closing) body.remove_prefix(1);
        // The name ends at '=' or a space. For <color="#FF0000"> nameEnd is 5, the name is "color"
        // and the value loses its quotes. Names are compared exactly, so <B> stays text.
        const std::size_t nameEnd = body.find_first_of("= ");
        const std::string_view name = body.substr(0, nameEnd);
        const bool hasValue = nameEnd != std::string_view::npos && body[nameEnd] == '=';
        const std::string_view value = hasValue ? Unquote(body.substr(nameEnd + 1)) : std::string_view{};

        bool known = false;
        for (std::string_view n : kTagNames) known = known || n == name;
        int spriteIndex = -1;
        if (known && name == "sprite") {
            // A sprite needs a whole, non-negative index. <sprite=2x>, <sprite> and </sprite> are
            // shown as text.
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), spriteIndex);
            if (closing || !hasValue || ec != std::errc() || ptr != value.data() + value.size() || spriteIndex < 0)
                known = false;
        }
        if (!known) {
            // Only the '<' is consumed, so a real tag further on is still found. In "a < b
            // <b>x</b>" the first '<' pairs with the '>' of <b>, is rejected as a tag, and the
            // scan then reaches <b> itself.
            pending += '<';
            ++i;
            continue;
        }
        flush();
        if (name == "sprite") {
            TextRun run;
            run.sprite = spriteIndex;
            const Style& s = stack.back();
            run.color = s.color;
            run.sizeScale = s.sizeScale;
            run.absoluteSize = s.absoluteSize;
            runs.push_back(run);
        } else if (name == "br") {
            if (!closing) {
                TextRun br;
                br.lineBreak = true;
                runs.push_back(br);
            }
        } else if (closing) {
            // Removes the innermost style whatever name the closing tag has.
            pop();
        } else {
            // Pushes even when the tag changes nothing, as for <u> or an unreadable colour, so
            // that its closing tag removes this entry and not an outer one.
            push([&](Style& s) {
                if (name == "b") s.bold = true;
                if (name == "i") s.italic = true;
                if (name == "color") {
                    if (auto color = ParseTagColor(value)) s.color = color;
                }
                if (name == "size") {
                    std::string_view v = value;
                    const bool percent = !v.empty() && v.back() == '%';
                    if (percent) v.remove_suffix(1);
                    if (auto number = ParseNumber(v); number && *number > 0.0f) {
                        if (percent) {
                            // Percentages multiply: 50% inside 50% gives 0.25. A pixel size
                            // instead replaces the inherited size and resets the scale to 1, so
                            // <size=50%> inside <size=40> yields 40 with a scale of 0.5.
                            s.sizeScale *= *number / 100.0f;
                        } else {
                            s.absoluteSize = *number;
                            s.sizeScale = 1.0f;
                        }
                    }
                }
            });
        }
        i = close + 1;
        continue;
    }
    // Emits the text after the last tag. Tags left open need no closing.
    flush();
    return runs;
}

}  // namespace app::window
