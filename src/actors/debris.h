#pragma once
// Showers of small sprites for the effects list: gibs and debris from
// actors, glass from windows, ceiling lights and glass props, and scraps of
// paper, money and mail. Every piece draws the simulation's random generator
// in a fixed order, so the order is part of the lockstep. A count of 0 or
// less throws nothing. When the sprite table is full a piece is left out but
// still takes all its draws: the pieces are only for show, and the game goes
// on. Main thread only.
#include <cstdint>

#include "pictures.h"

namespace tolmar {

// A piece for show on the effects list, square of the size, or -1 when no
// sprite slot is free: then it is left out, and its caller still takes the
// piece's remaining draws so that a shower draws the same on a full table.
int16_t create_effect_piece(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t picture, int8_t shade,
                            uint8_t size, int32_t angle, int32_t vel_x, int32_t vel_z, int16_t owner);

// Glass shards are three pictures from GLASS_PICTURE, shade -32, 36 x 36.

// Pieces flying out around the source, owned by the player's sprite.
void spawn_debris_pieces(int16_t source, int16_t picture, int32_t count, int16_t player);
// Pieces thrown from the source's very point, faster and flatter.
void spawn_debris_directed(int16_t source, int16_t picture, int32_t count, int16_t player);
// Scrap bursting from the sprite: `count` pieces as throw_scrap_piece
// throws each.
void spawn_burst_pieces(int16_t source, int32_t count);
void spawn_mail_pieces(int16_t source, int32_t count);
void spawn_money_pieces(int16_t source, int32_t count);
void spawn_paper_pieces(int16_t source, int32_t count);
// Shards falling along every wall of the sector but its last.
void drop_glass_from_ceiling(int16_t owner, int16_t sector, int32_t count);
// Shards along the wall, just off it, or from the owner when wall is -1.
void spawn_wall_glass(int16_t owner, int16_t wall, int32_t count);
// The same in random colours.
void spawn_wall_glass_colored(int16_t owner, int16_t wall, int32_t count);
// Shards bursting from the sprite in its own colours.
void spawn_glass_at_sprite(int16_t sprite, int32_t count);
// One piece of scrap (pictures 2390..2405) flung up from around the source,
// owned by it: seven draws.
void throw_scrap_piece(int16_t source);

}  // namespace tolmar
