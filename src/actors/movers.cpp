#include "actors/movers.h"

#include "actors/active_actors_internal.h"
#include "actors/actors.h"
#include "actors/family_movers.h"
#include "actors/game_settings.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"

namespace tolmar {

void run_script_with_nearest_player(int16_t i) {
  int32_t distance = 0;
  int16_t player = find_nearest_player(i, &distance);
  run_actor_script(i, player, distance);
}

namespace {

// Those outside the world or of no width go before anything else runs:
// corpses the dead-body queue gave up leave this way.
bool delete_if_gone(int16_t i) {
  const SpriteRecord& s = sprites[i];
  if (world_sector(s.sector_index) && s.xrepeat != 0) return false;
  delete_sprite(i);
  return true;
}

// The picture's behaviour; true when the script runs afterwards.
bool run_built_in(int16_t i) {  // one case per picture family: a dispatch table
  int16_t picture = sprites[i].picnum;
  if (picture >= CRAWLER_PICTURE && picture <= CRAWLER_LAST_PICTURE) return move_face_crawler(i), false;
  switch (picture) {
    case PIPEBOMB_PICTURE:
    case PROXIMITY_MINE_PICTURE:
    case BOUNCING_BOMB_PICTURE: move_bomb(i); return false;
    case MACHINE_PICTURE:
    case SECOND_MACHINE_PICTURE: return move_destructible_machine(i);
    case MACHINE_WRECK_PICTURE:
    case SECOND_MACHINE_WRECK_PICTURE: return false;
    case CAMERA_PICTURE: return move_camera(i);
    case ROLLING_BALL_PICTURE:
    case SECOND_ROLLING_BALL_PICTURE: return move_rolling_ball(i);
    case CRITTER_PICTURE: return move_wandering_critter(i);
    case RISING_CAPSULE_PICTURE:
    case SECOND_RISING_CAPSULE_PICTURE: return move_rising_capsule(i);
    case PATROL_FLYER_PICTURE: move_patrol_flyer(i); return false;
    case CLEAN_COLUMN_PICTURE:
    case STEEL_COLUMN_PICTURE: return move_floor_to_ceiling_column(i);
    case SHELL_BURST_PICTURE: return move_shell_burst(i);
    case RESPAWN_MARKER_PICTURE:
    case RESPAWN_MARKER_MIDDLE_PICTURE:
    case RESPAWN_MARKER_LAST_PICTURE: return move_respawn_marker(i);
    case SHOOTABLE_TARGET_PICTURE:
    case SECOND_SHOOTABLE_TARGET_PICTURE: return move_shootable_target(i);
    default: return true;
  }
}

// In a game of one, the enemies' cheat hides and freezes an enemy (false:
// no script this tick) or makes it solid again.
bool obey_enemy_cheat(int16_t i) { return !sprite_is_enemy(sprites[i]) || apply_enemy_cheat(sprites[i]); }

void run_script_of(int16_t i) {
  if (obey_enemy_cheat(i)) run_script_with_nearest_player(i);
}

}  // namespace

void move_active_actors() {
  StatusListWalk walk(STATUS_ACTORS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    if (delete_if_gone(i)) continue;
    record_start_of_tick(i);
    if (!run_built_in(i)) continue;
    // A behaviour may have deleted the actor or moved it to another list.
    if (sprites[i].statnum != STATUS_ACTORS) continue;
    run_script_of(i);
  }
}


bool apply_enemy_cheat(SpriteRecord& s) {
  if (game_settings.player_count >= 2) return true;
  if (enemy_cheat_mode == 1) {
    s.cstat = 0x8000;
    return false;
  }
  if (enemy_cheat_mode == 2) s.cstat = 0x101;
  return true;
}

}  // namespace tolmar
