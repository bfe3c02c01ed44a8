#pragma once
// The message log and the quote at the top of the play screen. The log keeps
// the four newest lines, newest first, each shown while its timer runs, above
// a bar that the game tick moves toward its goal row; the tick counts the
// timers down and the in-game messages push lines. The viewed player's quote
// (a numbered text of the script) shows while its timer runs; quotes 115 and
// 116 sit just above the log instead of at the top. Main thread only.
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

// The lines and their timers move down one place (the oldest is dropped),
// the text (cut to fit) takes the top with MESSAGE_LINE_TICKS; asks for a
// border redraw.
void add_message_line(const char* text);
// Draws the log and the viewed player's quote; sets the bar's goal row.
void draw_messages();

}  // namespace tolmar
