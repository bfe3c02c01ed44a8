/*
 * Works out the map name of the level in effect and turns a named map file into a world ready to
 * play. The start point travels through player 0's record: load_map writes it there, and
 * place_players copies it to every player of the chain. The order after the load matters: the
 * per-level state is cleared first, then the map's sprites are set up, the elevators aligned, the
 * sky laid out and the players placed.
 */
#include "game/level_entry.h"

#include <cstring>

#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/effectors.h"
#include "actors/gamedef_tables.h"
#include "actors/game_settings.h"
#include "actors/interpolation.h"
#include "actors/movement.h"
#include "actors/player_record.h"
#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/mapfile.h"
#include "engine/render_settings.h"
#include "engine/world.h"
#include "game/game_settings.h"
#include "player/sector_anims.h"

namespace tolmar {

namespace {

constexpr uint32_t LEVEL_RANDOM_SEED = 17;
constexpr int16_t TRAIN_CAR_KIND = 14;
constexpr int32_t SAMPLE_SKY_TILES_LOG2 = 2;
constexpr uint16_t SECTOR_SKY = 0x1;
constexpr uint16_t PLAYER_SPRITE_CSTAT = 257;
constexpr uint8_t PLAYER_SPRITE_CLIP = 64;
constexpr uint8_t PLAYER_SPRITE_XREPEAT = 42;
constexpr uint8_t PLAYER_SPRITE_YREPEAT = 36;
constexpr int32_t LEVEL_HORIZON = 100;

// A name of the data folder or the archive: no folder part, whoever named it.
bool plain_file_name(const std::string& name) {
  // The colon counts as a folder mark too, so "c:map" is refused just as "a/map" is.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

bool train_car(int16_t i) { return sprites[i].picnum == EFFECTOR_PICTURE && sprites[i].lotag == TRAIN_CAR_KIND; }

void reset_level_objects() {
  // This clear has to come before the players are placed, as place_player stores their floor and
  // ceiling heights here.
  std::memset(actor_states, 0, sizeof actor_states);
  // The same seed at each entry starts the same random sequence, whatever was played before.
  random_state = LEVEL_RANDOM_SEED;
  tic_random = 0;
  spawn_serial = 0;
  interp_count = 0;
  quake_timer = 0;
  sector_anim_count = 0;
  animated_wall_count = 0;
  current_camera_sprite = -1;
  reset_dead_body_queue();
}

// Each map sprite set up in place by its picture; the train cars last,
// once the tracks and the sectors they ride exist.
void set_up_map_sprites() {
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && !train_car(i)) spawn_by_picture(-1, i);
  }
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && train_car(i)) spawn_by_picture(-1, i);
  }
}

void set_up_sky_sectors() {
  for (int16_t s = 0; s < sector_count; ++s) {
    if (sectors[s].ceiling_flags & SECTOR_SKY) {
      // The sky layout lives in globals shared by the whole level, so the first sky sector in
      // index order settles it.
      set_up_sky(sectors[s].ceiling_tile);
      return;
    }
  }
}

// A player standing at the start with full health, his sprite
// PLAYER_EYE_HEIGHT below his eye.
void place_player(int16_t player, const PlayerState& start) {
  PlayerState& p = players[player];
  // Old and new positions are made equal, so no movement is left over from where the player stood
  // before.
  p.x = p.prev_x = p.last_x = start.x;
  p.y = p.prev_y = p.last_y = start.y;
  p.z = p.prev_z = start.z;
  p.yaw = p.prev_yaw = start.yaw;
  p.current_sector = start.current_sector;
  p.pitch = p.prev_pitch = LEVEL_HORIZON;
  p.camera_sprite = -1;
  p.holo_sprite = -1;
  p.stomped_actor = -1;
  p.weapon = WEAPON_PISTOL;
  p.last_health = static_cast<int16_t>(max_health);
  p.visibility = game_settings.default_visibility;
  // The heights around the eye, which the view keeps the eye between.
  ceiling_and_floor_z_at(p.current_sector, p.x, p.y, &p.ceiling_z, &p.floor_z);
  int16_t own = create_sprite(p.current_sector, p.x, p.y, p.z + PLAYER_EYE_HEIGHT, PLAYER_PICTURE, 0,
                              PLAYER_SPRITE_XREPEAT, PLAYER_SPRITE_YREPEAT, p.yaw, 0, 0, 0, STATUS_PLAYERS);
  // A negative index means no sprite was made, and the lines below would use it to index the
  // tables.
  if (own < 0) return;
  SpriteRecord& s = sprites[own];
  s.owner_sprite = own;
  s.cstat = PLAYER_SPRITE_CSTAT;
  s.clipdist = PLAYER_SPRITE_CLIP;
  s.extra = static_cast<int16_t>(max_health);
  // A player's sprite carries the player's number in vel_y, which leads from the sprite back to
  // its record.
  s.vel_y = player;
  p.sprite = own;
  actor_states[own].ceiling_under = p.ceiling_z;
  actor_states[own].floor_under = p.floor_z;
}

void place_players() {
  // A copy, because place_player writes into players[0] itself on its way along the chain.
  const PlayerState start = players[0];
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) place_player(p, start);
}

}  // namespace

std::string level_map_name() {
  const GameSettings& g = game_settings;
  // The user map goes by the chosen level and episode, while the table lookup below goes by those
  // in effect.
  if (user_map_name[0] != '\0' && g.level_choice == USER_MAP_LEVEL && g.episode_choice == 0) {
    return std::string(user_map_name, strnlen(user_map_name, sizeof user_map_name));
  }
  // The empty name is refused by plain_file_name, so such a level ends as a failed entry.
  if (g.episode < 0 || g.episode >= VOLUME_COUNT || g.level < 0 || g.level >= LEVELS_PER_VOLUME) return "";
  // The table is flat, a row of LEVELS_PER_VOLUME for each episode: episode 1, level 2 lies at
  // LEVELS_PER_VOLUME + 2.
  const char* file = level_map_files[g.episode * LEVELS_PER_VOLUME + g.level];
  return std::string(file, strnlen(file, LEVEL_FILE_BYTES));
}

bool enter_level_map(const char* map_name) {
  std::string name = map_name ? map_name : "";
  PlayerState& p0 = players[0];
  if (!plain_file_name(name) || load_map(name.data(), &p0.x, &p0.y, &p0.z, &p0.yaw, &p0.current_sector) != 0) {
    return false;
  }
  // The start sector indexes the sector table when the players are placed, so a start outside the
  // map's sectors stops here, before the per-level state is touched.
  if (p0.current_sector < 0 || p0.current_sector >= sector_count) return false;
  reset_level_objects();
  set_up_map_sprites();
  align_warp_elevators();
  set_up_sky_sectors();
  place_players();
  return true;
}

void set_up_sky(int16_t) {
  sky_kind = 0;
  sky_tiles_log2 = SAMPLE_SKY_TILES_LOG2;
  for (int32_t i = 0; i < SKY_POSITIONS; ++i) sky_tile_offsets[i] = 0;
  // With a log of 2 this fills 1 << 2 = 4 entries with 0, 1, 2, 3, and the others stay 0.
  for (int32_t i = 0; i < (1 << SAMPLE_SKY_TILES_LOG2); ++i) sky_tile_offsets[i] = static_cast<int16_t>(i);
}

}  // namespace tolmar
