#pragma once
// The one-line editor over the typed-character queue, which the message
// entry and the menus type their lines with. Main thread only.
#include <cstdint>

namespace tolmar {

// The editor's position in its line: the low byte is the length typed.
extern int16_t typing_message;

// One frame of editing `text` (at most max_length characters): printable
// characters are added in upper case, Backspace takes the last one away.
// 1 when Enter ended the line, -1 when Escape abandoned it, 0 otherwise.
// Mode 998 shows asterisks, 999 nothing, other values the text with that
// shade.
int16_t edit_text_line(int16_t x, int16_t y, char* text, int16_t max_length, int16_t mode);

}  // namespace tolmar
