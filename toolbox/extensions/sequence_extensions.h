#pragma once
// A uniformly random element of a sequence and an in-place shuffle, both
// drawing from the run's shared generator.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <ranges>
#include <stdexcept>
#include <utility>

#include "engine/random/random.h"

namespace toolbox::SequenceExtensions {

// Counts the elements, draws i in [0, n), walks to element i. An empty
// sequence is an error.
template <std::ranges::forward_range R>
decltype(auto) GetRandom(R&& sequence) {
    const auto n = std::ranges::distance(sequence);
    if (n <= 0) throw std::out_of_range("GetRandom: the sequence is empty");
    if (n > std::numeric_limits<int>::max()) throw std::length_error("GetRandom: the sequence is too long");
    const int i = eng::SharedRandom().Range(0, static_cast<int>(n));
    return *std::ranges::next(std::ranges::begin(sequence), i);
}

// For i from 0 to n - 1, swaps element i with a j drawn in [i, n): one draw
// per element. Returns the same sequence.
template <std::ranges::random_access_range R>
R& Shuffle(R& sequence) {
    const auto n = std::ranges::distance(sequence);
    if (n > std::numeric_limits<int>::max()) throw std::length_error("Shuffle: the sequence is too long");
    auto first = std::ranges::begin(sequence);
    for (int i = 0; i < static_cast<int>(n); ++i) {
        const int j = eng::SharedRandom().Range(i, static_cast<int>(n));
        using std::swap;
        swap(first[i], first[j]);
    }
    return sequence;
}

}  // namespace toolbox::SequenceExtensions
