// Clocks of the benchmarks that time a whole piece of work themselves: the wall clock, and
// the processor time of the process, which other work on a shared machine disturbs less.
#pragma once

#include <chrono>
#include <ctime>

namespace tovan::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of the process so far, user and system.
inline double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace tovan::bench
