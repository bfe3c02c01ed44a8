#include "actors/movers.h"

#include "actors/actors.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/movers_internal.h"
#include "actors/sprite_walk.h"

namespace tolmar {

void run_script_with_nearest_player(int16_t i) {
  int32_t distance = 0;
  int16_t player = find_nearest_player(i, &distance);
  run_actor_script(i, player, distance);
}

void move_active_actors() {
  StatusListWalk walk(STATUS_ACTORS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    if (!world_sector(s.sector_index) || s.xrepeat == 0) {
      delete_sprite(i);
      continue;
    }
    // The start-of-tick position is kept first for the view's interpolation.
    keep_start_of_tick(i);
    run_script_with_nearest_player(i);
  }
}

void move_projectiles() {}

}  // namespace tolmar
