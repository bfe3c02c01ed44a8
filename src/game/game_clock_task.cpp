#include "game/game_clock_task.h"

#include "engine/game_clock.h"

namespace tolmar {

TimerTask* game_clock_task = nullptr;

namespace {

constexpr int32_t GAME_CLOCK_PRIORITY = 1;

}  // namespace

void tick_game_clock(TimerTask*) { game_clock.fetch_add(1, std::memory_order_relaxed); }

void start_game_clock() {
  game_clock_task = schedule_timer_task(&tick_game_clock, GAME_CLOCK_RATE, GAME_CLOCK_PRIORITY, nullptr);
  start_timer_tasks();
}

void stop_game_clock() {
  if (game_clock_task) {
    stop_timer_task(game_clock_task);
    game_clock_task = nullptr;
  }
  stop_all_timer_tasks();
}

}  // namespace tolmar
