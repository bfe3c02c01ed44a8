#pragma once
// Timer tasks: callbacks called at a fixed rate, each on a thread of its own,
// against an absolute schedule (a late call is followed by catch-up calls; a
// backlog of more than TICK_RESYNC_PERIODS periods is dropped). The game
// thread schedules, starts and stops them; lock order: running before pending.
#include <atomic>
#include <cstdint>
#include <memory>

namespace tolmar {

struct TimerTask;
using TimerCallback = void (*)(TimerTask* task);

// The game's task handle. Records are never freed; they stay valid after stop.
struct TimerTask {
  TimerTask* next;      // always null
  TimerTask* previous;  // always null
  TimerCallback callback;
  void* data;
  int32_t rate;  // calls per second, at least 1
  int32_t count;  // always 0
  int32_t priority;  // kept as given; no part in scheduling
  int32_t active;  // 0 scheduled, 1 once its thread was started
};

using TimerStopFlag = std::shared_ptr<std::atomic<bool>>;

inline constexpr int64_t TICK_RESYNC_PERIODS = 30;

// Calls made by all task threads together.
extern std::atomic<uint64_t> TICK_COUNT;
// Largest lateness of a due call in microseconds; readers take it with an
// exchange against 0, so it holds the maximum since the last reading.
extern std::atomic<uint64_t> TICK_MAX_LATE_US;

TimerTask* schedule_timer_task(TimerCallback callback, int32_t rate, int32_t priority, void* data);
void start_timer_tasks();
int32_t stop_timer_task(TimerTask* handle);
void stop_all_timer_tasks();
int32_t set_timer_task_rate(TimerTask* handle, int32_t rate);
void run_tick_thread(TimerStopFlag stop, TimerTask* task);

// Period of a rate, in whole nanoseconds.
int64_t timer_period_ns(int32_t rate);

}  // namespace tolmar
