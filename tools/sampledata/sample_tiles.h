#pragma once
// Tile numbers of the sample art, shared by the art and map makers.
namespace sampledata::tiles {

inline constexpr int WALL_STONE = 0;
inline constexpr int WALL_BRICK = 1;
inline constexpr int WALL_PANEL = 2;
inline constexpr int FLOOR_TILES = 3;
inline constexpr int FLOOR_GRASS = 4;
inline constexpr int CEILING_PLASTER = 5;
inline constexpr int MASKED_GRATE = 6;   // has transparent (255) pixels
inline constexpr int DOOR_METAL = 7;
inline constexpr int MIRROR = 8;
inline constexpr int SKY_FIRST = 16;     // parallax sky, SKY_COUNT tiles
inline constexpr int SKY_COUNT = 4;
inline constexpr int SPRITE_LAMP = 32;   // face sprite
inline constexpr int SPRITE_CRATE = 33;  // wall-aligned sprite
inline constexpr int SPRITE_DECAL = 34;  // floor-aligned sprite
inline constexpr int SPRITE_TREE = 35;   // face sprite with transparency
inline constexpr int SPRITE_SPIN = 36;   // animated tile (tile_anim frames follow)
inline constexpr int SPRITE_SPIN_FRAMES = 4;
inline constexpr int SPRITE_SPIN_ANIM_KIND = 2;   // forward
inline constexpr int SPRITE_SPIN_ANIM_SPEED = 3;  // clock >> 3: 15 frames a second

// Art files: tiles000.art holds 0..SKY_FIRST + SKY_COUNT - 1 (walls, floors,
// sky), tiles001.art SPRITE_LAMP..SPRITE_SPIN + SPRITE_SPIN_FRAMES - 1,
// tiles002.art the mirror picture GAME_MIRROR_TILE of map_tiles.h.

}  // namespace sampledata::tiles
