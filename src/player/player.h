#pragma once
// The player module's settings. The player records themselves (`PlayerState`,
// `players`) sit in actors/player_record.h, below this folder, because the
// script interpreter and every mover read them on every tick; this header
// brings them along for the player module's users.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// [Controls] "MouseAiming": 1, mouse aiming is on while its key is held;
// 0, the key toggles it.
extern int32_t mouse_aiming_held_mode;
// The current mouse-aiming state ([Controls] "AimingFlag").
extern int32_t mouse_aiming_on;

}  // namespace tolmar
