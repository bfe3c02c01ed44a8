#pragma once
// The world of a level: sectors, walls and sprites in fixed arrays, and the
// sprite lists by sector and by status number. The records have exactly the
// layout of the map file. Main thread only.
#include <cstddef>
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_SECTORS = 1024;
inline constexpr int32_t MAX_WALLS = 8192;
inline constexpr int32_t MAX_SPRITES = 4096;
inline constexpr int32_t MAX_STATUS = 1024;
// The sector and status number of a free slot, and the index of both free-list heads.
inline constexpr int16_t FREE_LIST = 1024;

// Ceiling and floor flag bits.
inline constexpr uint16_t SURFACE_PARALLAX = 0x1;
inline constexpr uint16_t SURFACE_SLOPED = 0x2;
inline constexpr uint16_t SURFACE_ALIGN_FIRST_WALL = 0x40;

// Wall cstat bits the geometry gives meaning to.
inline constexpr uint16_t WALL_BLOCKS_MOVEMENT = 0x1;
inline constexpr uint16_t WALL_ONE_WAY = 0x20;
inline constexpr uint16_t WALL_BLOCKS_HITS = 0x40;

// Sprite cstat bits.
inline constexpr uint16_t SPRITE_BLOCKS_MOVEMENT = 0x1;
inline constexpr uint16_t SPRITE_TRANSLUCENT = 0x2;
inline constexpr uint16_t SPRITE_FLIP_X = 0x4;
inline constexpr uint16_t SPRITE_FLIP_Y = 0x8;
inline constexpr uint16_t SPRITE_ALIGN_MASK = 0x30;
inline constexpr uint16_t SPRITE_ALIGN_FACE = 0x00;
inline constexpr uint16_t SPRITE_ALIGN_WALL = 0x10;
inline constexpr uint16_t SPRITE_ALIGN_FLOOR = 0x20;
inline constexpr uint16_t SPRITE_ALIGN_VOXEL = 0x30;
inline constexpr uint16_t SPRITE_ONE_SIDED = 0x40;
inline constexpr uint16_t SPRITE_CENTRED = 0x80;
inline constexpr uint16_t SPRITE_HITTABLE = 0x100;
// With SPRITE_TRANSLUCENT: the translucency table's other order.
inline constexpr uint16_t SPRITE_TRANSLUCENT_REVERSED = 0x200;
inline constexpr uint16_t SPRITE_INVISIBLE = 0x8000;

struct Sector {
  int16_t first_wall;
  int16_t wall_count;
  int32_t ceiling_height;  // z grows downward
  int32_t floor_height;
  uint16_t ceiling_flags;
  uint16_t floor_flags;
  int16_t ceiling_tile;
  int16_t ceiling_slope;
  int8_t ceiling_shade;
  uint8_t ceiling_remap;
  uint8_t ceiling_pan_x;
  uint8_t ceiling_pan_y;
  int16_t floor_tile;
  int16_t floor_slope;
  int8_t floor_shade;
  uint8_t floor_remap;
  uint8_t floor_pan_x;
  uint8_t floor_pan_y;
  uint8_t shade_falloff;
  uint8_t reserved;
  int16_t lotag;
  int16_t hitag;
  int16_t extra;
};
static_assert(sizeof(Sector) == 40);
static_assert(offsetof(Sector, first_wall) == 0 && offsetof(Sector, wall_count) == 2);
static_assert(offsetof(Sector, ceiling_height) == 4 && offsetof(Sector, floor_height) == 8);
static_assert(offsetof(Sector, ceiling_flags) == 12 && offsetof(Sector, floor_flags) == 14);
static_assert(offsetof(Sector, ceiling_tile) == 16 && offsetof(Sector, ceiling_slope) == 18);
static_assert(offsetof(Sector, ceiling_shade) == 20 && offsetof(Sector, ceiling_remap) == 21);
static_assert(offsetof(Sector, ceiling_pan_x) == 22 && offsetof(Sector, ceiling_pan_y) == 23);
static_assert(offsetof(Sector, floor_tile) == 24 && offsetof(Sector, floor_slope) == 26);
static_assert(offsetof(Sector, floor_shade) == 28 && offsetof(Sector, floor_remap) == 29);
static_assert(offsetof(Sector, floor_pan_x) == 30 && offsetof(Sector, floor_pan_y) == 31);
static_assert(offsetof(Sector, shade_falloff) == 32 && offsetof(Sector, reserved) == 33);
static_assert(offsetof(Sector, lotag) == 34 && offsetof(Sector, hitag) == 36);
static_assert(offsetof(Sector, extra) == 38);

struct Wall {
  int32_t x;
  int32_t y;
  int16_t next_point;    // next wall of the loop; its start ends this wall
  int16_t other_wall;    // -1 for a one-sided wall
  int16_t other_sector;  // -1 for a one-sided wall
  uint16_t cstat;
  int16_t picnum;
  int16_t mask_tile;
  int8_t shade;
  uint8_t remap;
  uint8_t xrepeat;
  uint8_t yrepeat;
  uint8_t pan_x;
  uint8_t pan_y;
  int16_t lotag;
  int16_t hitag;
  int16_t extra;
};
static_assert(sizeof(Wall) == 32);
static_assert(offsetof(Wall, x) == 0 && offsetof(Wall, y) == 4);
static_assert(offsetof(Wall, next_point) == 8 && offsetof(Wall, other_wall) == 10);
static_assert(offsetof(Wall, other_sector) == 12 && offsetof(Wall, cstat) == 14);
static_assert(offsetof(Wall, picnum) == 16 && offsetof(Wall, mask_tile) == 18);
static_assert(offsetof(Wall, shade) == 20 && offsetof(Wall, remap) == 21);
static_assert(offsetof(Wall, xrepeat) == 22 && offsetof(Wall, yrepeat) == 23);
static_assert(offsetof(Wall, pan_x) == 24 && offsetof(Wall, pan_y) == 25);
static_assert(offsetof(Wall, lotag) == 26 && offsetof(Wall, hitag) == 28);
static_assert(offsetof(Wall, extra) == 30);

struct SpriteRecord {
  int32_t x;
  int32_t y;
  int32_t z;  // the picture's bottom (or centre with cstat bit 7), growing downward
  uint16_t cstat;
  int16_t picnum;
  int8_t shade;
  uint8_t remap;
  uint8_t clipdist;  // collision radius in units of 4
  uint8_t reserved;
  uint8_t xrepeat;
  uint8_t yrepeat;
  int8_t offset_x;
  int8_t offset_y;
  int16_t sector_index;  // FREE_LIST for a free slot
  int16_t statnum;       // FREE_LIST for a free slot
  int16_t ang;
  int16_t owner_sprite;
  int16_t vel_x;
  int16_t vel_y;
  int16_t vel_z;
  int16_t lotag;
  int16_t hitag;
  int16_t extra;
};
static_assert(sizeof(SpriteRecord) == 44);
static_assert(offsetof(SpriteRecord, x) == 0 && offsetof(SpriteRecord, y) == 4);
static_assert(offsetof(SpriteRecord, z) == 8 && offsetof(SpriteRecord, cstat) == 12);
static_assert(offsetof(SpriteRecord, picnum) == 14 && offsetof(SpriteRecord, shade) == 16);
static_assert(offsetof(SpriteRecord, remap) == 17 && offsetof(SpriteRecord, clipdist) == 18);
static_assert(offsetof(SpriteRecord, reserved) == 19 && offsetof(SpriteRecord, xrepeat) == 20);
static_assert(offsetof(SpriteRecord, yrepeat) == 21 && offsetof(SpriteRecord, offset_x) == 22);
static_assert(offsetof(SpriteRecord, offset_y) == 23 && offsetof(SpriteRecord, sector_index) == 24);
static_assert(offsetof(SpriteRecord, statnum) == 26 && offsetof(SpriteRecord, ang) == 28);
static_assert(offsetof(SpriteRecord, owner_sprite) == 30 && offsetof(SpriteRecord, vel_x) == 32);
static_assert(offsetof(SpriteRecord, vel_y) == 34 && offsetof(SpriteRecord, vel_z) == 36);
static_assert(offsetof(SpriteRecord, lotag) == 38 && offsetof(SpriteRecord, hitag) == 40);
static_assert(offsetof(SpriteRecord, extra) == 42);

extern Sector sectors[MAX_SECTORS];
extern Wall walls[MAX_WALLS];
extern SpriteRecord sprites[MAX_SPRITES];
extern int16_t sector_count;      // sectors in use, 0..sector_count-1
extern int16_t wall_count_total;  // walls in use

// Sprite lists; index FREE_LIST of each head array heads that family's free list.
extern int16_t sector_list_head[MAX_SECTORS + 1];
extern int16_t sector_list_prev[MAX_SPRITES];
extern int16_t sector_list_next[MAX_SPRITES];
extern int16_t status_list_head[MAX_STATUS + 1];
extern int16_t status_list_prev[MAX_SPRITES];
extern int16_t status_list_next[MAX_SPRITES];

void reset_sprite_lists();
int16_t allocate_sprite(int16_t sector, int16_t status);
int16_t link_sprite_sector(int16_t sector);
int16_t link_sprite_status(int16_t status);
int32_t unlink_sprite_sector(int16_t sprite);
int32_t unlink_sprite_status(int16_t sprite);
int32_t move_sprite_to_sector(int16_t sprite, int16_t sector);
int32_t move_sprite_to_status(int16_t sprite, int16_t status);
int32_t remove_sprite(int16_t sprite);
int32_t set_sprite_position(int16_t sprite, int32_t x, int32_t y, int32_t z);

void move_wall_point(int16_t wall, int32_t x, int32_t y);
int16_t wall_ending_at(int16_t wall);
int32_t wall_loop_index(int16_t sector, int16_t wall);
int16_t sector_owning_wall(int16_t wall);
void make_first_wall(int16_t sector, int16_t wall);

}  // namespace tolmar
