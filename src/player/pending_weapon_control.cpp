// Until the weapon control lands, no weapon fires and none is switched to.
#include "player/weapon_control.h"

namespace tolmar {

void player_weapon_control(int16_t) {}

void switch_to_full_weapon(int16_t) {}

}  // namespace tolmar
