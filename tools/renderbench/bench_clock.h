#pragma once
// What the benchmarks share: their clock, the frame fill they measure
// against, and keeping to one core.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The best time of one memset of the bytes, of `tries`.
inline double fill_milliseconds(size_t bytes, int32_t tries = 400) {
  std::vector<uint8_t> buffer(bytes);
  double best = 1e9;
  for (int32_t i = 0; i < tries; ++i) {
    auto t0 = Clock::now();
    std::memset(buffer.data(), i & 255, bytes);
    asm volatile("" : : "r"(buffer.data()) : "memory");
    best = std::min(best, milliseconds(Clock::now() - t0));
  }
  return best;
}

// Stays on the core it runs on now.
inline void stay_on_one_core() {
  int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  (void)sched_setaffinity(0, sizeof set, &set);
}

}  // namespace benchclock
