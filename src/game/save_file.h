#pragma once
// The saved-game file: the whole simulation of a level in play as a run of
// compressed-block rows, and the staging copy a load is read into and checked
// whole before anything of the game changes. Script references (cell
// indices in memory) travel as byte offsets from cell 0; the moving values of
// the sector animations as offsets from the start of the sector table. Main
// thread only.
#include <cstdint>
#include <span>
#include <string>

#include "actors/actors.h"
#include "actors/gamedef.h"
#include "actors/player_record.h"
#include "actors/shade_cyclers.h"
#include "actors/tick_state.h"
#include "engine/render_settings.h"
#include "engine/render_targets.h"
#include "engine/world.h"
#include "game/state_registry.h"
#include "player/sector_anims.h"
#include "view/frame_view.h"

namespace tolmar {

inline constexpr int32_t SAVE_FORMAT_VERSION = 116;
inline constexpr int32_t SAVE_NAME_BYTES = 19;
// The save picture: 100 columns of 160 pixels.
inline constexpr int32_t SAVE_PICTURE_WIDTH = 100;
inline constexpr int32_t SAVE_PICTURE_HEIGHT = 160;
static_assert(SAVE_PICTURE_BYTES == SAVE_PICTURE_WIDTH * SAVE_PICTURE_HEIGHT);
inline constexpr int32_t SAVED_CHAIN_ENTRIES = 16;

// Everything a saved game holds, in memory form (references as cell
// indices). Large: allocate it on the heap.
struct SavedGame {
  int32_t version;
  int32_t player_count;
  char name[SAVE_NAME_BYTES];
  int32_t episode, level, skill;
  uint8_t picture[SAVE_PICTURE_BYTES];
  int16_t wall_count;
  Wall walls[MAX_WALLS];
  int16_t sector_count;
  Sector sectors[MAX_SECTORS];
  SpriteRecord sprites[MAX_SPRITES];
  int16_t sector_list_head[MAX_SECTORS + 1], sector_list_prev[MAX_SPRITES], sector_list_next[MAX_SPRITES];
  int16_t status_list_head[MAX_STATUS + 1], status_list_prev[MAX_SPRITES], status_list_next[MAX_SPRITES];
  int16_t shade_cycler_count;
  ShadeCycler shade_cyclers[MAX_SHADE_CYCLERS];
  PlayerState players[MAX_PLAYERS];
  StartSpot start_spots[MAX_START_SPOTS];
  int16_t animated_wall_count;
  AnimatedWall animated_walls[MAX_ANIMATED_WALLS];
  int32_t effector_wall_dx[2048], effector_wall_dy[2048];
  int16_t dead_body_next, dead_body_limit;
  int16_t dead_body_queue[1024];
  int16_t mirrors_in_level;
  int16_t mirror_wall_of[MAX_MIRRORS], mirror_sector_of[MAX_MIRRORS];
  uint8_t automap_sectors_seen[128];
  uint8_t actor_kind_by_picture[MAX_TILES];
  char user_map_name[128];
  int16_t cloud_count;
  int16_t cloud_sectors[MAX_CLOUD_SECTORS], cloud_pan_x[MAX_CLOUD_SECTORS], cloud_pan_y[MAX_CLOUD_SECTORS];
  uint8_t reference_map[SCRIPT_CELL_COUNT];
  ScriptCell script_cells[SCRIPT_CELL_COUNT];
  ScriptCell actor_code_by_picture[MAX_TILES];
  uint8_t actor_reference_bits[MAX_SPRITES];
  ActorState actor_states[MAX_SPRITES];
  int32_t lockstep_clock;
  int16_t sky_tiles_log2;
  int16_t sky_tile_offsets[SKY_POSITIONS];
  int32_t sector_anim_count;
  int16_t sector_anim_sectors[MAX_SECTOR_ANIMS];
  AnimTarget sector_anim_targets[MAX_SECTOR_ANIMS];
  int32_t sector_anim_goals[MAX_SECTOR_ANIMS], sector_anim_speeds[MAX_SECTOR_ANIMS];
  uint8_t quake_timer;
  int16_t secret_exit_taken, secret_level;
  int32_t enemy_respawn, item_respawn, inventory_respawn;
  uint8_t invulnerable;
  int32_t always_run, show_crosshair, no_enemies;
  int16_t return_level;
  uint8_t return_to_title;
  int32_t game_mode, show_markers, friendly_fire;
  int16_t current_camera_sprite, first_player;
  int16_t chain[SAVED_CHAIN_ENTRIES];  // connection_list entries 1..16
  uint8_t start_spot_count;
  int16_t frag_table[MAX_PLAYERS][MAX_PLAYERS];
  uint32_t random_state;
  uint16_t tic_random;
  int32_t sky_y_scale;
};

// The game as it stands, with the slot name and the save picture (the
// view last rendered for a save when there is one, else black).
void capture_saved_game(SavedGame& game, const char* name);
// Appends every row's blocks to the bytes; false when a row cannot be coded.
[[nodiscard]] bool write_saved_game(const SavedGame& game, std::string& out);

// How far a read goes: the header rows (version, player count, name,
// episode, level, skill and picture), or all of them.
enum class SaveReadExtent : uint8_t { header, whole };
// Reads the rows from a group-file handle. Stops at the version when it is
// not SAVE_FORMAT_VERSION (the answer then is empty and game.version tells).
// Empty text on success, else what was wrong; a whole read is also checked
// (counts, indices, picture numbers, script references, animation targets,
// strings, list links).
std::string read_saved_game(SavedGame& game, int32_t handle, SaveReadExtent extent);
// The checks alone, for a staging copy read whole.
std::string check_saved_game(const SavedGame& game);
// Puts a checked copy in place of the game's tables (rows 8..75, each into
// the entry of the state's table that names it); the chosen options take
// the values read, and the derived entries are set by their rules.
void install_saved_game(const SavedGame& game);

// The number of rows a whole file holds.
int32_t saved_game_row_count();
// Empty when every row of the file is named by exactly one entry of the
// table with a size its member holds, and the file's own rows by none;
// else what is wrong with the first row that is not.
std::string check_saved_game_rows(std::span<const StateEntry> entries);

}  // namespace tolmar
