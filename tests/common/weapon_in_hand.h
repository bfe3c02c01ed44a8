#pragma once
// A weapon put straight into a player's hand for a test: carried, with the
// ammunition given, raised and at rest, and no other weapon asked for.
#include <cstdint>

#include "actors/player_record.h"

namespace testsupport {

inline void put_weapon_in_hand(int16_t player, int16_t weapon, int16_t ammo) {
  tolmar::PlayerState& p = tolmar::players[player];
  p.weapon = weapon;
  p.has_weapon[weapon] = 1;
  p.ammo[weapon] = ammo;
  p.prev_weapon = -1;
  p.wanted_weapon = -1;
  p.weapon_raise = 0;
  p.weapon_frame = 0;
}

}  // namespace testsupport
