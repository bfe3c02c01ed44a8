/*
 * Keeps the message lines and their timers in parallel arrays, index 0 newest, so one shift ages
 * both together.
 */
#include "view/message_log.h"

#include <cstring>

#include "actors/player_screen.h"

namespace tolmar {

char message_lines[MESSAGE_LINE_COUNT][MESSAGE_LINE_BYTES] = {};
int16_t message_timers[MESSAGE_LINE_COUNT] = {};
int32_t message_bar_y = 0;
int32_t message_bar_goal = 0;

void add_message_line(const char* text) {
  // Copies from the oldest slot upward, so no line is overwritten before it has moved; null text
  // still pushes an empty line.
  for (int32_t i = MESSAGE_LINE_COUNT - 1; i > 0; --i) {
    std::memcpy(message_lines[i], message_lines[i - 1], MESSAGE_LINE_BYTES);
    message_timers[i] = message_timers[i - 1];
  }
  size_t length = text ? strnlen(text, MESSAGE_LINE_BYTES - 1) : 0;
  if (length > 0) std::memcpy(message_lines[0], text, length);
  message_lines[0][length] = '\0';
  message_timers[0] = MESSAGE_LINE_TICKS;
  redraw_border = 1;
}

}  // namespace tolmar
