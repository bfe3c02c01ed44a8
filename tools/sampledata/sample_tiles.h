#pragma once
// Tile numbers of the sample maps' own textures and sprites, shared by the
// art and map makers. Tile 0 is also the game's fallback texture; the rest
// lie above every picture the game names, from 5000 on.
namespace sampledata::tiles {

inline constexpr int WALL_STONE = 0;
inline constexpr int WALL_BRICK = 5001;
inline constexpr int WALL_PANEL = 5002;
inline constexpr int FLOOR_TILES = 5003;
inline constexpr int FLOOR_GRASS = 5004;
inline constexpr int CEILING_PLASTER = 5005;
inline constexpr int MASKED_GRATE = 5006;  // has transparent (255) pixels
inline constexpr int DOOR_METAL = 5007;
inline constexpr int MIRROR = 5008;
inline constexpr int SKY_FIRST = 5016;  // parallax sky, SKY_COUNT tiles
inline constexpr int SKY_COUNT = 4;
inline constexpr int SPRITE_LAMP = 5032;   // face sprite
inline constexpr int SPRITE_CRATE = 5033;  // wall-aligned sprite
inline constexpr int SPRITE_DECAL = 5034;  // floor-aligned sprite
inline constexpr int SPRITE_TREE = 5035;   // face sprite with transparency
inline constexpr int SPRITE_SPIN = 5036;   // animated tile (tile_anim frames follow)
inline constexpr int SPRITE_SPIN_FRAMES = 4;
inline constexpr int SPRITE_SPIN_ANIM_KIND = 2;   // forward
inline constexpr int SPRITE_SPIN_ANIM_SPEED = 3;  // clock >> 3: 15 frames a second

}  // namespace sampledata::tiles
