// Until the weapon view comes: nothing is held in front of the view.
#include "player/weapon_view.h"

namespace tolmar {

void draw_weapon_view(int16_t) {}

void draw_screen_mask(int16_t) {}

}  // namespace tolmar
