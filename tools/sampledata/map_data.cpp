// The sample maps: one small map per thing worth looking at, and a level
// that puts them together.
#include "map_data.h"

#include "actors/pictures.h"
#include "map_tiles.h"
#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t FLOOR_Z = 0;
constexpr int32_t CEILING_Z = -24576;
constexpr int32_t EYE_HEIGHT = 9728;  // the player's eye above the feet
// Half the lamp's height: its 64 rows at the default yrepeat of 32. A centred
// lamp stands on a floor this far above it, or hangs this far below a ceiling.
constexpr int32_t LAMP_HALF_HEIGHT = 64 * 32 * 2;

// Wall drawing bits.
constexpr uint16_t WALL_BLOCKING = 0x1;
constexpr uint16_t WALL_MASKED = 0x10;
constexpr uint16_t WALL_ONE_WAY = 0x20;
constexpr uint16_t WALL_STOPS_SHOTS = 0x40;
constexpr uint16_t WALL_TRANSLUCENT = 0x80;
constexpr uint16_t WALL_TRANSLUCENT_REVERSED = 0x200;  // with WALL_TRANSLUCENT

// Sprite drawing bits.
constexpr uint16_t SPRITE_BLOCKING = 0x1;
constexpr uint16_t SPRITE_TRANSLUCENT = 0x2;
constexpr uint16_t SPRITE_FLIP_X = 0x4;
constexpr uint16_t SPRITE_FLIP_Y = 0x8;
constexpr uint16_t SPRITE_WALL = 0x10;
constexpr uint16_t SPRITE_FLOOR = 0x20;
constexpr uint16_t SPRITE_ONE_SIDED = 0x40;
constexpr uint16_t SPRITE_CENTRED = 0x80;
constexpr uint16_t SPRITE_HITTABLE = 0x100;
constexpr uint16_t SPRITE_TRANSLUCENT_REVERSED = 0x200;  // with SPRITE_TRANSLUCENT
// A voxel model: it draws nothing while no model is loaded.
constexpr uint16_t SPRITE_VOXEL = 0x30;
constexpr uint16_t SPRITE_HIDDEN = 0x8000;

// A sector effector whose floor waves; its sector's extra is the amplitude
// (the floor moves 4 x extra around the effector's height).
constexpr int16_t WAVE_FLOOR_KIND = 29;
constexpr int16_t WAVE_FLOOR_AMPLITUDE = 768;
constexpr int32_t WAVE_FLOOR_MIDDLE = -3072;

Surface ceiling(int32_t z = CEILING_Z) { return {z, st::CEILING_PLASTER}; }
Surface floor_at(int32_t z = FLOOR_Z, int16_t tile = st::FLOOR_TILES) { return {z, tile}; }
Surface sky(int32_t z) { return {z, st::SKY_FIRST, SKY}; }

MapSprite sprite(int sector, int32_t x, int32_t y, int32_t z, int16_t tile, uint16_t cstat,
                 int16_t angle = 0) {
  return placed_sprite(sector, x, y, z, tile, cstat, angle);
}

void start_at(MapBuilder& map, int sector, int32_t x, int32_t y, int32_t floor_z, int16_t angle) {
  map.set_start({x, y}, floor_z - EYE_HEIGHT, angle, static_cast<int16_t>(sector));
}

// One room and a lamp: walls, floor, ceiling and a face sprite.
std::vector<uint8_t> room_map() {
  MapBuilder map;
  int room = map.add_sector({box(0, 0, 4096, 4096)}, ceiling(), floor_at(), st::WALL_STONE);
  map.add_sprite(sprite(room, 2560, 2048, FLOOR_Z, st::SPRITE_LAMP, 0));
  start_at(map, room, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

// Three rooms in a row through portals: a step up under a low header, then
// a step down under a high ceiling.
std::vector<uint8_t> portal_map() {
  MapBuilder map;
  int a = map.add_sector({box(0, 0, 4096, 4096, {{4096, 1024}, {4096, 3072}})}, ceiling(), floor_at(),
                         st::WALL_STONE);
  map.add_sector({box(4096, 1024, 8192, 3072)}, ceiling(-16384), floor_at(-2048), st::WALL_BRICK);
  int c = map.add_sector({box(8192, 0, 12288, 4096, {{8192, 1024}, {8192, 3072}})}, ceiling(-28672),
                         floor_at(2048), st::WALL_PANEL);
  map.add_sprite(sprite(c, 10240, 2048, 2048, st::SPRITE_TREE, 0));
  start_at(map, a, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

// A ramp whose floor and ceiling slope up together into a room whose
// ceiling tilts across.
std::vector<uint8_t> slope_map() {
  MapBuilder map;
  int a = map.add_sector({box(0, 0, 4096, 4096, {{4096, 1024}, {4096, 3072}})}, ceiling(), floor_at(),
                         st::WALL_STONE);
  int16_t rise = slope_for(-8192, 4096);
  map.add_sector({starting_at(box(4096, 1024, 8192, 3072), {4096, 3072})},
                 {CEILING_Z, st::CEILING_PLASTER, SLOPED, rise}, {FLOOR_Z, st::FLOOR_TILES, SLOPED, rise},
                 st::WALL_BRICK);
  map.add_sector({box(8192, 0, 12288, 4096, {{8192, 1024}, {8192, 3072}})},
                 {-32768, st::CEILING_PLASTER, SLOPED, slope_for(-8192, 4096)}, floor_at(-8192),
                 st::WALL_PANEL);
  start_at(map, a, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

// A yard open to the parallax sky around a roofed pavilion.
std::vector<uint8_t> sky_map() {
  MapBuilder map;
  MapLoop pavilion = box(3072, 3072, 5120, 5120);
  int yard = map.add_sector({box(0, 0, 8192, 8192), reversed(pavilion)}, sky(-49152),
                            floor_at(FLOOR_Z, st::FLOOR_GRASS), st::WALL_BRICK);
  map.add_sector({pavilion}, ceiling(-16384), floor_at(-512), st::WALL_PANEL);
  map.add_sprite(sprite(yard, 1536, 6656, FLOOR_Z, st::SPRITE_TREE, SPRITE_BLOCKING));
  start_at(map, yard, 1024, 1024, FLOOR_Z, 256);
  return map.build();
}

// Two rooms parted by an edge of five portals: open, a grate translucent
// the other way round, a grate, a one-way door seen as a wall from the west
// only, and a translucent grate; a tree stands behind the grate.
std::vector<uint8_t> masked_map() {
  MapBuilder map;
  std::vector<MapPoint> cuts{{4096, 512}, {4096, 1024}, {4096, 2048}, {4096, 3072}};
  int west = map.add_sector({box(0, 0, 4096, 4096, cuts)}, ceiling(), floor_at(), st::WALL_STONE);
  int east = map.add_sector({box(4096, 0, 8192, 4096, cuts)}, ceiling(), floor_at(), st::WALL_BRICK);
  map.set_portal(west, {4096, 1024}, {4096, 2048}, WALL_MASKED | WALL_BLOCKING | WALL_STOPS_SHOTS,
                 st::MASKED_GRATE);
  MapWall& door = map.wall(west, {4096, 2048}, {4096, 3072});
  door.cstat = WALL_ONE_WAY | WALL_BLOCKING;
  door.mask_tile = st::DOOR_METAL;
  map.set_portal(west, {4096, 3072}, {4096, 4096}, WALL_MASKED | WALL_TRANSLUCENT | WALL_BLOCKING,
                 st::MASKED_GRATE);
  map.set_portal(west, {4096, 512}, {4096, 1024},
                 WALL_MASKED | WALL_TRANSLUCENT | WALL_TRANSLUCENT_REVERSED | WALL_BLOCKING, st::MASKED_GRATE);
  map.add_sprite(sprite(east, 6144, 2048, FLOOR_Z, st::SPRITE_LAMP, 0));
  map.add_sprite(sprite(east, 5120, 1536, FLOOR_Z, st::SPRITE_TREE, 0));
  start_at(map, west, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

// A room with a mirror: a one-way wall with the mirror picture in front of
// an empty room that the reflection is drawn from.
std::vector<uint8_t> mirror_map() {
  MapBuilder map;
  int room = map.add_sector({box(0, 0, 4096, 4096, {{4096, 1024}, {4096, 3072}})}, ceiling(),
                            floor_at(), st::WALL_PANEL);
  map.add_sector({box(4096, 1024, 6144, 3072)}, ceiling(), floor_at(), st::MIRROR);
  MapWall& mirror = map.wall(room, {4096, 1024}, {4096, 3072});
  mirror.cstat = WALL_ONE_WAY | WALL_BLOCKING | WALL_STOPS_SHOTS;
  mirror.picnum = st::MIRROR;
  mirror.mask_tile = GAME_MIRROR_TILE;
  map.add_sprite(sprite(room, 2048, 3072, FLOOR_Z, st::SPRITE_TREE, 0));
  map.add_sprite(sprite(room, 2560, 1024, FLOOR_Z, st::SPRITE_LAMP, 0));
  start_at(map, room, 512, 2048, FLOOR_Z, 0);
  return map.build();
}

// Every kind of sprite in one row: face sprites, wall-aligned and
// floor-aligned ones, with their one-sided, flipped, centred and
// translucent variants (in both orders of the table), and a voxel model.
std::vector<uint8_t> sprites_map() {
  MapBuilder map;
  int r = map.add_sector({box(0, 0, 8192, 4096)}, ceiling(), floor_at(), st::WALL_STONE);
  const struct {
    int16_t tile;
    uint16_t cstat;
    int32_t z;
    int16_t angle;
  } row[] = {
      {st::SPRITE_LAMP, 0, FLOOR_Z, 0},
      {st::SPRITE_TREE, SPRITE_FLIP_X, FLOOR_Z, 0},
      {st::SPRITE_LAMP, SPRITE_CENTRED, FLOOR_Z - LAMP_HALF_HEIGHT, 0},
      {st::SPRITE_TREE, SPRITE_TRANSLUCENT, FLOOR_Z, 0},
      {st::SPRITE_SPIN, SPRITE_HITTABLE, FLOOR_Z, 0},
      {st::SPRITE_CRATE, SPRITE_WALL | SPRITE_BLOCKING | SPRITE_HITTABLE, FLOOR_Z, 1024},
      {st::SPRITE_CRATE, SPRITE_WALL | SPRITE_ONE_SIDED, FLOOR_Z, 1024},
      {st::SPRITE_CRATE, SPRITE_WALL | SPRITE_FLIP_X, FLOOR_Z, 768},
      {st::SPRITE_DECAL, SPRITE_FLOOR, FLOOR_Z - 16, 0},
      {st::SPRITE_DECAL, SPRITE_FLOOR | SPRITE_ONE_SIDED, FLOOR_Z - 16, 512},
      {st::SPRITE_DECAL, SPRITE_FLOOR | SPRITE_FLIP_Y | SPRITE_ONE_SIDED, CEILING_Z + 16, 0},
      {st::SPRITE_DECAL, SPRITE_FLOOR | SPRITE_TRANSLUCENT, FLOOR_Z - 16, 256},
      {st::SPRITE_LAMP, SPRITE_TRANSLUCENT | SPRITE_TRANSLUCENT_REVERSED, FLOOR_Z, 0},
      {st::SPRITE_CRATE, SPRITE_VOXEL, FLOOR_Z, 0},
  };
  int32_t x = 1024;
  for (const auto& s : row) {
    map.add_sprite(sprite(r, x, 3072, s.z, s.tile, s.cstat, s.angle));
    x += 512;
  }
  start_at(map, r, 4096, 512, FLOOR_Z, 512);
  return map.build();
}

// A room with a solid pillar (a hole in the floor plan) and a raised dais
// (an inner loop filled by its own sector).
std::vector<uint8_t> pillar_map() {
  MapBuilder map;
  MapLoop dais = box(5120, 5120, 6656, 6656);
  int room = map.add_sector({box(0, 0, 8192, 8192), reversed(box(2048, 2048, 3072, 3072)), reversed(dais)},
                            ceiling(), floor_at(), st::WALL_STONE);
  int top = map.add_sector({dais}, ceiling(), floor_at(-1024, st::FLOOR_GRASS), st::WALL_PANEL);
  map.add_sprite(sprite(top, 5888, 5888, -1024, st::SPRITE_SPIN, 0));
  start_at(map, room, 1024, 1024, FLOOR_Z, 256);
  return map.build();
}

// Things the use search looks for, and blocking sprites of every alignment
// to walk into: a hall with a switch wall, a door sector whose low tag makes
// it a ceiling door, and a room behind it with a high tag; sprites with tags,
// a crate, a panel and a platform to stand on.
std::vector<uint8_t> tags_map() {
  constexpr int16_t CEILING_DOOR = 20;
  MapBuilder map;
  int hall = map.add_sector({box(0, 0, 4096, 4096, {{4096, 1536}, {4096, 2560}, {0, 1536}, {0, 2560}})},
                            ceiling(), floor_at(), st::WALL_STONE);
  int door = map.add_sector({box(4096, 1536, 4608, 2560)}, ceiling(-16384), floor_at(), st::DOOR_METAL);
  int room = map.add_sector({box(4608, 0, 8704, 4096, {{4608, 1536}, {4608, 2560}})}, ceiling(), floor_at(-512),
                            st::WALL_PANEL);
  map.sector(door).lotag = CEILING_DOOR;
  map.sector(room).hitag = 3;
  map.wall(hall, {0, 2560}, {0, 1536}).lotag = 5;  // a switch on the west wall
  map.wall(room, {8704, 0}, {8704, 4096}).hitag = 6;

  MapSprite lamp = sprite(hall, 2048, 1024, FLOOR_Z, st::SPRITE_LAMP, SPRITE_BLOCKING | SPRITE_HITTABLE);
  lamp.hitag = 7;
  map.add_sprite(lamp);
  MapSprite panel = sprite(hall, 2048, 3072, FLOOR_Z, st::SPRITE_CRATE, SPRITE_WALL | SPRITE_BLOCKING, 512);
  panel.lotag = 1;
  map.add_sprite(panel);
  map.add_sprite(sprite(hall, 3072, 2048, FLOOR_Z, st::SPRITE_TREE, SPRITE_BLOCKING | SPRITE_CENTRED));
  map.add_sprite(sprite(room, 6656, 1024, -512, st::SPRITE_CRATE,
                        SPRITE_WALL | SPRITE_BLOCKING | SPRITE_ONE_SIDED | SPRITE_HITTABLE, 1024));
  map.add_sprite(sprite(room, 6656, 3072, -2560, st::SPRITE_DECAL,
                        SPRITE_FLOOR | SPRITE_BLOCKING | SPRITE_HITTABLE, 256));
  map.add_sprite(sprite(room, 7680, 2048, -512, st::SPRITE_SPIN, SPRITE_BLOCKING | SPRITE_FLIP_X));
  start_at(map, hall, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

// The simulation driver's stage: a room with a pillar, the player at the
// west end and one scripted beacon (picture 4950) that goes through phases.
std::vector<uint8_t> phases_map() {
  constexpr int16_t PHASE_BEACON = 4950;
  MapBuilder map;
  int room = map.add_sector({box(0, 0, 8192, 4096), reversed(box(5120, 1536, 6144, 2560))}, ceiling(), floor_at(),
                            st::WALL_STONE);
  map.add_sprite(sprite(room, 3072, 2048, FLOOR_Z, PHASE_BEACON, 0, 1024));
  start_at(map, room, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

// The sample level: a hall with an alcove whose floor rises and falls and a
// gravel mite, a ramp up to an upper room with a dais and a mirror,
// and through a doorway and a grated window a yard under the sky.
std::vector<uint8_t> sample_level() {
  MapBuilder map;
  int hall = map.add_sector({box(0, 0, 4096, 4096, {{4096, 1024}, {4096, 3072}, {4096, 3200}, {4096, 3968},
                                                    {1536, 4096}, {2560, 4096}, {2816, 4096}, {3840, 4096}})},
                            ceiling(), floor_at(), st::WALL_STONE);
  int alcove = map.add_sector({box(4096, 3200, 4864, 3968)}, ceiling(), floor_at(FLOOR_Z, st::FLOOR_GRASS),
                              st::WALL_PANEL);
  int16_t rise = slope_for(-8192, 4096);
  int ramp = map.add_sector({starting_at(box(4096, 1024, 8192, 3072), {4096, 3072})},
                            {CEILING_Z, st::CEILING_PLASTER, SLOPED, rise},
                            {FLOOR_Z, st::FLOOR_TILES, SLOPED, rise}, st::WALL_BRICK);
  MapLoop dais = box(9728, 1536, 10752, 2560);
  int upper = map.add_sector({box(8192, 0, 12288, 4096, {{8192, 1024}, {8192, 3072}, {12288, 1024}, {12288, 3072}}),
                              reversed(dais)},
                             ceiling(-32768), floor_at(-8192), st::WALL_PANEL);
  int top = map.add_sector({dais}, ceiling(-32768), floor_at(-9216, st::FLOOR_GRASS), st::WALL_BRICK);
  map.add_sector({box(12288, 1024, 14336, 3072)}, ceiling(-32768), floor_at(-8192), st::MIRROR);
  map.add_sector({box(1536, 4096, 2560, 4352)}, ceiling(-16384), floor_at(), st::WALL_STONE);
  int window = map.add_sector({box(2816, 4096, 3840, 4352)}, ceiling(-12288), floor_at(-4096), st::WALL_STONE);
  int yard = map.add_sector({box(0, 4352, 8192, 8192, {{1536, 4352}, {2560, 4352}, {2816, 4352}, {3840, 4352}})},
                            sky(-49152), floor_at(1024, st::FLOOR_GRASS), st::WALL_BRICK);

  map.set_portal(window, {3840, 4352}, {2816, 4352}, WALL_MASKED | WALL_BLOCKING | WALL_STOPS_SHOTS,
                 st::MASKED_GRATE);
  MapWall& mirror = map.wall(upper, {12288, 1024}, {12288, 3072});
  mirror.cstat = WALL_ONE_WAY | WALL_BLOCKING | WALL_STOPS_SHOTS;
  mirror.picnum = st::MIRROR;
  mirror.mask_tile = GAME_MIRROR_TILE;

  // The alcove's floor waves around the effector's height, 3072 up and
  // down, once a second; a gravel mite crawls up to the player.
  map.sector(alcove).extra = WAVE_FLOOR_AMPLITUDE;
  MapSprite waver = sprite(alcove, 4480, 3584, WAVE_FLOOR_MIDDLE, tolmar::EFFECTOR_PICTURE, SPRITE_HIDDEN);
  waver.lotag = WAVE_FLOOR_KIND;
  map.add_sprite(waver);
  map.add_sprite(sprite(hall, 3584, 2560, FLOOR_Z, tolmar::GRAVEL_MITE_PICTURE, 0));
  // A lamp hanging upside down from the ceiling: its foot is the mount, its
  // post the pole down to the light.
  map.add_sprite(sprite(hall, 2048, 2048, CEILING_Z + LAMP_HALF_HEIGHT, st::SPRITE_LAMP, SPRITE_CENTRED | SPRITE_FLIP_Y));
  map.add_sprite(sprite(hall, 3072, 1024, FLOOR_Z, st::SPRITE_SPIN, SPRITE_HITTABLE));
  map.add_sprite(sprite(hall, 2048, 2048, FLOOR_Z - 16, st::SPRITE_DECAL, SPRITE_FLOOR));
  map.add_sprite(sprite(hall, 3072, 3072, CEILING_Z + 16, st::SPRITE_DECAL, SPRITE_FLOOR | SPRITE_FLIP_Y | SPRITE_ONE_SIDED));
  map.add_sprite(sprite(hall, 512, 3584, FLOOR_Z, st::SPRITE_CRATE,
                        SPRITE_WALL | SPRITE_BLOCKING | SPRITE_HITTABLE, 256));
  map.add_sprite(sprite(hall, 3584, 3584, FLOOR_Z, st::SPRITE_LAMP, SPRITE_TRANSLUCENT));
  map.add_sprite(sprite(ramp, 6144, 2048, -8192, st::SPRITE_LAMP, SPRITE_CENTRED | SPRITE_FLIP_X));
  map.add_sprite(sprite(top, 10240, 2048, -9216, st::SPRITE_SPIN, 0));
  // The dais is a lift: firing tag 31 (its activator) raises the floor to
  // the effector's height, and a second firing takes it back.
  map.sector(top).extra = 128;
  MapSprite lift = sprite(top, 10496, 2048, -12288, tolmar::EFFECTOR_PICTURE, SPRITE_HIDDEN, 1536);
  lift.lotag = 31;
  lift.hitag = 30;
  map.add_sprite(lift);
  MapSprite activator = sprite(top, 9984, 2048, -9216, tolmar::ACTIVATOR_PICTURE, SPRITE_HIDDEN);
  activator.lotag = 31;
  map.add_sprite(activator);
  map.add_sprite(sprite(upper, 8448, 512, -8192, st::SPRITE_CRATE, SPRITE_WALL | SPRITE_ONE_SIDED, 0));
  map.add_sprite(sprite(upper, 11264, 3584, -8192, st::SPRITE_TREE, SPRITE_FLIP_X));
  map.add_sprite(sprite(upper, 9216, 3584, -8192, st::SPRITE_TREE, SPRITE_TRANSLUCENT | SPRITE_TRANSLUCENT_REVERSED));
  map.add_sprite(sprite(upper, 9216, 512, -8192, st::SPRITE_CRATE, SPRITE_VOXEL));
  map.add_sprite(sprite(upper, 11264, 1024, -8192 - 16, st::SPRITE_DECAL, SPRITE_FLOOR | SPRITE_ONE_SIDED, 512));
  map.add_sprite(sprite(yard, 1024, 7168, 1024, st::SPRITE_TREE, SPRITE_BLOCKING));
  map.add_sprite(sprite(yard, 6144, 7168, 1024, st::SPRITE_TREE, SPRITE_BLOCKING | SPRITE_FLIP_X));
  map.add_sprite(sprite(yard, 4608, 5632, 1024 - 16, st::SPRITE_DECAL, SPRITE_FLOOR | SPRITE_TRANSLUCENT, 256));
  map.add_sprite(sprite(yard, 7168, 5120, 1024, st::SPRITE_CRATE,
                        SPRITE_WALL | SPRITE_BLOCKING | SPRITE_HITTABLE, 512));
  start_at(map, hall, 1024, 2048, FLOOR_Z, 0);
  return map.build();
}

}  // namespace

void add_maps(GroupWriter& grp) {
  grp.add("TROOM.MAP", room_map());
  grp.add("TPORTAL.MAP", portal_map());
  grp.add("TSLOPE.MAP", slope_map());
  grp.add("TSKY.MAP", sky_map());
  grp.add("TMASKED.MAP", masked_map());
  grp.add("TMIRROR.MAP", mirror_map());
  grp.add("TSPRITES.MAP", sprites_map());
  grp.add("TPILLAR.MAP", pillar_map());
  grp.add("TTAGS.MAP", tags_map());
  grp.add(PHASES_MAP, phases_map());
  grp.add(SAMPLE_LEVEL_MAP, sample_level());
}

}  // namespace sampledata
