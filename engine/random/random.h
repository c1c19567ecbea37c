#pragma once
// The run's random numbers. The engine (xoshiro128**) and every distribution
// are our own code, so a seed gives the same sequence on every build and
// standard library.

#include <glm/vec2.hpp>

#include <cstdint>

namespace eng {

class Random {
  public:
    static constexpr uint64_t kDefaultSeed = 0x9E3779B97F4A7C15ull;

    explicit Random(uint64_t seed = kDefaultSeed) { SetSeed(seed); }

    // Restarts the sequence; the same seed always gives the same sequence.
    void SetSeed(uint64_t seed);
    uint64_t Seed() const { return seed_; }

    // Raw engine output, uniform over all 32-bit values.
    uint32_t NextU32();

    // Uniform integer in [min, max); min when max <= min. Unbiased.
    int Range(int min, int max);
    // Uniform float in [min, max], both ends included (also when max < min).
    float Range(float min, float max);
    // Uniform float in [0, 1], both ends included.
    float Value();
    // Uniform point in the unit disc (length <= 1).
    glm::vec2 InsideUnitCircle();

  private:
    uint64_t seed_ = 0;
    uint32_t s_[4] = {};
};

// The generator shared by the whole run; the runner re-seeds it with --seed.
Random& SharedRandom();

}  // namespace eng
