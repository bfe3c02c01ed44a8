// Until the message entry's editor comes: the line takes characters,
// Backspace, Enter and Escape from the queue, and draws nothing.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "game/text_entry.h"
#include "platform/input.h"

namespace tolmar {

int16_t typing_message = 0;

int16_t edit_text_line(int16_t, int16_t, char* text, int16_t max_length, int16_t) {
  const int32_t length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(max_length < 0 ? 0 : max_length)));
  int32_t position = std::min<int32_t>(typing_message & 0xff, length);
  while (key_char_waiting()) {
    const uint8_t c = get_key_char();
    if (c == 13) {
      key_down[28] = key_down[104] = 0;
      return 1;
    }
    if (c == 27) {
      key_down[1] = 0;
      return -1;
    }
    if (c == 8 && position > 0) {
      text[--position] = 0;
    } else if (c >= 32 && c <= 126 && position < max_length) {
      text[position++] = static_cast<char>(std::toupper(c));
      text[position] = 0;
    }
    typing_message = static_cast<int16_t>((typing_message & ~0xff) | position);
  }
  return 0;
}

}  // namespace tolmar
