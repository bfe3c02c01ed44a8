#include "actors/movers.h"

#include "actors/actors.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/sprite_walk.h"

namespace tolmar {

namespace {

// Every sprite of the list runs its script once, with the nearest player;
// the start-of-tick position is kept first for the view's interpolation.
void run_scripts_of(int16_t status) {
  StatusListWalk walk(status);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    if (s.sector_index < 0 || s.sector_index >= MAX_SECTORS || s.xrepeat == 0) {
      delete_sprite(i);
      continue;
    }
    record_start_of_tick(i);
    int32_t distance = 0;
    int16_t player = find_nearest_player(i, &distance);
    run_actor_script(i, player, distance);
  }
}

}  // namespace

void move_active_actors() { run_scripts_of(STATUS_ACTORS); }

void carry_through_transports() {}

void move_player_sprites() {}

void move_falling_sprites() {}

void move_effect_sprites() {}

void update_standing_objects() { run_scripts_of(STATUS_STANDING); }

void move_ambient_sound_sprites() {}

void update_dummy_players() {}

void run_shade_cyclers() {}

}  // namespace tolmar
