/*
 * Edits one line of text from the queued key characters and draws it with an animated cursor. Each
 * call of edit_text_line drains the queue until it is empty or the entry ends, and draws only if
 * editing goes on. The length lives in typing_message between calls, so only one line can be
 * edited at a time.
 */
#include "view/text_entry.h"

#include <cstring>
#include <string>

#include "engine/game_clock.h"
#include "platform/input.h"
#include "view/fonts.h"
#include "view/screen_calls.h"
#include "view/view_common.h"

namespace tolmar {

int16_t typing_message = 0;

namespace {

constexpr uint8_t SCAN_ESCAPE = 1;
constexpr uint8_t SCAN_ENTER = 28;
constexpr uint8_t SCAN_KEYPAD_ENTER = 104;
constexpr int16_t CURSOR_PICTURE = 2813;
constexpr int32_t CURSOR_FRAMES = 7;
constexpr uint8_t CURSOR_FLAGS = 10;

void draw_line_and_cursor(int16_t x, int16_t y, const char* text, int16_t mode) {
  std::string shown = mode == EDIT_HIDDEN_CHARACTERS ? std::string(static_cast<size_t>(typing_message), '*') : text;
  // The hidden mode's low byte serves as its shade too: 998 & 0xff is 230, or -26 as a signed
  // byte.
  auto shade = static_cast<int8_t>(mode & 0xff);
  draw_proportional_text(x, y, shown.c_str(), shade, TEXT_FLAGS);
  // The text's end, as the centring places it.
  int32_t width = proportional_text_width(shown.c_str());
  int32_t end = (x == SCREEN_CENTRE_X ? x - (width >> 1) : x) + width;
  int32_t clock = game_clock.load(std::memory_order_relaxed);
  auto picture = static_cast<int16_t>(CURSOR_PICTURE + ((clock >> 3) % CURSOR_FRAMES));
  put_tile(end + 8, y + 4, picture, spinning_cursor_shade(clock), 0, CURSOR_FLAGS, whole_frame(), 0, 32768);
}

}  // namespace

int16_t edit_text_line(int16_t x, int16_t y, char* text, int16_t max_length, int16_t mode) {
  if (typing_message < 0) typing_message = 0;
  while (key_char_waiting()) {
    uint8_t c = get_key_char();
    if (c == 0) {
      // A zero announces a second byte, which is consumed even when ignored so that it is not
      // typed as a letter.
      if (get_key_char() == SCAN_KEYPAD_ENTER) return 1;
    } else if (c == 8) {
      if (typing_message > 0) text[--typing_message] = '\0';
    } else if (c == 13) {
      key_down[SCAN_ENTER] = 0;
      key_down[SCAN_KEYPAD_ENTER] = 0;
      return 1;
    } else if (c == 27) {
      key_down[SCAN_ESCAPE] = 0;
      return -1;
    } else if (c >= 32 && c < 127 && typing_message < max_length) {
      // The buffer needs max_length + 1 bytes, as the terminator follows the last character.
      text[typing_message++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      text[typing_message] = '\0';
    }
  }
  if (mode != EDIT_NOT_DRAWN) draw_line_and_cursor(x, y, text, mode);
  return 0;
}

}  // namespace tolmar
