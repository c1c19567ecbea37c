#pragma once
// The benches' counts on the command line: whole numbers, one or a list
// separated by commas, each within a range, so that a typo is a message and
// not an exception or a silent zero.

#include <fmt/format.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline bool CountList(const char* text, long least, std::vector<int>& out, long most = 100000) {
    out.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const long n = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end || n < least || n > most) return false;
        out.push_back(static_cast<int>(n));
    }
    return !out.empty();
}

// The value given after `arg`: counts from `least` to `most`, a list of them
// when `list`, else exactly one. A missing or bad value is said on stderr,
// naming the program and the argument, and gives false.
inline bool ReadCounts(const char* program, const std::string& arg, const char* value, long least, long most,
                       bool list, std::vector<int>& out) {
    if (!value) {
        fmt::print(stderr, "{}: '{}' wants a value\n", program, arg);
        return false;
    }
    if (CountList(value, least, out, most) && (list || out.size() == 1)) return true;
    fmt::print(stderr, "{}: '{}' wants {} from {} to {}, not '{}'\n", program, arg,
               list ? "a list of counts" : "one count", least, most, value);
    return false;
}

}  // namespace bench
