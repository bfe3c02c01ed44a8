/*
 * Runs one frame of the page that menu_page names and supplies the cursor, question, slider and
 * big-font helpers the pages share. run_menus works out the mouse buttons first, because the pages
 * and the probe read them, and calls the page only while the local player's flow byte has
 * FLOW_MENU. A page takes its answer from probe_menu_cursor and moves on through set_menu_page or
 * open_menu_page, which shows on the next frame. After the page run_menus looks at the flag again,
 * and if the page cleared it, updates the view window once more.
 */
#include "view/menus.h"

#include <algorithm>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "engine/game_clock.h"
#include "engine/tiles.h"
#include "view/fonts.h"
#include "view/frame_view.h"
#include "view/menu_keys.h"
#include "view/menu_services.h"
#include "view/screen_calls.h"
#include "view/view_common.h"
#include "view/view_services.h"

namespace tolmar {

int32_t menu_page = MENU_MAIN;
int16_t menu_cursor = 0;
int16_t menu_cursor_saved[4] = {};
int32_t menu_prev_page = -1;
int16_t menu_notice_quote = -1;
int16_t menu_mouse_buttons = 0;
AnalogInput menu_analog;
int32_t menu_mouse_y = 0;
int16_t menu_slider_row = 0;
int16_t menu_cursor_shade = 0;
uint8_t menu_sound_index = 0;

namespace {

using namespace menu_key;

constexpr int32_t CURSOR_STEP_AMOUNT = 8192;
constexpr int16_t CURSOR_FIRST = 2813;
constexpr int16_t CURSOR_LAST = 2819;
constexpr int16_t CURSOR_WIDTH_TILE = 2820;
constexpr int32_t CURSOR_FRAMES = 7;
constexpr uint8_t CURSOR_FLAGS = 10;
constexpr int16_t SLIDER_BAR = 2489;
constexpr int16_t SLIDER_KNOB = 2490;
constexpr int16_t BIG_DIGITS = 2930;
constexpr int16_t BIG_LETTERS = 2940;
constexpr int32_t BIG_SPACE = 5;
constexpr int16_t MENU_PANEL = 2456;
constexpr int16_t TITLE_BAR = 2457;
constexpr uint8_t PANEL_FLAGS = 74;
constexpr int8_t PANEL_SHADE = 16;
constexpr int32_t FRACTION_ONE = 65536;
constexpr uint8_t SAVE_PREVIEW_RELEASED = 1;
constexpr int32_t SLIDER_MOUSE_STEP = 256;
// The notice line, the row under a three-line question.
constexpr int32_t NOTICE_ROW = 117;

constexpr int32_t MENU_SOUNDS[17] = {17, 38, 200, 6, 69, 0, 1, 2, 3, 109, 156, 9, 13, 14, 213, 7, 219};

struct Punctuation {
  char c;
  int16_t measured, drawn;
};
constexpr Punctuation PUNCTUATION[] = {{'!', 3004, 3004}, {'\'', 3022, 3022}, {',', 3003, 3003},
                                       {'-', 2929, 2929}, {'.', 3002, 3002}, {':', 3006, 3007},
                                       {';', 3006, 3006}, {'?', 3005, 3005}};

// The glyph a character measures and draws with; -1 for none.
int16_t big_glyph(unsigned char c, bool measuring) {
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(BIG_LETTERS + (c - 'A'));
  // Small letters share the capitals' tiles: 'c' and 'C' both give 2942.
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(BIG_LETTERS + (c - 'a'));
  if (c >= '0' && c <= '9') return static_cast<int16_t>(BIG_DIGITS + (c - '0'));
  for (const Punctuation& p : PUNCTUATION)
    if (p.c == static_cast<char>(c)) return measuring ? p.measured : p.drawn;
  return -1;
}

int32_t glyph_width(int16_t tile) { return valid_tile(tile) ? tile_width[tile] : 0; }

void update_mouse_buttons() {
  if (menu_services().controller_type() != 1) {
    menu_mouse_buttons = 0;
    return;
  }
  const uint32_t raw = get_mouse_buttons();
  // A button still down from the frame before is moved up six bits, so a left press reads 1 in its
  // first frame and 64 after that, and one press is one click. While a slider is active the raw
  // bits stay, so that it can be dragged.
  if (menu_mouse_buttons != 0 && menu_slider_row == 0)
    menu_mouse_buttons = static_cast<int16_t>((raw & 0x1fff) ? (raw << 6) : 0);
  else
    menu_mouse_buttons = static_cast<int16_t>(raw);
}


void take_cursor_moves(int32_t rows) {
  if (menu_mouse_buttons != 0 || rows <= 0) return;
  // Mouse movement adds up over frames: three frames of -3000 reach -9000, pass -8192 and move one
  // row, after which the sum starts again at 0.
  if (any_down(UP, PGUP, KPAD8) || menu_mouse_y < -CURSOR_STEP_AMOUNT) {
    menu_mouse_y = 0;
    release(UP, PGUP, KPAD8);
    play_global_sound(MENU_MOVE_SOUND);
    menu_cursor = static_cast<int16_t>(menu_cursor <= 0 ? rows - 1 : menu_cursor - 1);
    menu_analog.moving = 0;
  }
  if (any_down(DOWN, PGDN, KPAD2) || menu_mouse_y > CURSOR_STEP_AMOUNT) {
    menu_mouse_y = 0;
    release(DOWN, PGDN, KPAD2);
    play_global_sound(MENU_MOVE_SOUND);
    // This may leave the cursor one past the end, which probe_menu_cursor turns into row 0: with
    // 10 rows, 9 becomes 10 and then 0. Upwards the wrap is done above.
    menu_cursor = static_cast<int16_t>(menu_cursor + 1);
    menu_analog.moving = 0;
  }
}

void draw_cursor(int32_t x, int32_t y) {
  const int32_t turn = menu_clock() >> 3;
  const ClipBox all = whole_frame();
  const int16_t tile = static_cast<int16_t>(CURSOR_FIRST + turn % CURSOR_FRAMES);
  if (x == SCREEN_CENTRE_X) {
    put_tile(50, y, tile, static_cast<int8_t>(menu_cursor_shade), 0, CURSOR_FLAGS, all);
    // The right cursor turns against the left one: at turns 0, 1 and 2 the left shows 2813, 2814,
    // 2815 and the right 2813, 2819, 2818.
    const int16_t other = static_cast<int16_t>(CURSOR_LAST - (turn + 6) % CURSOR_FRAMES);
    put_tile(270, y, other, static_cast<int8_t>(menu_cursor_shade), 0, CURSOR_FLAGS, all);
  } else {
    put_tile(x - glyph_width(CURSOR_WIDTH_TILE) - 4, y, tile, static_cast<int8_t>(menu_cursor_shade), 0, CURSOR_FLAGS,
             all);
  }
}

bool left_held() { return (menu_mouse_buttons & 1) != 0; }

// The page of menu_page, one frame. Long: one case per page.
void run_page() {
  // The ranges below carry a slot or a sheet in the page number, so they are tested before the
  // switch: page 1003 is the load question for slot 3.
  const int32_t page = menu_page;
  if (page >= MENU_SAVE_NAME && page < MENU_SAVE_NAME + SAVE_SLOT_COUNT) return run_save_name_page();
  if (page >= MENU_CREDITS && page <= MENU_CREDITS + 2) return run_credits_page();
  if (page >= MENU_LOAD_CONFIRM && page < MENU_LOAD_CONFIRM + SAVE_SLOT_COUNT) return run_load_confirm_page();
  if (page >= MENU_OVERWRITE_CONFIRM && page < MENU_OVERWRITE_CONFIRM + SAVE_SLOT_COUNT)
    return run_overwrite_confirm_page();
  switch (page) {
    case MENU_MAIN: return run_main_menu_page();
    case MENU_IN_GAME: return run_in_game_menu_page();
    case MENU_EPISODE: return run_episode_page();
    case MENU_SKILL: return run_skill_page();
    case MENU_OPTIONS: return run_options_page();
    case MENU_LOAD:
    case MENU_SAVE: return run_slot_list_page();
    case MENU_SAVE_PREPARE: return run_save_prepare_page();
    case MENU_QUIT: return run_quit_page();
    case MENU_QUIT_TO_TITLE: return run_quit_to_title_page();
    case MENU_NET_SETUP: return run_net_setup_page();
    case MENU_SOUND: return run_sound_page();
    case MENU_ABORT_GAME: return run_abort_game_page();
    case MENU_PARENTAL_LOCK:
    case MENU_PASSWORD_ENTRY: return run_parental_lock_page();
    case MENU_QUICK_LOAD:
    case MENU_QUICK_LOAD + 1: return run_quick_load_page();
    case MENU_NO_QUICK_SLOT: return run_no_quick_slot_page();
    default: return;  // no such page: nothing drawn, nothing done
  }
}

}  // namespace

void run_menus() {
  menu_services().receive_game_packets();
  // Runs even while the menus are closed, so with no slider active a button already held as they
  // open does not count as a click.
  update_mouse_buttons();
  if (!valid_player(local_player)) return;
  PlayerState& local = players[local_player];
  if (!(local.flow_flags & FLOW_MENU)) {
    tile_lock[SAVE_PREVIEW_TILE] = SAVE_PREVIEW_RELEASED;
    return;
  }
  local.flow_flags &= static_cast<uint8_t>(~FLOW_MESSAGE_ENTRY);
  local.quote_timer = 0;
  menu_cursor_shade = spinning_cursor_shade(menu_clock());
  view_services().update_view_window();
  run_page();
  // The page may have closed the menus; then the window and the third-person clock and distance
  // are set anew within this same frame.
  if (!(players[local_player].flow_flags & FLOW_MENU)) {
    view_services().update_view_window();
    third_person_clock = menu_clock();
    third_person_distance = FRACTION_ONE;
  }
}

int16_t set_menu_page(int32_t page) {
  menu_page = page;
  menu_notice_quote = -1;
  // The load question keeps both the cursor and menu_prev_page, since it shows the preview the
  // list page has read.
  if (page >= MENU_LOAD_CONFIRM && page < MENU_LOAD_CONFIRM + SAVE_SLOT_COUNT) return menu_cursor;
  if (page == MENU_IN_GAME)
    menu_cursor = menu_cursor_saved[SAVED_IN_GAME];
  else if (page == MENU_MAIN)
    menu_cursor = menu_cursor_saved[SAVED_MAIN];
  else if (page >= 300 && page <= 399)
    menu_cursor = menu_cursor_saved[SAVED_SLOTS];
  else
    menu_cursor = page == MENU_SKILL ? 1 : 0;
  menu_prev_page = -1;
  return menu_cursor;
}

void open_menu_page(int32_t page, int16_t cursor) {
  menu_page = page;
  menu_notice_quote = -1;
  menu_cursor = cursor;
  menu_prev_page = -1;
}

// Long: the cursor routine's steps in their fixed order.
int16_t probe_menu_cursor(int32_t x, int32_t y, int32_t step, int32_t rows) {
  if (menu_services().controller_type() == 1) {
    sample_control_input(menu_analog);
    menu_mouse_y += menu_analog.moving;
  } else {
    menu_analog.moving = menu_analog.turning = 0;
  }
  take_cursor_moves(rows);
  // A row left by another page, or any row of a question, starts at the top.
  if (menu_cursor >= rows || menu_cursor < 0) menu_cursor = 0;
  draw_cursor(x, y + step * menu_cursor - 4);
  if (any_down(SPACE, KPAD_ENTER, ENTER) || (left_held() && menu_slider_row == 0)) {
    if (menu_page != MENU_SKILL) play_global_sound(MENU_CHOOSE_SOUND);
    // Released so that one press answers once. This also hides the keys from whatever asks later
    // in the frame, which is why the question pages call yes_key_down first.
    release(SPACE, KPAD_ENTER, ENTER);
    return menu_cursor;
  }
  if ((menu_mouse_buttons & 2) || down(ESCAPE)) {
    menu_slider_row = 0;
    release(ESCAPE);
    play_global_sound(MENU_BACK_SOUND);
    return -1;
  }
  // Puts the row below -1, where it cannot be taken for a choice or for back: row 0 gives -2 and
  // row 3 gives -5, and -2 minus the answer is the row again.
  const int16_t nothing = static_cast<int16_t>(-2 - menu_cursor);
  if (menu_slider_row == 0) return nothing;
  // On a slider, a sideways key or a drag outside -128 to 128 answers the row as if chosen. The
  // keys are not released, so draw_menu_slider can still see them.
  const bool sideways = any_down(KPAD4, LEFT, KPAD6, RIGHT) ||
                        (left_held() && (menu_analog.turning < -128 || menu_analog.turning >= 129));
  return sideways ? menu_cursor : nothing;
}

void draw_menu_slider(int32_t x, int32_t y, int16_t* value, int16_t step, uint8_t active, int8_t shade, uint8_t pal) {
  // A positive step keeps the value in 0..63. A negative one uses 0..64 and left raises it: value
  // 10 with step -4 becomes 14 on left, and the knob stands at x + 65 - 14. A key steps once a
  // press, a held mouse button on every frame.
  if (active) {
    const bool left = any_down(KPAD4, LEFT) || (left_held() && menu_analog.turning < -SLIDER_MOUSE_STEP);
    const bool right = any_down(KPAD6, RIGHT) || (left_held() && menu_analog.turning > SLIDER_MOUSE_STEP);
    if (left) {
      *value = static_cast<int16_t>(step > 0 ? std::max(0, *value - step) : std::min(64, *value - step));
      release(KPAD4, LEFT);
      play_global_sound(MENU_MOVE_SOUND);
    }
    if (right) {
      *value = static_cast<int16_t>(step > 0 ? std::min(63, *value + step) : std::max(0, *value + step));
      release(KPAD6, RIGHT);
      play_global_sound(MENU_MOVE_SOUND);
    }
  }
  const ClipBox all = whole_frame();
  put_tile(x + 22, y - 5, SLIDER_BAR, shade, pal, CURSOR_FLAGS, all);
  const int32_t knob_x = step < 0 ? x + 65 - *value : x + 1 + *value;
  put_tile(knob_x, y - 1, SLIDER_KNOB, shade, pal, CURSOR_FLAGS, all);
}

int32_t big_font_text_width(const char* text) {
  int32_t sum = 0;
  for (const char* c = text; *c; ++c) {
    const int16_t glyph = big_glyph(static_cast<unsigned char>(*c), true);
    // Counts one less than the glyph's width, while drawing advances by all of it: ten glyphs 12
    // wide measure 110 and take 120. A character without a glyph counts 5 in both.
    sum += glyph < 0 ? BIG_SPACE : glyph_width(glyph) - 1;
  }
  return sum;
}

int32_t draw_big_font_text(int32_t x, int32_t y, int8_t shade, uint8_t pal, const char* text) {
  if (x == SCREEN_CENTRE_X) {
    const int32_t sum = big_font_text_width(text);
    // A measured width of 110 starts at (310 - 110) >> 1, which is 100.
    x = sum == 0 ? SCREEN_CENTRE_X : (310 - sum) >> 1;
  }
  const ClipBox all = whole_frame();
  for (const char* c = text; *c; ++c) {
    const int16_t glyph = big_glyph(static_cast<unsigned char>(*c), false);
    if (glyph < 0) {
      x += BIG_SPACE;
      continue;
    }
    put_tile(x, y - 12, glyph, shade, pal, TEXT_FLAGS, all);
    x += glyph_width(glyph);
  }
  return x;
}

void play_menu_sound() {
  play_global_sound(MENU_SOUNDS[menu_sound_index % 17]);
  menu_sound_index = static_cast<uint8_t>((menu_sound_index + 1) % 17);
}

void resume_game_clock() {
  // In a network game or a demo the clock runs on. Otherwise input is enabled and the clock is put
  // back to the last tic, so that time spent in the menus does not count as game time.
  if (game_settings.player_count > 1 || game_settings.demo_state == DEMO_PLAYING) return;
  view_services().set_input_enabled(1);
  game_clock.store(view_services().last_tic_clock(), std::memory_order_relaxed);
}

void close_menus_and_resume() {
  if (valid_player(local_player)) players[local_player].flow_flags &= static_cast<uint8_t>(~FLOW_MENU);
  resume_game_clock();
}

bool in_level() { return valid_player(local_player) && (players[local_player].flow_flags & FLOW_IN_GAME); }

void back_to_main_menu() {
  if (in_level())
    open_menu_page(MENU_IN_GAME, menu_cursor_saved[SAVED_IN_GAME]);
  else
    open_menu_page(MENU_MAIN, menu_cursor_saved[SAVED_MAIN]);
}

void draw_menu_panel_and_title(int32_t bar_y, const char* title) {
  const ClipBox all = whole_frame();
  put_tile(160, 100, MENU_PANEL, PANEL_SHADE, 0, PANEL_FLAGS, all);
  put_tile(160, bar_y, TITLE_BAR, PANEL_SHADE, 0, CURSOR_FLAGS, all);
  draw_big_font_text(SCREEN_CENTRE_X, bar_y + 5, 0, 0, title);
}

void draw_menu_title(const char* title) { draw_menu_panel_and_title(19, title); }

// Only the third line may be null. The rows are 9 apart, which leaves the next one, 117, to the
// notice.
void draw_question(const char* line1, const char* line2, const char* line3) {
  draw_proportional_text(SCREEN_CENTRE_X, 90, line1, 0, TEXT_FLAGS);
  draw_proportional_text(SCREEN_CENTRE_X, 99, line2, 0, TEXT_FLAGS);
  if (line3) draw_proportional_text(SCREEN_CENTRE_X, 108, line3, 0, TEXT_FLAGS);
}

// With no rows the probe ignores cursor moves and sets menu_cursor to 0, so the answer can only be
// 0, -1 or -2.
int16_t probe_question(bool three_lines) { return probe_menu_cursor(186, three_lines ? 133 : 124, 0, 0); }

bool yes_key_down() { return any_down(SPACE, ENTER, KPAD_ENTER, Y) || (menu_mouse_buttons & 1); }

void draw_menu_notice() {
  if (menu_notice_quote < 0 || menu_notice_quote >= QUOTE_COUNT) return;
  const std::string text = table_text(quote_texts[menu_notice_quote], QUOTE_BYTES);
  draw_proportional_text(SCREEN_CENTRE_X, NOTICE_ROW, text.c_str(), 0, TEXT_FLAGS);
}

// Relaxed order is enough, because the menus need the value alone and order no other data by it.
int32_t menu_clock() { return game_clock.load(std::memory_order_relaxed); }

std::string table_text(const char* entry, size_t size) {
  size_t n = 0;
  while (n < size && entry[n]) ++n;
  return std::string(entry, n);
}

// Takes the probe's answer because the probe has already released Escape, and asking for the key
// here would miss it.
bool no_answer(int16_t answer) { return down(N) || (menu_mouse_buttons & 2) || answer == -1; }

bool master_mode() {
  return menu_services().tics_per_packet() == 4 && local_player != first_player;
}

}  // namespace tolmar
