// The load and save pages: ten slots with their names and pictures, naming
// a new save, the confirmations and the quick load.
#include <cstdio>
#include <cstring>
#include <string>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "engine/game_clock.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "runtime/blocks.h"
#include "runtime/bytes.h"
#include "runtime/rt.h"
#include "sound/mixer.h"
#include "view/fonts.h"
#include "view/frame_view.h"
#include "view/menu_keys.h"
#include "view/menu_services.h"
#include "view/menus.h"
#include "view/screen_calls.h"
#include "view/view_common.h"

namespace tolmar {

int32_t preview_players = 0;
int32_t preview_episode = 0;
int32_t preview_level = 0;
int32_t preview_skill = 0;

namespace {

using namespace menu_key;

constexpr uint32_t SAVE_VERSION = 116;
constexpr int32_t SLOT_NAME_LENGTH = 19;
constexpr int16_t SLOT_FRAME = 2495;
constexpr int16_t PREVIEW_SIDE = 2496;
constexpr int16_t PREVIEW_EDGE = 2494;
constexpr int8_t FRAME_SHADE = 24;
constexpr uint8_t FRAME_FLAGS = 10;
constexpr uint8_t PICTURE_FLAGS = 78;
constexpr int8_t PICTURE_SHADE = -32;
constexpr int32_t SAVE_PICTURE_BYTES = 16000;
constexpr const char* SAVE_SCREEN_FILE = "tolmar.tmp";
constexpr uint8_t MSG_LOAD_GAME = 126;
constexpr uint8_t BEGIN_NEW_LEVEL = 4;
constexpr int32_t TYPING_CURSOR_ZOOM = 22528;

// A reference, so assigning to it changes the player's flags in place. local_player has to be a
// valid index, which run_menus checks before it runs a page.
uint8_t& flow_byte() { return players[local_player].flow_flags; }

char* slot_name(int32_t slot) { return game_settings.save_slot_names[slot]; }

// The first byte of the name alone decides, so writing a zero there empties the slot in the list
// while its file stays as it is.
bool slot_used(int32_t slot) { return slot_name(slot)[0] != 0; }

bool multiplayer_game() { return game_settings.player_count >= 2; }

// The multiplayer family of a slot's saves and loads.
uint8_t complement(int32_t slot) { return static_cast<uint8_t>(~slot); }

std::string slot_file_name(int32_t slot) { return "game" + std::to_string(slot) + ".sav"; }

enum class SlotRead { name, other_version, unreadable };

// The version, the player count and the name at the start of a slot's file.
SlotRead read_slot_name(std::FILE* file, char* name) {
  uint8_t version[4];
  if (!read_compressed_blocks_file(version, 4, 1, file).ok()) return SlotRead::unreadable;
  if (read_u32le(version) != SAVE_VERSION) return SlotRead::other_version;
  uint8_t count[4];
  char text[SLOT_NAME_LENGTH] = {};
  if (!read_compressed_blocks_file(count, 4, 1, file).ok()) return SlotRead::unreadable;
  if (!read_compressed_blocks_file(text, SLOT_NAME_LENGTH, 1, file).ok()) return SlotRead::unreadable;
  // Only the printable start of the name: the list draws it as it is.
  int32_t n = 0;
  while (n < SLOT_NAME_LENGTH && text[n] >= ' ' && text[n] <= '~') ++n;
  // The name is written only once all three blocks have been read, so a failed read leaves the old
  // one in place. The caller's buffer must hold SAVE_SLOT_NAME_SIZE bytes.
  std::memset(name, 0, SAVE_SLOT_NAME_SIZE);
  std::memcpy(name, text, static_cast<size_t>(n));
  return SlotRead::name;
}

void draw_picture(int16_t tile) {
  put_tile(101, 97, tile, PICTURE_SHADE, 0, PICTURE_FLAGS, whole_frame(), 512);
}

// Episode and level count from zero and are shown one higher, the skill as it is: 0, 2 and 3 read
// as episode 1, level 3, skill 3.
void draw_info_lines(int32_t players_count, int32_t episode, int32_t level, int32_t skill) {
  char line[96];
  std::snprintf(line, sizeof line, "PLAYERS: %-2d                      ", players_count);
  draw_proportional_text(SCREEN_CENTRE_X, 158, line, 0, TEXT_FLAGS);
  std::snprintf(line, sizeof line, "EPISODE: %-2d / LEVEL: %-2d / SKILL: %-2d", episode + 1, level + 1, skill);
  draw_proportional_text(SCREEN_CENTRE_X, 170, line, 0, TEXT_FLAGS);
}

void draw_current_game_lines() {
  const GameSettings& g = game_settings;
  draw_info_lines(g.player_count, g.episode, g.level, g.skill);
}

void draw_slot_lines() { draw_info_lines(preview_players, preview_episode, preview_level, preview_skill); }

std::string quoted_name(int32_t slot) {
  char line[48];
  std::snprintf(line, sizeof line, "\"%s\"", slot_name(slot));
  return line;
}

// The header of the slot under the cursor, read once per visit. A file that
// cannot be read shows as an empty slot, which a save may then take.
void load_preview(int32_t slot) {
  // Page changes set menu_prev_page back to -1, apart from the step to the load question, and so
  // force a new read.
  if (menu_prev_page == slot) return;
  if (menu_services().read_save_header(slot, &preview_episode, &preview_level, &preview_skill,
                                       &preview_players) != 0) {
    slot_name(slot)[0] = 0;
    return;
  }
  menu_prev_page = slot;
}

void write_save_screen() {
  const uint8_t* pixels = tile_pixels[SAVE_PICTURE_TILE];
  // The tile must be present and hold at least 16000 pixels, 160 by 100, because that many bytes
  // are read from it; otherwise no file is written.
  if (!pixels || int32_t{tile_width[SAVE_PICTURE_TILE]} * tile_height[SAVE_PICTURE_TILE] < SAVE_PICTURE_BYTES) return;
  (void)menu_services().write_file_block(SAVE_SCREEN_FILE, pixels, SAVE_PICTURE_BYTES);
}

void back_to_the_game() {
  // The whole byte is replaced, so the menu flag goes together with every other flag but
  // FLOW_IN_GAME. close_menus_and_resume clears FLOW_MENU alone.
  flow_byte() = FLOW_IN_GAME;
  resume_game_clock();
}

void send_load_to_the_others(int32_t slot) {
  const uint8_t message[2] = {MSG_LOAD_GAME, static_cast<uint8_t>(slot)};
  for (int16_t p = first_player; p >= 0; p = next_player_in_chain(p))
    if (p != local_player) menu_services().send_packet(p, message, 2);
}

void draw_typing_cursor(int32_t slot) {
  const int32_t length = static_cast<int32_t>(strnlen(slot_name(slot), SLOT_NAME_LENGTH));
  // The picture changes every 8 ticks through seven tiles: at clock 100, 100 >> 3 is 12, 12 % 7 is
  // 5 and the tile is 2818.
  const int16_t tile = static_cast<int16_t>(2813 + (menu_clock() >> 3) % 7);
  put_tile(227 + 4 * length, 50 + 12 * menu_cursor, tile, 0, 0, FRAME_FLAGS, whole_frame(), 0, TYPING_CURSOR_ZOOM);
}

}  // namespace

void read_save_slot_names() {
  for (int32_t slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
    const std::string path = resolve_runtime_path(slot_file_name(slot).c_str());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) continue;
    const SlotRead read = read_slot_name(file, slot_name(slot));
    std::fclose(file);
    // A file of another version ends the whole scan, so the slots after it keep the names they
    // had, as does a slot without a file.
    if (read == SlotRead::other_version) return;
    if (read == SlotRead::unreadable) slot_name(slot)[0] = 0;
  }
}

void draw_save_slot_list() {
  const ClipBox all = whole_frame();
  for (int32_t n = 0; n < SAVE_SLOT_COUNT; ++n) put_tile(251, 56 + 12 * n, SLOT_FRAME, FRAME_SHADE, 0, FRAME_FLAGS, all);
  put_tile(22, 97, PREVIEW_SIDE, FRAME_SHADE, 0, FRAME_FLAGS, all, 0);
  put_tile(180, 97, PREVIEW_SIDE, FRAME_SHADE, 0, FRAME_FLAGS, all, 1024);
  put_tile(99, 50, PREVIEW_EDGE, FRAME_SHADE, 0, FRAME_FLAGS, all, 512);
  put_tile(103, 144, PREVIEW_EDGE, FRAME_SHADE, 0, FRAME_FLAGS, all, 1536);
  for (int32_t n = 0; n < SAVE_SLOT_COUNT; ++n) {
    if (!slot_used(n)) continue;
    char name[SLOT_NAME_LENGTH + 1] = {};
    std::memcpy(name, slot_name(n), SLOT_NAME_LENGTH);
    draw_small_text_shaded(224, 48 + 12 * n, name, 0, 2, TEXT_FLAGS);
  }
}

void run_save_prepare_page() {
  // The page moves on first, so this one runs for a single frame and the next frame shows the save
  // list.
  open_menu_page(MENU_SAVE, menu_cursor_saved[SAVED_SLOTS]);
  // The flag must stand while draw_view runs, and the file comes after it, since write_save_screen
  // takes its pixels from a tile and not from the screen.
  capture_save_screen = 1;
  draw_view(local_player, 65536);
  write_save_screen();
  capture_save_screen = 0;
}

// Long: the list's steps in their fixed order, for both pages.
void run_slot_list_page() {
  const bool saving = menu_page == MENU_SAVE;
  draw_menu_title(saving ? "SAVE GAME" : "LOAD GAME");
  // Kept on every frame because the naming page and the ways back to the list open on this row.
  menu_cursor_saved[SAVED_SLOTS] = menu_cursor;
  const int16_t chosen = probe_menu_cursor(228, 54, 12, SAVE_SLOT_COUNT);
  const int32_t row = menu_cursor;
  if (slot_used(row)) load_preview(row);
  // Asked anew and not as an else: load_preview may just have emptied the name, and then the slot
  // must show as EMPTY in this same frame.
  if (!slot_used(row)) {
    draw_big_font_text(69, 70, 0, 0, "EMPTY");
  } else {
    draw_picture(SAVE_PREVIEW_TILE);
    if (!saving) draw_slot_lines();
  }
  if (saving) draw_current_game_lines();
  if (chosen >= 0 && !saving && slot_used(chosen)) {
    // Slot 3 becomes page 1003. An empty slot chosen on the load page meets none of these
    // branches, so the list just stays.
    set_menu_page(MENU_LOAD_CONFIRM + chosen);
  } else if (chosen >= 0 && saving && slot_used(chosen)) {
    set_menu_page(MENU_OVERWRITE_CONFIRM + chosen);
  } else if (chosen >= 0 && saving) {
    // Characters still queued from the list would otherwise be taken by the line editor on the
    // naming page.
    flush_key_chars();
    set_menu_page(MENU_SAVE_NAME + chosen);
    // The editor works on the slot's own name, so a new save starts with it emptied and the typing
    // position at 0.
    std::memset(slot_name(chosen), 0, SAVE_SLOT_NAME_SIZE);
    menu_services().set_typing_position(0);
  } else if (chosen == -1 && saving) {
    back_to_the_game();
  } else if (chosen == -1) {
    if (in_level())
      close_menus_and_resume();
    else
      open_menu_page(MENU_MAIN, menu_cursor_saved[SAVED_MAIN]);
  }
  draw_save_slot_list();
}

void run_save_name_page() {
  const int32_t slot = menu_page - MENU_SAVE_NAME;
  draw_menu_title("SAVE GAME");
  draw_current_game_lines();
  // The name is edited in place in the game settings, one call a frame; no game is saved until the
  // answer is 1 and the name is not empty.
  const int16_t typed = menu_services().edit_text_line(SCREEN_CENTRE_X, 184, slot_name(slot), SLOT_NAME_LENGTH, 999);
  if (typed == 1 && slot_used(slot)) {
    // In a multiplayer game the slot is passed as its bitwise complement, so slot 2 goes out as
    // 253; a single player passes 2.
    menu_services().save_game(multiplayer_game() ? complement(slot) : static_cast<uint8_t>(slot));
    menu_services().set_last_save_slot(slot);
    back_to_the_game();
    release(ESCAPE);
    play_global_sound(MENU_BACK_SOUND);
  } else if (typed == 1) {
    flush_key_chars();
    open_menu_page(MENU_SAVE, menu_cursor_saved[SAVED_SLOTS]);
  } else if (typed == -1) {
    back_to_the_game();
    draw_save_slot_list();
    return;
  }
  draw_picture(SAVE_PICTURE_TILE);
  draw_save_slot_list();
  draw_typing_cursor(slot);
}

void run_load_confirm_page() {
  const int32_t slot = menu_page - MENU_LOAD_CONFIRM;
  draw_menu_title("LOAD GAME");
  draw_picture(SAVE_PREVIEW_TILE);
  draw_save_slot_list();
  draw_slot_lines();
  const std::string name = quoted_name(slot);
  draw_question("LOAD game:", name.c_str(), "(Y/N)");
  draw_menu_notice();
  // Read before probe_question, which releases Space and Enter; asked after it, a yes by those
  // keys would be lost.
  const bool yes = yes_key_down();
  const int16_t answer = probe_question(true);
  if (yes) {
    // One answer a press: a refused load is not tried again while Y is held.
    release(Y);
    menu_services().set_last_save_slot(slot);
    flush_key_chars();
    if (!multiplayer_game() || game_settings.demo_state == DEMO_PLAYING) {
      resume_game_clock();
      // The menus close only if the load succeeds; a refused one leaves this page open with its
      // notice.
      if (menu_services().load_saved_game(static_cast<uint8_t>(slot)) == 0) flow_byte() = FLOW_IN_GAME;
    } else if (in_level()) {
      menu_services().load_saved_game(complement(slot));
      flow_byte() = FLOW_IN_GAME;
    } else {
      // The others are told first, then waiting messages are handled and this machine loads the
      // plain slot number. The request is emptied only after the load has returned.
      send_load_to_the_others(slot);
      menu_services().receive_game_packets();
      menu_services().load_saved_game(static_cast<uint8_t>(slot));
      menu_services().clear_save_request();
    }
  } else if (no_answer(answer)) {
    release(N, ESCAPE);
    play_global_sound(MENU_BACK_SOUND);
    if (flow_byte() & FLOW_TO_TITLE) {
      open_menu_page(MENU_LOAD, menu_cursor_saved[SAVED_SLOTS]);
    } else {
      flow_byte() &= static_cast<uint8_t>(~(FLOW_MENU | FLOW_TO_TITLE));
      resume_game_clock();
    }
  }
}

void run_overwrite_confirm_page() {
  const int32_t slot = menu_page - MENU_OVERWRITE_CONFIRM;
  draw_menu_title("SAVE GAME");
  draw_picture(SAVE_PREVIEW_TILE);
  draw_current_game_lines();
  draw_save_slot_list();
  draw_question("OVERWRITE previous SAVED game?", "(Y/N)", nullptr);
  const bool yes = yes_key_down();
  const int16_t answer = probe_question(false);
  if (yes) {
    flush_key_chars();
    // The old name stays for editing, with the position at its end: a name of six letters starts
    // at 6. No file is overwritten before Enter on the naming page.
    menu_services().set_typing_position(static_cast<int16_t>(strnlen(slot_name(slot), SLOT_NAME_LENGTH)));
    open_menu_page(MENU_SAVE_NAME + slot, menu_cursor_saved[SAVED_SLOTS]);
  } else if (no_answer(answer)) {
    release(N, ESCAPE);
    open_menu_page(MENU_SAVE, menu_cursor_saved[SAVED_SLOTS]);
    play_global_sound(MENU_BACK_SOUND);
  }
}

void run_quick_load_page() {
  const int32_t slot = menu_services().last_save_slot();
  // The slot indexes the names below, so -1 for none and anything past the last slot must stop
  // here.
  if (slot < 0 || slot >= SAVE_SLOT_COUNT) {
    // No slot to load: the page that says so.
    open_menu_page(MENU_NO_QUICK_SLOT, 0);
    return;
  }
  const std::string name = quoted_name(slot);
  draw_question("LOAD last game:", name.c_str(), "(Y/N)");
  draw_menu_notice();
  const bool yes = yes_key_down();
  const int16_t answer = probe_question(true);
  if (yes) {
    release(Y);
    flush_key_chars();
    mixer_drop_all_voices();
    if (multiplayer_game()) {
      menu_services().load_saved_game(complement(slot));
      flow_byte() = FLOW_IN_GAME;
    } else if (menu_services().load_saved_game(static_cast<uint8_t>(slot)) == 0) {
      flow_byte() = FLOW_IN_GAME;
    }
  } else if (no_answer(answer)) {
    const int16_t sprite = players[local_player].sprite;
    // live_sprite is asked first because it guards the index. A no with extra below 1 goes to
    // begin_level instead of back to the running level.
    if (live_sprite(sprite) && sprites[sprite].extra < 1) {
      menu_services().begin_level(BEGIN_NEW_LEVEL);
      return;
    }
    release(N, ESCAPE);
    close_menus_and_resume();
  }
}

void run_no_quick_slot_page() {
  draw_question("SELECT A SAVE SPOT BEFORE", "YOU QUICK RESTORE.", nullptr);
  // With no rows the probe answers 0 for a choice, -1 for back and -2 for nothing, so either a
  // choice or back closes the page.
  if (probe_question(false) >= -1) close_menus_and_resume();
}

}  // namespace tolmar
