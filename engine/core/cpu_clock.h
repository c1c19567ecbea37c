#pragma once
// The calling thread's own processor time: what a piece of work cost, which
// a loaded machine taking the core away does not inflate as it does wall time.

#include <time.h>

#include <chrono>

namespace eng {

inline std::chrono::nanoseconds ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

inline double ThreadCpuMs() { return std::chrono::duration<double, std::milli>(ThreadCpuTime()).count(); }

}  // namespace eng
