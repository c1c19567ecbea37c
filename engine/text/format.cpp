/*
 * Fills numbered placeholders in one left-to-right scan. FormatArgs copies literal characters as
 * it meets them and parses each candidate placeholder, then sends a bare index to ArgText and an F
 * specifier to FixedArgText. Both visit the variant held by FormatArg. Their text is appended
 * without being scanned again, so braces inside an argument stay literal.
 */
#include "engine/text/format.h"

#include "engine/log/log.h"
#include "engine/text/number_text.h"

#include <unordered_set>

namespace eng::text {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Warns once per pattern, so a label formatted every frame logs one line.
void WarnOnce(std::string_view pattern, std::string_view placeholder, std::string_view why) {
    static std::unordered_set<std::string> warned;
    // At 1024 remembered patterns new ones are no longer reported, which bounds the set when
    // patterns are built at run time. The pattern alone is the key, so its second bad placeholder
    // logs nothing.
    if (warned.size() >= 1024 || !warned.emplace(pattern).second) return;
    log::Warning("text \"{}\": placeholder {} {}; copied unchanged", pattern, placeholder, why);
}

std::string FixedArgText(const FormatArg& arg, int decimals) {
    struct Visitor {
        int decimals;
        std::string operator()(long long v) const { return FixedText(v, decimals); }
        // Unsigned values stay unsigned: long long would turn the largest ones negative, and
        // double would lose digits past 2^53. The fraction is only zeros, so 7 with two decimals
        // gives 7.00.
        std::string operator()(unsigned long long v) const {
            std::string text = fmt::format("{}", v);
            if (decimals > 0) text.append(1, '.').append(static_cast<size_t>(decimals), '0');
            return text;
        }
        std::string operator()(float v) const { return FixedText(static_cast<double>(v), decimals); }
        std::string operator()(double v) const { return FixedText(v, decimals); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{decimals}, arg.Get());
}

}  // namespace

std::string ArgText(const FormatArg& arg) {
    struct Visitor {
        std::string operator()(long long v) const { return fmt::format("{}", v); }
        std::string operator()(unsigned long long v) const { return fmt::format("{}", v); }
        // Kept apart from double: 0.1f prints as 0.1, but widened first it would print as
        // 0.10000000149011612.
        std::string operator()(float v) const { return FloatText(v); }
        std::string operator()(double v) const { return DoubleText(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, arg.Get());
}

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // Grammar: '{' digits [':' specifier] '}'; anything else is literal text.
        size_t j = i + 1;
        size_t index = 0;
        // Reads at most nine digits, so index cannot overflow. A tenth digit stays at j, fails the
        // closing-brace test below and leaves the placeholder as literal text.
        while (j < pattern.size() && IsDigit(pattern[j]) && j - i <= 9)
            index = index * 10 + (pattern[j++] - '0');
        const bool hasIndex = j > i + 1;
        size_t specBegin = j, specEnd = j;
        if (hasIndex && j < pattern.size() && pattern[j] == ':') {
            specBegin = ++j;
            while (j < pattern.size() && pattern[j] != '}' && pattern[j] != '{') ++j;
            specEnd = j;
        }
        // Emits only the opening brace and resumes right after it, so a placeholder further in is
        // still found: {{0}} with argument 5 gives {5}, and {0:{1} copies {0: before formatting
        // index 1.
        if (!hasIndex || j >= pattern.size() || pattern[j] != '}') {
            out += c;
            ++i;
            continue;
        }
        const std::string_view placeholder = pattern.substr(i, j + 1 - i);
        const std::string_view specifier = pattern.substr(specBegin, specEnd - specBegin);
        i = j + 1;
        if (index >= args.size()) {
            WarnOnce(pattern, placeholder, fmt::format("has no argument ({} given)", args.size()));
            out += placeholder;
            continue;
        }
        // The character before specBegin tells two empty specifiers apart: a digit for {0}, but
        // the colon for {0:}, which goes on to the unsupported-format warning.
        if (specifier.empty() && pattern[specBegin - 1] != ':') {
            out += ArgText(args[index]);
            continue;
        }
        // F alone means two decimals; Fk with k of one or two digits.
        const bool fixed = (specifier.size() >= 1 && specifier.size() <= 3) && (specifier[0] == 'F' || specifier[0] == 'f') &&
                           (specifier.size() < 2 || IsDigit(specifier[1])) && (specifier.size() < 3 || IsDigit(specifier[2]));
        if (!fixed) {
            WarnOnce(pattern, placeholder, "has an unsupported format");
            out += placeholder;
            continue;
        }
        int decimals = 2;
        if (specifier.size() >= 2) {
            decimals = 0;
            for (char d : specifier.substr(1)) decimals = decimals * 10 + (d - '0');
        }
        out += FixedArgText(args[index], decimals);
    }
    return out;
}

}  // namespace eng::text
