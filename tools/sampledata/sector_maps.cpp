// A hall with a ceiling door to the east and a switch on its north wall that
// opens a second door to the south through an activator; beyond the east
// door a lift that rises to a platform when its switch is pressed, with the
// player standing on it.
#include "sector_maps.h"

#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

// Builds one map in code and adds it to the archive: first all sectors, then the tags that make
// some of them doors or a lift, then the switches and hidden marker sprites, and last the player's
// start. Heights grow downward, so a negative z lies above the floor at 0. A switch and the
// activator in the sector it works are tied only by an equal lotag.
constexpr int32_t FLOOR_Z = 0;
constexpr int32_t HALL_CEILING = -16384;
constexpr int32_t HIGH_CEILING = -32768;
constexpr int32_t PLATFORM_Z = -8192;
constexpr int32_t EYE_HEIGHT = 9728;
constexpr uint16_t HIDDEN = 0x8000;
constexpr uint16_t WALL_ALIGNED = 0x10;
constexpr int16_t ACTIVATOR = 2;
constexpr int16_t AMBIENT_SOUND = 5;
constexpr int16_t SWITCH_OFF = 132;
constexpr int16_t CEILING_DOOR = 20;
constexpr int16_t FLOOR_LIFT = 16;
constexpr int16_t DOOR_SPEED = 64;  // 256 units a tick
constexpr int16_t LIFT_SPEED = 32;
constexpr int16_t DOOR_SWITCH_TAG = 9;
constexpr int16_t LIFT_SWITCH_TAG = 5;
constexpr int16_t DOOR_SOUND = 158;

Surface ceiling(int32_t z) { return {z, st::CEILING_PLASTER}; }
Surface floor_at(int32_t z) { return {z, st::FLOOR_TILES}; }

void add_marker(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t picture, int16_t lotag) {
  MapSprite s = placed_sprite(sector, x, y, FLOOR_Z, picture, HIDDEN, 0);
  s.lotag = lotag;
  map.add_sprite(s);
}

std::vector<uint8_t> doors_map() {
  MapBuilder map;
  // The extra points split the hall's walls where the doors meet them, so that both sides of an
  // opening have the same corners: 1024 and 3072 at x 8192 are also corners of the east door. The
  // last two cut out the stretch of wall that becomes the switch.
  int hall = map.add_sector({box(0, 0, 8192, 4096, {{4096, 0}, {5120, 0}, {8192, 1024}, {8192, 3072}, {3072, 4096},
                                                     {2048, 4096}})},
                            ceiling(HALL_CEILING), floor_at(FLOOR_Z), st::WALL_STONE);
  // A door starts closed because its ceiling lies at floor height, leaving no gap.
  int east_door = map.add_sector({box(8192, 1024, 8704, 3072)}, ceiling(FLOOR_Z), floor_at(FLOOR_Z), st::DOOR_METAL);
  int south_door = map.add_sector({box(4096, -512, 5120, 0)}, ceiling(FLOOR_Z), floor_at(FLOOR_Z), st::DOOR_METAL);
  map.add_sector({box(3072, -4096, 6144, -512, {{5120, -512}, {4096, -512}})}, ceiling(HALL_CEILING),
                 floor_at(FLOOR_Z), st::WALL_BRICK);
  map.add_sector({box(8704, 0, 12288, 4096, {{12288, 2048}, {8704, 3072}, {8704, 1024}})},
                 ceiling(HIGH_CEILING), floor_at(FLOOR_Z), st::WALL_BRICK);
  int lift = map.add_sector({box(12288, 0, 14336, 2048)}, ceiling(HIGH_CEILING), floor_at(FLOOR_Z), st::WALL_PANEL);
  map.add_sector({box(12288, 2048, 14336, 4096)}, ceiling(HIGH_CEILING), floor_at(PLATFORM_Z), st::WALL_PANEL);

  for (int door : {east_door, south_door}) {
    map.sector(door).lotag = CEILING_DOOR;
    map.sector(door).extra = DOOR_SPEED;
  }
  map.sector(lift).lotag = FLOOR_LIFT;
  map.sector(lift).extra = LIFT_SPEED;
  add_marker(map, east_door, 8448, 2048, AMBIENT_SOUND, DOOR_SOUND);

  MapWall& hall_switch = map.wall(hall, {3072, 4096}, {2048, 4096});
  hall_switch.picnum = SWITCH_OFF;
  hall_switch.lotag = DOOR_SWITCH_TAG;
  // Only the south door gets an activator, so this switch leaves the east door alone.
  add_marker(map, south_door, 4608, -256, ACTIVATOR, DOOR_SWITCH_TAG);

  // Set 16 units in front of the lift's east wall at x 14336, and turned half a circle (1024 of
  // 2048) to face into the lift.
  MapSprite lift_switch = placed_sprite(lift, 14320, 1024, -4096, SWITCH_OFF, WALL_ALIGNED, 1024);
  lift_switch.lotag = LIFT_SWITCH_TAG;
  lift_switch.xrepeat = lift_switch.yrepeat = 16;
  map.add_sprite(lift_switch);
  add_marker(map, lift, 13312, 512, ACTIVATOR, LIFT_SWITCH_TAG);

  map.set_start({1024, 2048}, FLOOR_Z - EYE_HEIGHT, 0, static_cast<int16_t>(hall));
  return map.build();
}

}  // namespace

void add_sector_maps(GroupWriter& grp) { grp.add(SECTOR_DOORS_MAP, doors_map()); }

}  // namespace sampledata
