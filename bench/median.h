#pragma once
// The benches' summary figure: the middle of the runs (the mean of the two
// middle ones for an even count), `none` when there were none.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v, double none = 0.0) {
    if (v.empty()) return none;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace bench
