// Until the families' own movers land, these actors run their scripts, as
// every active actor did before.
#include "actors/family_movers.h"

#include "actors/interpreter.h"
#include "actors/movement.h"

namespace tolmar {

namespace {

void run_script_with_nearest_player(int16_t actor) {
  int32_t distance = 0;
  int16_t player = find_nearest_player(actor, &distance);
  run_actor_script(actor, player, distance);
}

}  // namespace

void move_bomb(int16_t actor) { run_script_with_nearest_player(actor); }

}  // namespace tolmar
