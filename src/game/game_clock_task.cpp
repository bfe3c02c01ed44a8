#include "game/game_clock_task.h"

#include <cstdlib>

#include "engine/game_clock.h"

namespace tolmar {

TimerTask* game_clock_task = nullptr;

namespace {

constexpr int32_t GAME_CLOCK_PRIORITY = 1;
constexpr long MAX_CLOCK_SPEED_UP = 16;

// Test switch TOLMAR_CLOCK_RATE=N (1..16): the clock runs N times as fast,
// so that a long lockstep test takes a fraction of its game time.
int32_t clock_rate() {
  const char* text = std::getenv("TOLMAR_CLOCK_RATE");
  if (!text || *text == '\0') return GAME_CLOCK_RATE;
  char* end = nullptr;
  long factor = std::strtol(text, &end, 10);
  if (*end != '\0' || factor < 1 || factor > MAX_CLOCK_SPEED_UP) return GAME_CLOCK_RATE;
  return GAME_CLOCK_RATE * static_cast<int32_t>(factor);
}

}  // namespace

void tick_game_clock(TimerTask*) { game_clock.fetch_add(1, std::memory_order_relaxed); }

void start_game_clock() {
  game_clock_task = schedule_timer_task(&tick_game_clock, clock_rate(), GAME_CLOCK_PRIORITY, nullptr);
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
