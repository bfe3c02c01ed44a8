#pragma once
// What the movers of the effects, standing objects, transports and small
// movers share: one draw of the generator, the move along a sprite's own
// velocity, the re-placing that refreshes its sector, and the start-of-tick
// position the view interpolates from. This folder's own header.
#include <cstdint>

#include "actor_math.h"
#include "actors.h"
#include "engine/world.h"
#include "game_settings.h"
#include "movement.h"
#include "player_record.h"

namespace tolmar {

// One draw of the shared generator, 0..65535.
inline int32_t draw16() { return static_cast<int32_t>(draw_random() >> 16); }

inline bool world_sector(int32_t sector) { return sector >= 0 && sector < MAX_SECTORS; }
inline bool live_sprite(int32_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum != FREE_LIST;
}

// Along its angle by vel_x, and down by vel_z, with collision.
inline int32_t move_by_velocity(int16_t i) {
  const SpriteRecord& s = sprites[i];
  return move_sprite_clipped(i, (s.vel_x * cosine_of(s.ang)) >> 14, (s.vel_x * sine_of(s.ang)) >> 14, s.vel_z,
                             MOVER_CLIP_MASK);
}

// Placed again at its own point, which takes it into the sector it now lies in.
inline void replace_sprite(int16_t i) { set_sprite_position(i, sprites[i].x, sprites[i].y, sprites[i].z); }

// The script of the sprite with its nearest living player and his distance.
void run_script_with_nearest_player(int16_t i);

// The player a number names, or null outside 0..15.
inline PlayerState* numbered_player(int32_t number) { return valid_player(number) ? &players[number] : nullptr; }

// Calls f(player number) along the chain from first_player.
template <typename F>
void for_each_chain_player(F f) {
  int16_t p = first_player;
  for (int32_t steps = 0; valid_player(p) && steps < MAX_PLAYERS; ++steps) {
    int16_t next = next_player_in_chain(p);
    f(p);
    p = next;
  }
}

}  // namespace tolmar
