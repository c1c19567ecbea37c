#pragma once
// The world's clock. Game time is a double sum of frame dts; the frame dt and
// the fixed step are floats, as the hooks receive them.

#include <cstdint>

namespace eng {

// Every due test (timers, delays, the fixed-step accumulator) allows this
// much, so that summed frame times hit exact boundaries.
inline constexpr double kTimeTolerance = 1e-6;

// Due at `due` means the time has reached due - tolerance.
inline bool IsDue(double now, double due) { return now >= due - kTimeTolerance; }

class GameTime {
public:
    double Time() const { return time_; }
    float Dt() const { return dt_; }
    // 0 during start-up; the first Frame() is frame 1.
    int64_t FrameCount() const { return frameCount_; }

    float FixedDt() const { return fixedDt_; }
    void SetFixedDt(float seconds);  // must be > 0; anything else is refused with an error
    // Bound on fixed steps per frame; the backlog beyond it is dropped.
    int MaxStepsPerFrame() const { return maxSteps_; }
    void SetMaxStepsPerFrame(int steps);
    // Sum of the fixed steps run so far, and the steps run in the current frame.
    double PhysicsTime() const { return physicsTime_; }
    int64_t StepCount() const { return stepCount_; }
    int StepsThisFrame() const { return stepsThisFrame_; }

private:
    friend class World;
    double time_ = 0.0;
    float dt_ = 0.0f;
    int64_t frameCount_ = 0;
    float fixedDt_ = 0.02f;
    int maxSteps_ = 8;
    double accumulator_ = 0.0;
    double physicsTime_ = 0.0;
    int64_t stepCount_ = 0;
    int stepsThisFrame_ = 0;
};

}  // namespace eng
