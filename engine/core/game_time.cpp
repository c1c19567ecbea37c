/*
 * Guarded setters for the clock: a refused value is logged beside the one kept, and the field
 * stays unchanged.
 */
#include "engine/core/game_time.h"

#include <cmath>

#include "engine/log/log.h"

namespace eng {

void GameTime::SetFixedDt(float seconds) {
    // NaN compares false with zero, so isfinite has to catch it.
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        log::Error("Fixed step {} is not a positive number of seconds; it stays {}", seconds, fixedDt_);
        return;
    }
    fixedDt_ = seconds;
}

void GameTime::SetMaxStepsPerFrame(int steps) {
    if (steps < 1) {
        log::Error("At most {} fixed steps per frame is fewer than one; it stays {}", steps, maxSteps_);
        return;
    }
    maxSteps_ = steps;
}

}  // namespace eng
