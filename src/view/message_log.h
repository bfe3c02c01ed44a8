#pragma once
// The message log: the four newest lines, newest first, each shown while its
// timer runs, and the bar that moves them down the screen. The game tick
// counts the timers down and moves the bar; the in-game messages and the
// tick push lines; the overlay draws them. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MESSAGE_LINE_COUNT = 4;
inline constexpr int32_t MESSAGE_LINE_BYTES = 128;
// Ticks a new line stays on screen.
inline constexpr int16_t MESSAGE_LINE_TICKS = 180;

extern char message_lines[MESSAGE_LINE_COUNT][MESSAGE_LINE_BYTES];
extern int16_t message_timers[MESSAGE_LINE_COUNT];
extern int32_t message_bar_y;
extern int32_t message_bar_goal;

// The lines and their timers move down one place, the text (cut to fit)
// takes the top with MESSAGE_LINE_TICKS; asks for a border redraw.
void push_message_line(const char* text);

}  // namespace tolmar
