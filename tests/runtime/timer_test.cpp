#include "runtime/timer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "runtime/util.h"

using namespace tolmar;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

int thread_count() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Waits (up to thirty seconds) for the process to be back to `threads` threads.
bool threads_back_to(int threads) {
  const auto until = Clock::now() + 30s;
  while (thread_count() > threads) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

void count_call(TimerTask* task) { static_cast<std::atomic<int>*>(task->data)->fetch_add(1); }

// Call start times of one task, and one call that stalls.
struct CallLog {
  static constexpr int CAPACITY = 2000;
  std::atomic<int64_t> starts[CAPACITY];
  std::atomic<int> calls{0};
  int stall_call = -1;
  std::chrono::milliseconds stall{0};
  std::atomic<int64_t> stall_end{0};
};

void log_call(TimerTask* task) {
  auto* log = static_cast<CallLog*>(task->data);
  const int index = log->calls.load();
  if (index < CallLog::CAPACITY) log->starts[index] = now_ns();
  if (index == log->stall_call) {
    std::this_thread::sleep_for(log->stall);
    log->stall_end = now_ns();
  }
  log->calls.fetch_add(1);
}

// Calls that started within `window` after the first call following the stall.
int calls_after_stall(const CallLog& log, std::chrono::nanoseconds window) {
  const int first = log.stall_call + 1;
  const int64_t from = log.starts[first];
  int n = 0;
  for (int i = first; i < log.calls && i < CallLog::CAPACITY; ++i) n += log.starts[i] - from <= window.count();
  return n;
}

class TimerTasks : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = thread_count(); }
  void TearDown() override {
    stop_all_timer_tasks();
    EXPECT_TRUE(threads_back_to(baseline_));
  }
  int baseline_ = 0;
};

TEST_F(TimerTasks, RecordsAndRates) {
  EXPECT_EQ(timer_period_ns(120), 8'333'333);
  EXPECT_EQ(timer_period_ns(120) * TICK_RESYNC_PERIODS, 249'999'990);
  static std::atomic<int> data{0};
  struct Case {
    int32_t asked, stored;
  };
  for (const Case c : {Case{120, 120}, Case{0, 1}, Case{-7, 1}, Case{1000, 1000}}) {
    TimerTask* task = schedule_timer_task(count_call, c.asked, 3, &data);
    EXPECT_EQ(task->rate, c.stored);
    EXPECT_EQ(timer_period_ns(task->rate), static_cast<int64_t>(1e9 / c.stored));
    EXPECT_EQ(task->next, nullptr);
    EXPECT_EQ(task->previous, nullptr);
    EXPECT_EQ(task->callback, &count_call);
    EXPECT_EQ(task->data, &data);
    EXPECT_EQ(task->count, 0);
    EXPECT_EQ(task->priority, 3);
    EXPECT_EQ(task->active, 0);
    EXPECT_EQ(set_timer_task_rate(task, c.asked - 1), std::max(c.asked - 1, 1));
    EXPECT_EQ(task->rate, std::max(c.asked - 1, 1));
    // Leave nothing pending for the other tests of this process.
    EXPECT_EQ(set_timer_task_rate(task, 1000), 1000);
  }
  start_timer_tasks();
}

TEST_F(TimerTasks, KeepsItsRateAndStoppingEndsItsThread) {
  static std::atomic<int> calls{0};
  TimerTask* task = schedule_timer_task(count_call, 120, 1, &calls);
  TICK_MAX_LATE_US.exchange(0);
  const auto started = Clock::now();
  start_timer_tasks();
  EXPECT_EQ(task->active, 1);
  EXPECT_EQ(thread_count(), baseline_ + 1);
  // Three hundred calls, two and a half seconds' worth, however long a busy
  // machine makes them take.
  while (calls < 300 && Clock::now() < started + 60s) std::this_thread::sleep_for(5ms);
  const int made = calls;
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const double expected = 120 * seconds;
  // Never ahead of the schedule; behind it by no more than what a thread
  // kept from running owed at its worst moment (it catches that up), and a
  // few more calls.
  const double worst_owed = 120 * static_cast<double>(TICK_MAX_LATE_US.load()) / 1e6;
  EXPECT_GE(made, 300);
  EXPECT_GE(made, expected * 0.85 - worst_owed) << made << " calls in " << seconds << " s";
  EXPECT_LE(made, expected + 2) << made << " calls in " << seconds << " s";
  EXPECT_EQ(stop_timer_task(task), 0);
  ASSERT_TRUE(threads_back_to(baseline_));
  const int after_stop = calls;
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(calls, after_stop);
  EXPECT_EQ(stop_timer_task(task), 0);  // no longer running: nothing happens
}

TEST_F(TimerTasks, ShortStallIsCaughtUpLongStallRestartsTheSchedule) {
  static CallLog short_stall, long_stall;
  short_stall.stall_call = 10;
  short_stall.stall = 100ms;
  long_stall.stall_call = 10;
  long_stall.stall = 500ms;
  schedule_timer_task(log_call, 120, 1, &short_stall);
  schedule_timer_task(log_call, 120, 1, &long_stall);
  start_timer_tasks();
  const auto until = Clock::now() + 30s;
  while ((short_stall.calls < 50 || long_stall.calls < 50) && Clock::now() < until) std::this_thread::sleep_for(10ms);
  stop_all_timer_tasks();
  ASSERT_TRUE(threads_back_to(baseline_));
  ASSERT_GE(short_stall.calls, 50);
  ASSERT_GE(long_stall.calls, 50);
  // 100 ms behind: the 12 missed calls come back to back, then the usual pace.
  EXPECT_GE(calls_after_stall(short_stall, 25ms), 11);
  // 500 ms behind: no burst, the next call one period after the stall.
  EXPECT_LE(calls_after_stall(long_stall, 25ms), 5);
  EXPECT_GE(long_stall.starts[11] - long_stall.stall_end, 8'333'333);
}

TEST_F(TimerTasks, PendingTaskIsNotStoppedAndStartsLater) {
  static std::atomic<int> first{0}, second{0};
  TimerTask* task = schedule_timer_task(count_call, 200, 1, &first);
  EXPECT_EQ(stop_timer_task(task), 0);
  stop_all_timer_tasks();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(task->active, 0);
  EXPECT_EQ(first, 0);
  schedule_timer_task(count_call, 200, 1, &second);
  start_timer_tasks();
  EXPECT_EQ(task->active, 1);
  const auto until = Clock::now() + 30s;
  while ((first < 20 || second < 20) && Clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_GE(first, 20);
  EXPECT_GE(second, 20);
  stop_all_timer_tasks();
  const uint64_t ticks = TICK_COUNT;
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(TICK_COUNT - ticks, 2u) << "at most one more call per task";
}

// The processor time of the task's own thread at each call.
struct ThreadTimes {
  static constexpr int CAPACITY = 600;
  std::atomic<int64_t> cpu_ns[CAPACITY];
  std::atomic<int64_t> wall_ns[CAPACITY];
  std::atomic<int> calls{0};
};

void note_thread_time(TimerTask* task) {
  auto* times = static_cast<ThreadTimes*>(task->data);
  const int index = times->calls.load();
  if (index >= ThreadTimes::CAPACITY) return;
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  times->cpu_ns[index] = int64_t{cpu.tv_sec} * 1'000'000'000 + cpu.tv_nsec;
  times->wall_ns[index] = now_ns();
  times->calls.fetch_add(1);
}

// A task of 1000 calls a second sleeps through most of each millisecond
// rather than yielding through all of it.
TEST_F(TimerTasks, AFastTaskSleepsThroughMostOfItsPeriod) {
  static ThreadTimes times;
  schedule_timer_task(note_thread_time, 1000, 1, &times);
  start_timer_tasks();
  const auto until = Clock::now() + 60s;
  while (times.calls < ThreadTimes::CAPACITY && Clock::now() < until) std::this_thread::sleep_for(5ms);
  stop_all_timer_tasks();
  ASSERT_TRUE(threads_back_to(baseline_));
  ASSERT_EQ(times.calls, ThreadTimes::CAPACITY);
  const int last = ThreadTimes::CAPACITY - 1;
  const int64_t cpu = times.cpu_ns[last] - times.cpu_ns[100];
  const int64_t wall = times.wall_ns[last] - times.wall_ns[100];
  EXPECT_LT(cpu * 2, wall) << cpu << " ns of processor time in " << wall << " ns";
}

TEST_F(TimerTasks, WorstLatenessIsKeptUntilRead) {
  static CallLog log;
  log.stall_call = 5;
  log.stall = 13ms;  // the next call, due 10 ms after this one, comes 3 ms late
  TICK_MAX_LATE_US.exchange(0);
  schedule_timer_task(log_call, 100, 1, &log);
  start_timer_tasks();
  const auto until = Clock::now() + 30s;
  while (log.calls < 10 && Clock::now() < until) std::this_thread::sleep_for(5ms);
  stop_all_timer_tasks();
  ASSERT_TRUE(threads_back_to(baseline_));
  const uint64_t worst = TICK_MAX_LATE_US.exchange(0);
  EXPECT_GE(worst, 3000u);
  EXPECT_LT(worst, 1'000'000u);
  EXPECT_EQ(TICK_MAX_LATE_US.exchange(0), 0u);
}

void stop_clock_in_hook() {
  stop_all_timer_tasks();
  std::fputs("hook ran\n", stderr);
}

TEST_F(TimerTasks, FailureToStartAThreadIsFatal) {
  EXPECT_EXIT(
      {
        // Thread stacks so large that no thread can start.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, size_t{1} << 45);
        pthread_setattr_default_np(&attr);
        set_exit_hook(stop_clock_in_hook);
        schedule_timer_task(nullptr, 120, 1, nullptr);
        start_timer_tasks();
      },
      ::testing::ExitedWithCode(1), "hook ran\nfailed to spawn thread");
}

}  // namespace
