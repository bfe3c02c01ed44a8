/*
 * Throws showers of small sprites: debris, scraps and glass. The public spawners check the count
 * and the source first, then take a piece's random values and hand them to create_effect_piece,
 * which puts a sprite on the effects list or returns -1. Colour, flip and size changes are patched
 * into the new sprite afterwards, and only when there is one. The draws stand in statements of
 * their own because C++ does not fix the order in which call arguments are evaluated, and another
 * order would give the pieces other values.
 */
#include "debris.h"

#include <algorithm>

#include "actor_math.h"
#include "actors.h"
#include "movement.h"
#include "movement_internal.h"
#include "pictures.h"
#include "player_record.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int8_t PIECE_SHADE = -32;
constexpr uint8_t GLASS_SIZE = 36;
constexpr uint8_t SCRAP_SIZE = 8;
constexpr int8_t BURST_SHADE = -8;
constexpr uint8_t BURST_SIZE = 48;
constexpr int32_t SHARD_HEIGHT_LIMIT = 8192;

// One draw of the generator, as the pieces take it: the new state >> 16.
int32_t r() { return static_cast<int32_t>(draw_random() >> 16); }

// The tests depend on their order: the slot number must be valid before the table is read. The
// spawners index sprites and sectors without further checks once this has passed.
bool sprite_in_world(int16_t sprite) {
  return sprite_slot(sprite) && sprites[sprite].statnum != FREE_LIST && sector_in_world(sprites[sprite].sector_index);
}

// Shard m of a count-down takes one of the three glass pictures.
int16_t shard_picture(int32_t m) { return static_cast<int16_t>(GLASS_PICTURE + m % 3); }

// Debris belongs to the player's sprite; a player without one lends the source.
int16_t debris_owner(int16_t source, int16_t player) {
  if (valid_player(player) && sprite_slot(players[player].sprite)) return players[player].sprite;
  return source;
}

// Small enemies throw small debris.
uint8_t debris_size(const SpriteRecord& s) { return (sprite_is_enemy(s) && s.xrepeat < 16) ? 8 : 32; }

// The higher of the source's middle and a little above its floor.
int32_t debris_base(const SpriteRecord& s) {
  int32_t floor = floor_z_at(s.sector_index, s.x, s.y) - 2048;
  // Heights grow downward, so the smaller value is the higher point. With the sprite at 10000 and
  // the floor at 9000 the candidates are 7952 and 6952, and 6952 is taken.
  int32_t base = std::min(s.z - 2048, floor);
  if (s.picnum == LAMP_HOUND_PICTURE) base -= 6144;
  return base;
}

// Who owns the pieces, their size and the height they start from.
struct DebrisStart {
  int16_t owner;
  uint8_t size;
  int32_t base;
};

// Worked out once per shower, before its first draw. It reads the sprite and the floor of its
// sector, so the source must have passed sprite_in_world.
DebrisStart debris_start(int16_t source, int16_t player) {
  return {debris_owner(source, player), debris_size(sprites[source]), debris_base(sprites[source])};
}

void spawn_scraps(int16_t source, int16_t picture, int32_t count) {
  if (count <= 0 || !sprite_in_world(source)) return;
  for (int32_t n = 0; n < count; ++n) {
    const SpriteRecord& s = sprites[source];
    // The remainder puts a scrap 0 to 12031 above the sprite's own height.
    int32_t z = s.z - r() % 12032;
    int32_t angle = r() & 2047;
    int16_t j = create_effect_piece(s.sector_index, s.x, s.y, z, picture, PIECE_SHADE, SCRAP_SIZE, angle, 0, 0, 0);
    // Drawn before the test on j, so a scrap that got no sprite uses as many draws as one that
    // did. The mask leaves 0, 4, 8 or 12.
    uint16_t flip = static_cast<uint16_t>(r() & 12);
    if (j >= 0) sprites[j].cstat = flip;
  }
}

// A shard's height inside its sector, or near the owner when that falls
// far from the level's usual heights.
int32_t shard_height(int16_t owner, int16_t sector) {
  int32_t floor = sectors[sector].floor_height;
  // The height difference serves as a bit mask, not as a range, so only some heights between floor
  // and ceiling can come out. With the floor at 0 and the ceiling at -8192 the draw leaves 0 or
  // 8192, and z is 0 or -8192.
  int32_t z = floor - (r() & wrap_abs32(floor - sectors[sector].ceiling_height));
  // The second draw is taken only when the first height falls outside -8192..8192, so the number
  // of draws per shard depends on the sector's heights.
  if (z < -SHARD_HEIGHT_LIMIT || z > SHARD_HEIGHT_LIMIT) z = sprites[owner].z + (r() & 0x3FFF) - 8192;
  return z;
}

int32_t sign_of(int32_t v) { return (v > 0) - (v < 0); }

// Shards along a wall, step by step from its start; those whose point lies
// outside every sector are skipped without a draw.
void shards_along_wall(int16_t owner, int16_t wall, int32_t n, bool colored) {
  if (!wall_in_range(wall) || !wall_in_range(walls[wall].next_point)) return;
  const Wall& w = walls[wall];
  const Wall& end = walls[w.next_point];
  int32_t dx = end.x - w.x, dy = end.y - w.y;
  // Dividing by n + 1 keeps the shards away from both ends. A wall from (0, 0) to (1024, 0) with n
  // = 3 gets them at x = 256, 512 and 768.
  int32_t step_x = dx / (n + 1), step_y = dy / (n + 1);
  // Plain shards are shifted one unit to the side of the wall, to y = 1 in a wall running from (0,
  // 0) along +x. Coloured ones stay on the line itself.
  int32_t off_x = colored ? 0 : -sign_of(dy), off_y = colored ? 0 : sign_of(dx);
  int16_t sector = -1;
  for (int32_t k = 1; k <= n; ++k) {
    int32_t x = w.x + k * step_x + off_x, y = w.y + k * step_y + off_y;
    find_sector_of_point(x, y, &sector);
    if (sector < 0) continue;
    int32_t z = shard_height(owner, sector);
    int32_t vel_x = 32 + (r() & 63);
    int32_t vel_z = -(r() & (colored ? 2047 : 1023));
    // k counts up while the picture follows a count-down: for n = 3 shard_picture gets 3, 2 and 1,
    // which gives offsets 0, 2 and 1.
    int16_t j = create_effect_piece(sector, x, y, z, shard_picture(n - k + 1), PIECE_SHADE, GLASS_SIZE,
                           sprites[owner].ang - 1024, vel_x, vel_z, owner);
    if (!colored) continue;
    // The colour is drawn even when no sprite was made, so the draws of the next shard do not
    // shift.
    uint8_t remap = static_cast<uint8_t>(r() & 7);
    if (j >= 0) sprites[j].remap = remap;
  }
}

// Shards from the owner itself: plain ones fly out behind it, coloured ones
// every way.
void shards_from_owner(int16_t owner, int32_t n, bool colored) {
  for (int32_t m = n - 1; m >= 0; --m) {
    const SpriteRecord& o = sprites[owner];
    // A full turn is 2048, so plain shards leave 768 to 1279 from the owner's heading: a quarter
    // turn centred on its back.
    int32_t angle = colored ? r() & 2047 : o.ang + 768 + (r() & 511);
    int32_t z = colored ? o.z - (r() & 0x3F00) : o.z;
    int32_t vel_x = 32 + (r() & 63);
    // Positive is downward. Plain shards start falling at 1 to 1024, while coloured ones get -1023
    // to 1024 and may rise first.
    int32_t vel_z = 1024 - (r() & (colored ? 2047 : 1023));
    int16_t j = create_effect_piece(o.sector_index, o.x, o.y, z, shard_picture(m), PIECE_SHADE, GLASS_SIZE, angle, vel_x,
                           vel_z, owner);
    if (!colored) continue;
    uint8_t remap = static_cast<uint8_t>(r() & 15);
    if (j >= 0) sprites[j].remap = remap;
  }
}

}  // namespace

int16_t create_effect_piece(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t picture, int8_t shade,
                            uint8_t size, int32_t angle, int32_t vel_x, int32_t vel_z, int16_t owner) {
  if (sprite_table_full()) return -1;
  return create_sprite(sector, x, y, z, picture, shade, size, size, static_cast<int16_t>(angle),
                       static_cast<int16_t>(vel_x), static_cast<int16_t>(vel_z), owner, STATUS_EFFECTS);
}

void spawn_debris_pieces(int16_t source, int16_t picture, int32_t count, int16_t player) {
  if (count <= 0 || !sprite_in_world(source)) return;
  const DebrisStart d = debris_start(source, player);
  for (int32_t n = 0; n < count; ++n) {
    const SpriteRecord& s = sprites[source];
    int32_t angle = r() & 2047;
    int32_t x = s.x + (r() & 255) - 128;
    int32_t y = s.y + (r() & 255) - 128;
    int32_t z = d.base - (r() & 0x1FFF);
    int32_t vel_x = 48 + (r() & 31);
    int32_t vel_z = -512 - (r() & 2047);
    int16_t j = create_effect_piece(s.sector_index, x, y, z, picture, PIECE_SHADE, d.size, angle, vel_x, vel_z, d.owner);
    // The six draws of the piece are done by now, so skipping the rest does not disturb the
    // sequence.
    if (j < 0) continue;
    if (picture == SMALL_DEBRIS_PICTURE) {
      // A quarter of the size: 32 becomes 8, and the 8 of a small enemy becomes 2.
      sprites[j].xrepeat >>= 2;
      sprites[j].yrepeat >>= 2;
    }
    if (sprite_is_enemy(s) && s.remap == 6) sprites[j].remap = 6;
  }
}

void spawn_debris_directed(int16_t source, int16_t picture, int32_t count, int16_t player) {
  if (count <= 0 || !sprite_in_world(source)) return;
  const DebrisStart d = debris_start(source, player);
  for (int32_t n = 0; n < count; ++n) {
    const SpriteRecord& s = sprites[source];
    int32_t angle = r() & 2047;
    // Setting bit 256 gives speeds of 256 to 383, against 48 to 79 in spawn_debris_pieces.
    int32_t vel_x = (r() & 127) | 256;
    int32_t vel_z = -512 - (r() & 2047);
    create_effect_piece(s.sector_index, s.x, s.y, d.base, picture, PIECE_SHADE, d.size, angle, vel_x, vel_z, d.owner);
  }
}

void spawn_burst_pieces(int16_t source, int32_t count) {
  if (count <= 0 || !sprite_in_world(source)) return;
  for (int32_t n = 0; n < count; ++n) throw_scrap_piece(source);
}

void spawn_mail_pieces(int16_t source, int32_t count) { spawn_scraps(source, MAIL_PICTURE, count); }
void spawn_money_pieces(int16_t source, int32_t count) { spawn_scraps(source, MONEY_PICTURE, count); }
void spawn_paper_pieces(int16_t source, int32_t count) { spawn_scraps(source, PAPER_PICTURE, count); }

void drop_glass_from_ceiling(int16_t owner, int16_t sector, int32_t n) {
  if (n <= 0 || !sector_in_world(sector) || !sprite_slot(owner)) return;
  const Sector& sec = sectors[sector];
  // Along every wall but the last, towards the next wall in the array.
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count - 1; ++w) {
    // A wall outside the table ends the whole shower, not only this wall's part; shards already
    // thrown stay.
    if (!wall_in_range(w) || !wall_in_range(w + 1)) return;
    int32_t x1 = walls[w].x, y1 = walls[w].y;
    int32_t step_x = (walls[w + 1].x - x1) / (n + 1), step_y = (walls[w + 1].y - y1) / (n + 1);
    for (int32_t k = 1; k <= n; ++k) {
      int32_t angle = r() & 2047;
      // One of sixteen heights 256 apart, from the ceiling itself down to 3840 below it.
      int32_t z = sec.ceiling_height + 256 * (r() & 15);
      int32_t vel_x = r() & 31;
      create_effect_piece(sector, x1 + k * step_x, y1 + k * step_y, z, shard_picture(n - k + 1), PIECE_SHADE, GLASS_SIZE, angle,
                 vel_x, 0, owner);
    }
  }
}

void spawn_wall_glass(int16_t owner, int16_t wall, int32_t n) {
  if (n <= 0 || !sprite_in_world(owner)) return;
  if (wall >= 0) return shards_along_wall(owner, wall, n, false);
  shards_from_owner(owner, n, false);
}

void spawn_wall_glass_colored(int16_t owner, int16_t wall, int32_t n) {
  if (n <= 0 || !sprite_in_world(owner)) return;
  if (wall >= 0) return shards_along_wall(owner, wall, n, true);
  shards_from_owner(owner, n, true);
}

void spawn_glass_at_sprite(int16_t sprite, int32_t n) {
  if (n <= 0 || !sprite_in_world(sprite)) return;
  for (int32_t m = n; m >= 1; --m) {
    const SpriteRecord& s = sprites[sprite];
    int32_t angle = r() & 2047;
    // A single bit of the draw picks between two heights, the sprite's own and 4096 above it.
    int32_t z = (r() & 16) ? s.z - 4096 : s.z;
    int8_t shade = static_cast<int8_t>(r() & 15);
    int32_t vel_x = 32 + (r() & 63);
    int32_t vel_z = -512 - (r() & 2047);
    int16_t j = create_effect_piece(s.sector_index, s.x, s.y, z, shard_picture(m), shade, GLASS_SIZE, angle, vel_x, vel_z,
                           sprite);
    if (j >= 0) sprites[j].remap = sprites[sprite].remap;
  }
}

void throw_scrap_piece(int16_t source) {
  if (!sprite_in_world(source)) return;
  const SpriteRecord& s = sprites[source];
  // Seven draws, in this order, for every piece.
  int32_t x = s.x + (r() & 255) - 128;
  int32_t y = s.y + (r() & 255) - 128;
  int32_t z = s.z - (r() & 0x1FFF) - 2048;
  int16_t picture = static_cast<int16_t>(SCRAP_PICTURE + (r() & 15));
  int32_t angle = r() & 0x7FF;
  // Setting bit 64 gives a least speed: the result is 64 to 127.
  int32_t speed = (r() & 63) | 64;
  // Between -512 and -2559, so every piece starts upward.
  int32_t rise = -512 - (r() & 0x7FF);
  create_effect_piece(s.sector_index, x, y, z, picture, BURST_SHADE, BURST_SIZE, angle, speed, rise, source);
}

}  // namespace tolmar
