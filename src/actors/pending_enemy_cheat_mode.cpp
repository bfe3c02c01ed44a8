// Until the active actors' mover lands with it: the enemies' cheat, set by the cheat word and read by nobody yet.
#include "actors/tick_state.h"

namespace tolmar {

uint8_t enemy_cheat_mode = 0;

}  // namespace tolmar
