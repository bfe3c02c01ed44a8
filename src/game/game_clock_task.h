#pragma once
// The 120 Hz game clock's timer task: from start-up to exit it increments
// game_clock (engine/game_clock.h) on its own thread; 4 counts make a tick.
#include <cstdint>

#include "runtime/timer.h"

namespace tolmar {

inline constexpr int32_t GAME_CLOCK_RATE = 120;
inline constexpr int32_t CLOCKS_PER_TIC = 4;

extern TimerTask* game_clock_task;

// The task's callback: game_clock += 1.
void tick_game_clock(TimerTask* task);
// Schedules the task (120 calls a second, priority 1) and starts the timer tasks.
void start_game_clock();
// Removes the task if there is one, then stops every timer task.
void stop_game_clock();

}  // namespace tolmar
