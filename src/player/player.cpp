/*
 * Defines the two mouse-aiming settings, both off until set elsewhere.
 */
#include "player/player.h"

namespace tolmar {

int32_t mouse_aiming_held_mode = 0;
int32_t mouse_aiming_on = 0;

}  // namespace tolmar
