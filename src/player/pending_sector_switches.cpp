// Until the switches and activators land, nothing is pressed, activated or
// touched.
#include "player/sector.h"

namespace tolmar {

bool press_switch(int16_t, int16_t, uint8_t) { return false; }

void activate_sector(int16_t, int16_t) {}

void touch_force_field(PlayerState&, uint16_t) {}

}  // namespace tolmar
