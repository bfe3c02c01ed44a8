#pragma once
// The one-line text editor over the typed-character queue, for chat lines,
// save names and passwords: drawn in the proportional font with a turning
// cursor after it. Main thread only.
#include <cstdint>

namespace tolmar {

// The edited line's length (the cursor); the caller sets it before the
// first call of an entry.
extern int16_t typing_message;

// Modes besides a shade in the low 8 bits.
inline constexpr int16_t EDIT_HIDDEN_CHARACTERS = 998;  // shown as '*'
inline constexpr int16_t EDIT_NOT_DRAWN = 999;

// Takes every waiting character into the zero-terminated text (at most
// max_length characters, letters in upper case): 1 when Enter finished the
// line, -1 when Escape abandoned it, 0 while editing goes on (the line and
// the cursor are then drawn at x, y unless the mode says not to).
int16_t edit_text_line(int16_t x, int16_t y, char* text, int16_t max_length, int16_t mode);

}  // namespace tolmar
