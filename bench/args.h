#pragma once
// The benches' counts on the command line: whole numbers, one or a list
// separated by commas, each within a range, so that a typo is a message and
// not an exception or a silent zero.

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

}  // namespace bench
