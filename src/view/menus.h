#pragma once
// The game's menus: one state machine run once per drawn frame. The page in
// menu_page says what is shown; each page redraws itself from scratch every
// frame, reads the keys and the mouse through probe_menu_cursor and moves to
// another page. Only the globals below outlive a frame. The menus are open
// while the local player's flow byte has FLOW_MENU; a page closes them by
// clearing it. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input.h"

namespace tolmar {

inline constexpr int32_t MENU_MAIN = 0;
inline constexpr int32_t MENU_IN_GAME = 50;
inline constexpr int32_t MENU_EPISODE = 100;
inline constexpr int32_t MENU_SKILL = 110;
inline constexpr int32_t MENU_OPTIONS = 200;
inline constexpr int32_t MENU_LOAD = 300;
inline constexpr int32_t MENU_SAVE_PREPARE = 350;
inline constexpr int32_t MENU_SAVE = 351;
inline constexpr int32_t MENU_SAVE_NAME = 360;  // + slot
inline constexpr int32_t MENU_QUIT = 500;
inline constexpr int32_t MENU_QUIT_TO_TITLE = 501;
inline constexpr int32_t MENU_NET_SETUP = 600;
inline constexpr int32_t MENU_SOUND = 700;
inline constexpr int32_t MENU_CREDITS = 990;  // + 0..2
inline constexpr int32_t MENU_LOAD_CONFIRM = 1000;  // + slot
inline constexpr int32_t MENU_ABORT_GAME = 1500;
inline constexpr int32_t MENU_OVERWRITE_CONFIRM = 2000;  // + slot
inline constexpr int32_t MENU_PARENTAL_LOCK = 10000;
inline constexpr int32_t MENU_PASSWORD_ENTRY = 10001;
inline constexpr int32_t MENU_QUICK_LOAD = 15000;  // and 15001
inline constexpr int32_t MENU_NO_QUICK_SLOT = 25000;
inline constexpr int32_t MAIN_MENU_PAGE = MENU_MAIN;

inline constexpr int16_t SAVE_PREVIEW_TILE = 6141;  // a slot's picture, 160 x 100 stored turned

// Rows remembered between visits: [0] page 50, [2] the load/save lists,
// [3] page 0; [1] is never used.
inline constexpr int32_t SAVED_IN_GAME = 0;
inline constexpr int32_t SAVED_SLOTS = 2;
inline constexpr int32_t SAVED_MAIN = 3;

extern int32_t menu_page;
extern int16_t menu_cursor;
extern int16_t menu_cursor_saved[4];
// The save slot whose header is loaded for the preview, -1 none.
extern int32_t menu_prev_page;
// Bit 0 a left click, bit 1 a right click this frame; higher bits a button
// still held from the frame before.
extern int16_t menu_mouse_buttons;
extern AnalogInput menu_analog;
extern int32_t menu_mouse_y;
extern int16_t menu_slider_row;
extern int16_t menu_cursor_shade;
extern uint8_t menu_sound_index;
// The game clock after which an unanswered network quit ends the program.
extern int32_t quit_timeout;
// The header values of the slot in menu_prev_page.
extern int32_t preview_players, preview_episode, preview_level, preview_skill;
// Why the load asked for on this page was refused: the quote the load
// pages show under their question, -1 for none. The game flow sets it when
// it refuses a file; every page change clears it.
extern int16_t menu_notice_quote;

// The menus' part of every drawn frame, run by the overlay pass.
void run_menus();
// Sets the page; the answer is the cursor row it opens on.
int16_t set_menu_page(int32_t page);
// Moves and draws the cursor of a list of `rows` rows, the first at y and
// `step` apart. Answers the row chosen, -1 for back, or -2 - row when
// nothing was chosen. With no rows it only draws the cursor beside a
// question.
int16_t probe_menu_cursor(int32_t x, int32_t y, int32_t step, int32_t rows);
// Adjusts *value when active (a negative step runs the slider the other
// way, 0..64) and draws the slider.
void draw_menu_slider(int32_t x, int32_t y, int16_t* value, int16_t step, uint8_t active, int8_t shade, uint8_t pal);
// A text in the big menu font (x 160 centres it; palette 1 greys it); the
// x where it ends.
int32_t draw_big_font_text(int32_t x, int32_t y, int8_t shade, uint8_t pal, const char* text);
// The width the big font gives a text when it centres it.
int32_t big_font_text_width(const char* text);
// The next sound of the menus' rotation.
void play_menu_sound();

// The names of the ten save slots, read once at start-up.
void read_save_slot_names();
void draw_save_slot_list();

// Shared by the pages.
void close_menus_and_resume();
void resume_game_clock();
// The page opened with the cursor row given.
void open_menu_page(int32_t page, int16_t cursor);
// Back to page 50 in a level, else page 0, on their remembered rows.
void back_to_main_menu();
void draw_menu_title(const char* title);
void draw_menu_panel_and_title(int32_t bar_y, const char* title);
// A level is being played (the flow byte's FLOW_IN_GAME).
bool in_level();
// Two or three question lines, and the cursor beside "(Y/N)".
int16_t probe_question(bool three_lines);
void draw_question(const char* line1, const char* line2, const char* line3);
bool yes_key_down();
// The load pages' notice line, when there is one.
void draw_menu_notice();
// A no on a question page: N, a right click, or back from the cursor.
bool no_answer(int16_t answer);
bool master_mode();
// The game clock as the menus read it.
int32_t menu_clock();
// A text of a fixed-size table entry, which need not end within it.
std::string table_text(const char* entry, size_t size);
// Sounds of the menus.
inline constexpr int32_t MENU_MOVE_SOUND = 0;
inline constexpr int32_t MENU_CHOOSE_SOUND = 2;
inline constexpr int32_t MENU_BACK_SOUND = 243;

// The pages, one frame each.
void run_main_menu_page();
void run_in_game_menu_page();
void run_episode_page();
void run_skill_page();
void run_quit_page();
void run_quit_to_title_page();
void run_abort_game_page();
void run_credits_page();
void run_options_page();
void run_sound_page();
void run_parental_lock_page();
void run_save_prepare_page();
void run_slot_list_page();
void run_save_name_page();
void run_load_confirm_page();
void run_overwrite_confirm_page();
void run_quick_load_page();
void run_no_quick_slot_page();
void run_net_setup_page();

// Exchanges the pictures of the walls the parental lock hides.
void lock_adult_walls();
void unlock_adult_walls();

}  // namespace tolmar
