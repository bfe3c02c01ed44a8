#pragma once
// The menus' state that the game flow sets. Until the menus come, a page
// is only remembered: nothing is drawn and nothing is chosen. Main thread
// only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAIN_MENU_PAGE = 0;

extern int32_t menu_page;
extern int16_t menu_cursor;
extern int32_t menu_prev_page;
// The row the save and load pages open on: the one last chosen there.
extern int16_t menu_cursor_saved;

// Draws the text in the menu font (x = 160 centres it; palette 1 greys it)
// and answers the x after its last glyph.
int32_t draw_big_font_text(int32_t x, int32_t y, int8_t shade, uint8_t pal, const char* text);
// Sets the page; the answer is the cursor row it opens on.
int16_t set_menu_page(int32_t page);
// The names of the ten save slots, for the load and save pages; none are
// read yet.
void read_save_slot_names();

// The menus' part of every drawn frame, run by the overlay pass.
void run_menus();
// The sound of a menu opening or a line chosen.
void play_menu_sound();
// A text in the big menu font (x 160 centres it); the x where it ends.
int32_t draw_big_font_text(int32_t x, int32_t y, int8_t shade, uint8_t remap, const char* text);

}  // namespace tolmar
