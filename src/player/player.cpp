#include "player/player.h"

namespace tolmar {

PlayerState players[MAX_PLAYERS];
int32_t mouse_aiming_held_mode = 0;
int32_t mouse_aiming_on = 0;

}  // namespace tolmar
