/*
 * Moves a whole level between the running game and a slot's file through a SavedGame on the heap.
 * A save captures, codes and writes it; a load fills and checks a staging copy first, then
 * installs the header, the tables and last what is derived from them, since the later steps read
 * what the earlier ones put in place. A slot with bit 7 set only posts save_request, and the work
 * waits for a call with the plain slot. In a network game both paths meet the other machines at
 * waits that must be reached on failure too.
 */
#include "game/saves.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "actors/actor_services.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpolation.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "engine/frame_end.h"
#include "engine/game_clock.h"
#include "engine/tiles.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "game/precache.h"
#include "game/save_file.h"
#include "game/state_log.h"
#include "gamesound/sounds.h"
#include "player/local_input.h"
#include "runtime/file_io.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "view/frame_view.h"
#include "view/menus.h"

namespace tolmar {

int32_t last_save_slot = -1;

namespace {

constexpr int16_t SAVE_MESSAGE_QUOTE = 122;
constexpr int16_t OTHER_VERSION_QUOTE = 114;
constexpr int16_t OTHER_PLAYERS_QUOTE = 124;
constexpr int16_t SAVE_PREVIEW_PICTURE = 6141;
constexpr uint8_t PREVIEW_LOCK_IN_GAME = 1;
constexpr int32_t JETPACK_SOUND = 50;
// Callers pass the complement of the slot to ask for a request: slot 3 comes in as 0xFC, which has
// this bit set, and complementing it again gives 3.
constexpr uint8_t REQUEST_BIT = 0x80;
constexpr int32_t LAST_SLOT = 9;
// Effector kinds whose movement is smoothed between ticks.
constexpr int16_t EFFECTOR_STATUS = 3;
constexpr char LOAD_PARTED_TEXT[] = "The saved game could not be loaded on every machine.";

bool network_game() { return connection_list[0] >= 2; }

// The save picture into picture 6141 with the lock given, its storage made
// when missing.
void put_save_picture(const SavedGame& game, uint8_t lock) {
  uint8_t* pixels = tile_pixels[SAVE_PREVIEW_PICTURE];
  // The copy below writes SAVE_PICTURE_BYTES whatever the tile's size, so existing storage is
  // reused only at exactly 100 by 160. If none can be made, the picture is dropped and the lock
  // stays as it was.
  bool fits = pixels && tile_width[SAVE_PREVIEW_PICTURE] == SAVE_PICTURE_WIDTH &&
              tile_height[SAVE_PREVIEW_PICTURE] == SAVE_PICTURE_HEIGHT;
  if (!fits) pixels = make_fixed_tile(SAVE_PREVIEW_PICTURE, SAVE_PICTURE_WIDTH, SAVE_PICTURE_HEIGHT);
  if (!pixels) return;
  std::memcpy(pixels, game.picture, SAVE_PICTURE_BYTES);
  tile_lock[SAVE_PREVIEW_PICTURE] = lock;
}

// A refused file: the log says why, the quote shows it, and so does the
// load page the menus keep open (they hide the quotes).
int32_t refuse_load(int16_t quote, const std::string& name, const std::string& why) {
  std::printf("Saved game %s not loaded: %s.\n", name.c_str(), why.c_str());
  show_player_quote(local_player, quote);
  menu_notice_quote = quote;
  return 1;
}

// Reads and checks the whole file: -1 missing, 1 refused, 0 staged.
int32_t stage_saved_game(const std::string& name, SavedGame& game) {
  int32_t handle = group_open_file(name.c_str(), 0);
  if (handle < 0) return -1;
  std::string error = read_saved_game(game, handle, SaveReadExtent::whole);
  group_close_file(handle);
  if (!error.empty()) return refuse_load(OTHER_VERSION_QUOTE, name, error);
  // A read that stops at another version answers with empty text, so the version needs this test
  // of its own. It must precede the player count, which such a read never reaches.
  if (game.version != SAVE_FORMAT_VERSION) {
    return refuse_load(OTHER_VERSION_QUOTE, name,
                       "version " + std::to_string(game.version) + ", not " + std::to_string(SAVE_FORMAT_VERSION));
  }
  if (game.player_count != game_settings.player_count) {
    return refuse_load(OTHER_PLAYERS_QUOTE, name,
                       "saved by " + std::to_string(game.player_count) + " players, this game has " +
                           std::to_string(game_settings.player_count));
  }
  return 0;
}

void show_network_loading() {
  redraw_border = 1;
  redraw_status_bar = 1;
  update_view_window();
  draw_view_border();
  draw_big_font_text(160, 100, 0, 0, "LOADING...");
  finish_frame();
}

// Which machines failed a load, as their ready messages told: none, all
// (the game goes on everywhere) or some (it cannot).
enum class LoadAgreement : uint8_t { all_loaded, none_loaded, parted };

// The wait carries this machine's outcome to the others, and the loop then folds in theirs. A
// missing file counts as failed, and every note but READY_NOTE_LOAD_FAILED counts as loaded. With
// two machines, loaded here and failed there sets both flags and gives parted.
LoadAgreement wait_for_load_outcomes(bool loaded_here) {
  wait_until_all_ready_noting(loaded_here ? READY_NOTE_LOADED : READY_NOTE_LOAD_FAILED);
  bool any_loaded = loaded_here, any_failed = !loaded_here;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p == local_player) continue;
    bool failed = ready_note_of(p) == READY_NOTE_LOAD_FAILED;
    any_failed = any_failed || failed;
    any_loaded = any_loaded || !failed;
  }
  if (!any_failed) return LoadAgreement::all_loaded;
  return any_loaded ? LoadAgreement::parted : LoadAgreement::none_loaded;
}

// The song of the level before the load gives way to the loaded level's; a
// song chosen otherwise plays on.
void start_loaded_song(int32_t slot_before, int32_t level_before) {
  // Equal values mean that level_slot stood at the old level's own song. It is then worked out
  // again from the episode and level that take_loaded_header has already replaced, so this must
  // run after it.
  if (slot_before == level_before) level_slot = game_settings.episode * LEVELS_PER_VOLUME + game_settings.level;
  play_level_song(level_slot);
}

void choose_every_palette() {
  for (int16_t p = 0; p < MAX_PLAYERS; ++p) choose_player_palette(p);
  palette_changed = 1;
  update_view_window();
}

// The adult lock hides some screens; without it they show what the level
// scan kept in their walls' extra.
void dress_animated_walls() {
  int32_t count = std::min<int32_t>(animated_wall_count, MAX_ANIMATED_WALLS);
  for (int32_t i = 0; i < count; ++i) {
    int16_t w = animated_walls[i].wall;
    if (w < 0 || w >= wall_count_total) continue;
    Wall& wall = walls[w];
    // With the lock on, 1280 becomes 1293, and 1289 or 1298 becomes 268. None of the results is
    // itself tested for, so a second pass changes nothing. With it off, a negative extra leaves
    // the picture alone.
    if (game_settings.adult_lock) {
      if (wall.picnum == 1280) wall.picnum = 1293;
      else if (wall.picnum == 1289 || wall.picnum == 1298) wall.picnum = 268;
    } else if (wall.extra >= 0) {
      wall.picnum = wall.extra;
    }
  }
}

void register_effector_interpolations() {
  for (int16_t s = status_list_head[EFFECTOR_STATUS]; s >= 0 && s < MAX_SPRITES; s = status_list_next[s]) {
    int16_t sector = sprites[s].sector_index;
    if (sector < 0 || sector >= sector_count) continue;
    // The kind decides what is smoothed: the first group its sector's walls, 17 and 25 both
    // heights, 31 the floor alone and 32 the ceiling alone. Other kinds register nothing.
    switch (sprites[s].lotag) {
      case 0: case 5: case 6: case 11: case 14: case 15: case 16: case 26: case 30:
        interp_register_sector_walls(s);
        break;
      case 17: case 25:
        interp_register(&sectors[sector].floor_height);
        interp_register(&sectors[sector].ceiling_height);
        break;
      case 31: interp_register(&sectors[sector].floor_height); break;
      case 32: interp_register(&sectors[sector].ceiling_height); break;
      default: break;
    }
  }
}

void rebuild_interpolations() {
  // Emptying the list first keeps entries registered before the load from staying among those of
  // the loaded level.
  interp_count = 0;
  register_effector_interpolations();
  interp_save_all();
  // Runs from the last animation to the first: a count of 3 visits 2, 1, 0, and a count of 0
  // visits none. A target without a value is passed over.
  for (int32_t i = std::min(sector_anim_count, MAX_SECTOR_ANIMS) - 1; i >= 0; --i) {
    if (int32_t* value = anim_target_value(sector_anim_targets[i])) interp_register(value);
  }
}

// Steps 5..9 of a load: sounds and song stopped, name, level and picture.
void take_loaded_header(const SavedGame& game, uint8_t slot) {
  stop_all_sounds();
  clamp_sound_locks();
  stop_song();
  // In a network game the file may be one kept for another player, so the local slot names are
  // left alone.
  if (!network_game()) {
    std::memset(game_settings.save_slot_names[slot], 0, SAVE_SLOT_NAME_SIZE);
    std::memcpy(game_settings.save_slot_names[slot], game.name, SAVE_NAME_BYTES);
  }
  GameSettings& g = game_settings;
  // Each value goes to the current setting and to its choice, so that the two agree after the
  // load.
  g.episode = g.episode_choice = game.episode;
  g.level = g.level_choice = game.level;
  g.skill = g.skill_choice = game.skill;
  put_save_picture(game, PREVIEW_LOCK_IN_GAME);
}

// Long: the steps after the tables are in place, in their fixed order.
void resume_loaded_game(int32_t slot_before, int32_t level_before) {
  PlayerState& local = players[local_player];
  if (local.behind_view) {
    actor_services().reset_third_person_view();
    // Set again after the reset, so that the loaded view stays behind the player whatever the
    // reset leaves in the flag.
    local.behind_view = 1;
  }
  viewed_player = local_player;
  clamp_sound_locks();
  precache_level();
  load_marked_tiles();
  start_loaded_song(slot_before, level_before);
  local.flow_flags = FLOW_IN_GAME;
  game_settings.demo_state = 0;
  // take_loaded_header stopped every sound, so a jetpack that is on in the loaded state has to be
  // started again here.
  if (local.jetpack_on && local.sprite >= 0) play_sprite_sound(JETPACK_SOUND, local.sprite);
  choose_every_palette();
  dress_animated_walls();
  rebuild_interpolations();
  game_start_timer = 0;
  tick_parity = 0;
  for (uint8_t& present : player_present) present = 1;
  reset_player_prediction();
  clear_input_ring();
}

}  // namespace

void show_save_message(const char* text) {
  // Text longer than the quote is cut to fit with its end mark, and a percent sign in it is shown
  // as it is.
  std::snprintf(quote_texts[SAVE_MESSAGE_QUOTE], QUOTE_BYTES, "%s", text);
  show_player_quote(local_player, SAVE_MESSAGE_QUOTE);
}

std::string save_file_name(uint8_t slot) {
  char name[32];
  // Slot 2 requested by player 3 gives "gameC_03.sav" on the other machines, while the asking
  // machine uses "game2.sav".
  bool for_other = network_game() && save_request.state == 2 && save_request.player != local_player;
  if (for_other) {
    std::snprintf(name, sizeof name, "game%c_%02d.sav", 'A' + slot, save_request.player % 100);
  } else {
    std::snprintf(name, sizeof name, "game%d.sav", slot);
  }
  return name;
}

int32_t save_game(uint8_t slot) {
  if (slot & REQUEST_BIT) {
    // The third field tells a save (1) from a load (0). The answer 0 here means only that the
    // request was posted.
    save_request = {1, static_cast<uint8_t>(~slot), 1, static_cast<uint8_t>(local_player)};
    return 0;
  }
  if (slot > LAST_SLOT) return -1;
  if (network_game()) wait_until_all_ready();
  const std::string name = save_file_name(slot);
  input_enabled = 0;
  auto game = std::make_unique<SavedGame>();
  capture_saved_game(*game, game_settings.save_slot_names[slot]);
  std::string bytes;
  // write_file_block takes a 32-bit length, so a larger result counts as a failure before anything
  // is written.
  bool coded = write_saved_game(*game, bytes) && bytes.size() <= static_cast<size_t>(INT32_MAX);
  if (!coded) std::printf("%s: a row could not be coded\n", name.c_str());
  bool written = coded && write_file_block(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())) == 0;
  if (!written) {
    show_save_message("GAME NOT SAVED");
  } else if (!network_game()) {
    show_save_message("GAME SAVED");
  }
  input_enabled = 1;
  // Reached after a failed write as well, since the other machines would otherwise be left
  // waiting.
  if (network_game()) wait_until_all_ready();
  last_tic_clock = game_clock;
  return written ? 0 : -1;
}

// Long: the load's steps in their fixed order.
int32_t load_saved_game(uint8_t slot) {
  if (slot & REQUEST_BIT) {
    save_request = {1, static_cast<uint8_t>(~slot), 0, static_cast<uint8_t>(local_player)};
    return -1;
  }
  if (slot > LAST_SLOT) return -1;
  auto game = std::make_unique<SavedGame>();
  input_enabled = 0;
  int32_t staged = stage_saved_game(save_file_name(slot), *game);
  if (network_game()) {
    if (staged == 0) show_network_loading();
    // Called whatever the outcome here, because the others wait for this machine's note. Only a
    // machine that staged its file has drawn the loading screen.
    LoadAgreement agreement = wait_for_load_outcomes(staged == 0);
    if (agreement == LoadAgreement::parted) exit_game_with_message(LOAD_PARTED_TEXT);
    if (agreement == LoadAgreement::none_loaded) staged = staged == 0 ? 1 : staged;
  }
  // No table of the game has been changed yet, so setting the clock and the input is all that
  // giving up needs.
  if (staged != 0) {
    last_tic_clock = game_clock;
    input_enabled = 1;
    return staged;
  }
  // Both values must be taken before take_loaded_header overwrites the episode and level, or
  // start_loaded_song would compare with the loaded level.
  const int32_t slot_before = level_slot;
  const int32_t level_before = game_settings.episode * LEVELS_PER_VOLUME + game_settings.level;
  take_loaded_header(*game, slot);
  install_saved_game(*game);
  resume_loaded_game(slot_before, level_before);
  log_state_event("loaded " + save_file_name(slot));
  if (network_game()) {
    take_input_from_next_ready();
    wait_until_all_ready();
  }
  reset_level_timers();
  return 0;
}

int32_t read_save_header(uint8_t slot, int32_t* player_count, int32_t* episode, int32_t* level, int32_t* skill) {
  char name[16];
  std::snprintf(name, sizeof name, "game%d.sav", slot % 10);
  int32_t handle = group_open_file(name, 0);
  if (handle < 0) return -1;
  tile_lock[SAVE_PREVIEW_PICTURE] = TILE_LOCK_FIXED;
  auto game = std::make_unique<SavedGame>();
  std::string error = read_saved_game(*game, handle, SaveReadExtent::header);
  group_close_file(handle);
  // Another version leaves the error empty, so both are tested. The caller's four values are
  // written only on success.
  if (game->version != SAVE_FORMAT_VERSION || !error.empty()) {
    show_player_quote(local_player, OTHER_VERSION_QUOTE);
    return 1;
  }
  *player_count = game->player_count;
  *episode = game->episode;
  *level = game->level;
  *skill = game->skill;
  put_save_picture(*game, TILE_LOCK_FIXED);
  return 0;
}

// The new contents go to a temporary file that then takes the old one's
// place: a write that fails half-way (a full disk) leaves the old file whole.
int32_t write_file_block(const char* name, const void* block, int32_t length) {
  // A null block is accepted with length 0 and gives an empty file. A negative length must stop
  // here, as the cast below would turn it into a huge size.
  if (!name || (!block && length > 0) || length < 0) return -1;
  Status written = replace_file_contents(resolve_runtime_path(name),
                                         std::string_view(static_cast<const char*>(block), static_cast<size_t>(length)));
  if (!written) std::printf("%s\n", written.error().text.c_str());
  return written ? 0 : -1;
}

}  // namespace tolmar
