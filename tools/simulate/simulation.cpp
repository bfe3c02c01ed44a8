#include "simulation.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/interpolation.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/player_record.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/mapfile.h"
#include "engine/world.h"

namespace simulate {

using namespace tolmar;

namespace {

// The players and settings of a one-player game at skill 2, before the
// map's sprites are set up (they count the level's enemies).
void reset_players() {
  std::memset(players, 0, sizeof players);
  start_player_chain(1);
  game_settings.player_count = 1;
  game_settings.skill = 2;
  local_player = 0;
  viewed_player = 0;
}

// The level set-up's pass over the map's sprites: each is set up by its
// picture, the effectors of kind 14 after all others.
void set_up_map_sprites() {
  spawn_serial = 0;
  interp_count = 0;
  quake_timer = 0;
  sector_anim_count = 0;
  reset_dead_body_queue();
  auto late = [](int16_t i) { return sprites[i].picnum == 1 && sprites[i].lotag == 14; };
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && !late(i)) spawn_by_picture(-1, i);
  }
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && late(i)) spawn_by_picture(-1, i);
  }
}

// Player 0 as the level set-up leaves a new player: standing at the start
// with full health, the sprite PLAYER_EYE_HEIGHT below the eye.
void place_player(int32_t x, int32_t y, int32_t z, int16_t angle, int16_t sector) {
  PlayerState& p = players[0];
  p.x = p.prev_x = p.last_x = x;
  p.y = p.prev_y = p.last_y = y;
  p.z = p.prev_z = z;
  p.yaw = p.prev_yaw = angle;
  p.current_sector = sector;
  p.pitch = 100;
  p.camera_sprite = -1;
  p.holo_sprite = -1;
  p.stomped_actor = -1;
  p.weapon = WEAPON_PISTOL;
  p.last_health = static_cast<int16_t>(max_health);
  int16_t own = create_sprite(sector, x, y, z + PLAYER_EYE_HEIGHT, PLAYER_PICTURE, 0, 42, 36, angle, 0, 0, 0,
                              STATUS_PLAYERS);
  sprites[own].owner_sprite = own;
  sprites[own].cstat = 257;
  sprites[own].clipdist = 64;
  sprites[own].extra = static_cast<int16_t>(max_health);
  p.sprite = own;
}

// The script call of the actor movers: the nearest player and its distance.
void run_scripts_of(int16_t status) {
  StatusListWalk walk(status);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    if (s.sector_index < 0 || s.sector_index >= MAX_SECTORS || s.xrepeat == 0) {
      delete_sprite(i);
      continue;
    }
    ActorState& a = actor_states[i];
    a.prev_x = s.x;
    a.prev_y = s.y;
    a.prev_z = s.z;
    int32_t distance = 0;
    int16_t player = find_nearest_player(i, &distance);
    run_actor_script(i, player, distance);
  }
}

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

void hash_actor(Fnv& f, const ActorState& a) {
  // Field by field: the record has a padding byte after its first field.
  f.value(a.floor_probe_countdown);
  f.bytes(reinterpret_cast<const uint8_t*>(&a) + offsetof(ActorState, hit_weapon_picture),
          sizeof(ActorState) - offsetof(ActorState, hit_weapon_picture));
}

void hash_world(Fnv& f) {
  for (int16_t s = 0; s < sector_count; ++s) f.value(sectors[s]);
  for (int16_t w = 0; w < wall_count_total; ++w) f.value(walls[w]);
}

}  // namespace

bool load_stage(const char* map_name) {
  std::string name = map_name;
  int32_t x = 0, y = 0, z = 0;
  int16_t angle = 0, sector = -1;
  if (load_map(name.data(), &x, &y, &z, &angle, &sector) != 0 || sector < 0) return false;
  std::memset(actor_states, 0, sizeof actor_states);
  reset_players();
  random_state = 17;
  set_up_map_sprites();
  place_player(x, y, z, angle, sector);
  return true;
}

void run_tick() {
  for (int32_t p = 0; p < MAX_PLAYERS; ++p) {
    players[p].prev_x = players[p].x;
    players[p].prev_y = players[p].y;
    players[p].prev_z = players[p].z;
  }
  if (quake_timer > 0) --quake_timer;
  tic_random = static_cast<uint16_t>(engine_random());  // the tick's own draw, shared by every machine
  wake_dormant_actors();
  run_scripts_of(STATUS_ACTORS);
  move_sector_effectors();
  run_scripts_of(STATUS_STANDING);
}

uint64_t state_hash() {
  Fnv f;
  f.value(random_state);
  f.value(tic_random);
  f.value(quake_timer);
  f.value(push_vel_x);
  f.value(push_vel_y);
  hash_world(f);
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum == FREE_LIST) continue;
    f.value(i);
    f.value(sprites[i]);
    hash_actor(f, actor_states[i]);
  }
  for (const PlayerState& p : players) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    f.bytes(b, PLAYER_RUN_LOCAL_OFFSET);
    f.bytes(b + PLAYER_RUN_LOCAL_OFFSET + PLAYER_RUN_LOCAL_BYTES,
            sizeof(PlayerState) - PLAYER_RUN_LOCAL_OFFSET - PLAYER_RUN_LOCAL_BYTES);
  }
  return f.h;
}

uint64_t world_hash() {
  Fnv f;
  hash_world(f);
  return f.h;
}

}  // namespace simulate
