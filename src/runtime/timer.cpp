#include "timer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "util.h"

namespace tolmar {

std::atomic<uint64_t> TICK_COUNT{0};
std::atomic<uint64_t> TICK_MAX_LATE_US{0};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

// Thread niceness asked for; unprivileged processes keep the normal level.
constexpr int TASK_THREAD_NICE = -10;
constexpr nanoseconds SPIN_BELOW{1'500'000};
constexpr nanoseconds WAKE_EARLY{1'000'000};

struct PendingTimerTasks {
  std::mutex lock;
  std::vector<TimerTask*> tasks;
};

struct RunningTimerTasks {
  std::mutex lock;
  std::vector<std::pair<TimerStopFlag, TimerTask*>> tasks;
};

PendingTimerTasks PENDING_TIMER_TASKS;
RunningTimerTasks RUNNING_TIMER_TASKS;

// Every record ever made, kept past the static destructors: a detached task
// thread may still be inside its callback while the program ends.
std::deque<TimerTask>& timer_task_records() {
  static auto* records = new std::deque<TimerTask>;
  return *records;
}

int32_t at_least_one(int32_t rate) { return rate < 1 ? 1 : rate; }

void raise_thread_priority() {
  // Best effort: without the right to raise it the thread keeps its level.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), TASK_THREAD_NICE);
}

void note_lateness(nanoseconds late) {
  const uint64_t us = static_cast<uint64_t>(late.count()) / 1000;
  uint64_t seen = TICK_MAX_LATE_US.load(std::memory_order_relaxed);
  while (us > seen && !TICK_MAX_LATE_US.compare_exchange_weak(seen, us, std::memory_order_relaxed)) {
  }
}

// Sleeps until about 1 ms before the deadline, then yields until it comes.
// A task faster than 125 calls a second would yield through most of each
// period, burning a processor: its stretch of yields shrinks with its
// period (an eighth of it), as its sleeps' accuracy allows.
void wait_for(nanoseconds remaining, nanoseconds period) {
  const nanoseconds wake_early = std::min(WAKE_EARLY, period / 8);
  const nanoseconds spin_below = std::min(SPIN_BELOW, period * 3 / 16);
  if (remaining > spin_below)
    std::this_thread::sleep_for(remaining - wake_early);
  else
    std::this_thread::yield();
}

}  // namespace

int64_t timer_period_ns(int32_t rate) {
  return static_cast<int64_t>(1.0 / at_least_one(rate) * 1e9);
}

TimerTask* schedule_timer_task(TimerCallback callback, int32_t rate, int32_t priority, void* data) {
  std::lock_guard guard(PENDING_TIMER_TASKS.lock);
  TimerTask& task = timer_task_records().emplace_back(
      TimerTask{nullptr, nullptr, callback, data, at_least_one(rate), 0, priority, 0});
  PENDING_TIMER_TASKS.tasks.push_back(&task);
  return &task;
}

void start_timer_tasks() {
  std::unique_lock running(RUNNING_TIMER_TASKS.lock);
  std::vector<TimerTask*> starting;
  {
    std::lock_guard pending(PENDING_TIMER_TASKS.lock);
    starting.swap(PENDING_TIMER_TASKS.tasks);
  }
  for (TimerTask* task : starting) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    task->active = 1;
    try {
      std::thread(run_tick_thread, stop, task).detach();
    } catch (const std::system_error&) {
      // Let go first: the shutdown hook stops the clock task under this lock.
      running.unlock();
      fatal_exit("failed to spawn thread");
    }
    RUNNING_TIMER_TASKS.tasks.emplace_back(std::move(stop), task);
  }
}

int32_t stop_timer_task(TimerTask* handle) {
  std::lock_guard guard(RUNNING_TIMER_TASKS.lock);
  auto& tasks = RUNNING_TIMER_TASKS.tasks;
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    if (it->second != handle) continue;
    it->first->store(true, std::memory_order_release);
    tasks.erase(it);
    break;
  }
  return 0;
}

void stop_all_timer_tasks() {
  std::lock_guard guard(RUNNING_TIMER_TASKS.lock);
  for (auto& entry : RUNNING_TIMER_TASKS.tasks) entry.first->store(true, std::memory_order_release);
  RUNNING_TIMER_TASKS.tasks.clear();
}

int32_t set_timer_task_rate(TimerTask* handle, int32_t rate) {
  const int32_t stored = at_least_one(rate);
  if (handle) std::atomic_ref<int32_t>(handle->rate).store(stored, std::memory_order_relaxed);
  return stored;
}

void run_tick_thread(TimerStopFlag stop, TimerTask* task) {
  raise_thread_priority();
  const nanoseconds period{
      timer_period_ns(std::atomic_ref<int32_t>(task->rate).load(std::memory_order_relaxed))};
  const nanoseconds backlog_limit = period * TICK_RESYNC_PERIODS;
  // An absolute schedule: late calls are caught up rather than drifting.
  Clock::time_point deadline = Clock::now() + period;
  while (!stop->load(std::memory_order_acquire)) {
    const Clock::time_point now = Clock::now();
    if (now < deadline) {
      wait_for(deadline - now, period);
      continue;
    }
    note_lateness(now - deadline);
    TICK_COUNT.fetch_add(1, std::memory_order_relaxed);
    deadline += period;
    if (task->callback) task->callback(task);
    // After a long stall the schedule restarts from now instead of bursting.
    if (Clock::now() > deadline + backlog_limit) deadline = Clock::now() + period;
  }
}

}  // namespace tolmar
