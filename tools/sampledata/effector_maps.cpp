// The sector effector test maps: halls with one effector of every kind
// beside the others of its family, with the pivots, locators, props and
// neighbours each needs. Effectors and locators are hidden, as a level
// designer leaves them for the game to set up.
#include "effector_maps.h"

#include "map_tiles.h"
#include "effector_sprites.h"
#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t FLOOR_Z = 0;
constexpr int32_t CEILING_Z = -16384;
constexpr int32_t EYE_HEIGHT = 9728;
constexpr uint16_t HIDDEN = HIDDEN_SPRITE;
constexpr int16_t ACTIVATOR = 2;
constexpr int16_t STRIKE = 4890;
constexpr int16_t EXPLOSION = 1890;
constexpr int16_t SPINNER_PROP = 578;
constexpr int16_t CRATE = st::SPRITE_CRATE;
constexpr uint16_t CARRIED_FLOOR = 0x40;  // what stands on a turning floor turns with it

Surface ceiling(int32_t z = CEILING_Z) { return {z, st::CEILING_PLASTER}; }
Surface floor_at(int32_t z = FLOOR_Z, int16_t tile = st::FLOOR_TILES, uint16_t flags = 0) {
  return {z, tile, flags};
}

// A square room of side `side` at (x, y), cut out of the hall as a hole.
MapLoop room_at(int32_t x, int32_t y, int32_t side) { return box(x, y, x + side, y + side); }

void start_in(MapBuilder& map, int sector, int32_t x, int32_t y) {
  map.set_start({x, y}, FLOOR_Z - EYE_HEIGHT, 0, static_cast<int16_t>(sector));
}

// A hall of the given length with a row of twelve rooms, each 2048 square,
// whose centres are x_of(0..11); the rooms' sectors go into `rooms`, the
// hall's sector is returned.
int room_row(MapBuilder& map, int32_t length, int16_t wall_tile, std::vector<int>& rooms) {
  std::vector<MapLoop> loops;
  for (int i = 0; i < 12; ++i) loops.push_back(room_at(1024 + 3072 * i, 1024, 2048));
  std::vector<MapLoop> hall_loops = {box(0, 0, length, 8192)};
  for (const MapLoop& r : loops) hall_loops.push_back(reversed(r));
  int hall = map.add_sector(hall_loops, ceiling(-32768), floor_at(), st::WALL_STONE);
  for (const MapLoop& r : loops) rooms.push_back(map.add_sector({r}, ceiling(), floor_at(), wall_tile));
  return hall;
}
int32_t x_of(int room) { return 2048 + 3072 * room; }

// Sectors that turn or slide: a turning floor with its pivot and a crate, a
// turntable already set to rise, an earthquake, a swinging and a sliding
// door, a spinning ceiling with the prop that keeps it going, a bridge.
std::vector<uint8_t> turning_map() {
  MapBuilder map;
  std::vector<MapLoop> rooms;
  for (int i = 0; i < 7; ++i) rooms.push_back(room_at(1024 + 3072 * i, 1024, 2048));
  std::vector<MapLoop> hall_loops = {box(0, 0, 22528, 8192)};
  for (const MapLoop& r : rooms) hall_loops.push_back(reversed(r));
  int hall = map.add_sector(hall_loops, ceiling(-24576), floor_at(), st::WALL_STONE);
  int turning = map.add_sector({rooms[0]}, ceiling(), floor_at(FLOOR_Z, st::FLOOR_TILES, CARRIED_FLOOR), st::WALL_PANEL);
  int table = map.add_sector({rooms[1]}, ceiling(), floor_at(FLOOR_Z, st::FLOOR_GRASS, CARRIED_FLOOR), st::WALL_BRICK);
  int quake = map.add_sector({rooms[2]}, ceiling(), {FLOOR_Z, st::FLOOR_TILES, SLOPED, slope_for(-512, 2048)},
                             st::WALL_STONE);
  int swing = map.add_sector({rooms[3]}, ceiling(), floor_at(), st::DOOR_METAL);
  int slide = map.add_sector({rooms[4]}, ceiling(), floor_at(), st::DOOR_METAL);
  int spin = map.add_sector({rooms[5]}, ceiling(), floor_at(), st::WALL_PANEL);
  int bridge = map.add_sector({rooms[6]}, ceiling(), floor_at(), st::WALL_BRICK);
  map.sector(turning).extra = 64;
  map.sector(table).lotag = 30;
  map.sector(table).extra = 256;
  map.sector(swing).extra = 64;
  map.sector(slide).extra = 128;
  map.sector(bridge).extra = 1024;

  add_effector(map, {turning, 2048, 2048, FLOOR_Z, 1, 1});
  add_effector(map, {turning, 2560, 2048, FLOOR_Z, 0, 1});
  add_prop(map, turning, 1536, 2048, FLOOR_Z, CRATE);
  add_effector(map, {table, 5120, 2048, FLOOR_Z, 1, 2});
  add_effector(map, {table, 5632, 2048, -2048, 0, 2, 0, 0, 1, 1});  // rising, turning one way
  add_effector(map, {quake, 8192, 2048, -512, 2, 20});
  add_effector(map, {swing, 10300, 2048, FLOOR_Z, 11, 3, 1536});
  add_effector(map, {slide, 14336, 2048, FLOOR_Z, 15, 4, 512});
  add_effector(map, {spin, 17408, 2048, FLOOR_Z, 16});
  add_prop(map, spin, 17000, 2048, FLOOR_Z, SPINNER_PROP);
  add_effector(map, {bridge, 19500, 2048, FLOOR_Z, 20, 0, 1024});
  start_in(map, hall, 1024, 6144);
  return map.build();
}

// Track halls: an engine with a car on a looping track with a station, a
// shuttle between two stops in a hall of its own.
std::vector<uint8_t> train_map() {
  MapBuilder map;
  MapLoop engine_room = room_at(6144, 3072, 2048), car_room = room_at(2048, 3072, 2048);
  MapLoop shuttle_room = room_at(2048, 13312, 2048);
  int hall = map.add_sector({box(0, 0, 40960, 10240), reversed(engine_room), reversed(car_room)}, ceiling(-24576),
                            floor_at(), st::WALL_STONE);
  int engine = map.add_sector({engine_room}, ceiling(-12288), floor_at(-256), st::WALL_PANEL);
  int car = map.add_sector({car_room}, ceiling(-12288), floor_at(-256), st::WALL_PANEL);
  int shuttle_hall = map.add_sector({box(0, 11264, 40960, 18432), reversed(shuttle_room)}, ceiling(-24576),
                                    floor_at(), st::WALL_BRICK);
  int shuttle = map.add_sector({shuttle_room}, ceiling(-12288), floor_at(-256), st::WALL_PANEL);
  for (int s : {engine, car, shuttle}) map.sector(s).extra = 96;

  add_effector(map, {engine, 7168, 4096, -256, 6});
  add_effector(map, {car, 3072, 4096, -256, 14});
  add_locator(map, hall, 14000, 4096, 0);
  add_locator(map, hall, 30000, 2500, 1, 1);  // a station
  add_locator(map, hall, 37000, 5000, 2);
  add_locator(map, hall, 30000, 8000, 3);
  add_prop(map, engine, 6600, 3600, -256, CRATE);
  add_effector(map, {shuttle, 3072, 14336, -256, 30, 40});
  // The stops lie on the track, outside the shuttle's own floor.
  add_locator(map, shuttle_hall, 1536, 14336, 0);
  add_locator(map, shuttle_hall, 30000, 14336, 1);
  start_in(map, hall, 1024, 9000);
  return map.build();
}

// A turret that flies between numbered locators and fires at the player.
std::vector<uint8_t> turret_map() {
  MapBuilder map;
  MapLoop gun = room_at(4096, 4096, 1024);
  int yard = map.add_sector({box(0, 0, 24576, 16384), reversed(gun)}, ceiling(-40960), floor_at(), st::WALL_BRICK);
  int turret = map.add_sector({gun}, ceiling(-20480), floor_at(-16384), st::WALL_PANEL);
  add_effector(map, {turret, 4608, 4608, -16384, 5});
  add_locator(map, yard, 6000, 12000, 0);
  add_locator(map, yard, 18000, 12000, 1);
  add_locator(map, yard, 18000, 4000, 2);
  start_in(map, yard, 12000, 8000);
  return map.build();
}

// Floors and ceilings that move: a door with its timer, surfaces to blow
// open, warp elevators, a stepping lift, a ceiling with the explosion that
// brings it down, delayed and following heights, a piston, a wave floor,
// two-height floor and ceiling with an activator, a bursting ceiling.
std::vector<uint8_t> lift_map() {
  MapBuilder map;
  std::vector<int> s;
  int hall = room_row(map, 40960, st::WALL_PANEL, s);
  map.sector(s[0]).lotag = 20;  // a ceiling door, open
  add_effector(map, {s[0], x_of(0), 2048, FLOOR_Z, 10, 90});
  map.sector(s[1]).extra = 8;
  add_effector(map, {s[1], x_of(1), 2048, -6000, 13, 0, 0});
  map.sector(s[2]).extra = 64;
  map.sector(s[2]).hitag = 2;
  map.sector(s[3]).hitag = 1;
  map.sector(s[3]).extra = 64;
  add_effector(map, {s[2], x_of(2), 2048, FLOOR_Z, 17, 5});
  add_effector(map, {s[3], x_of(3), 2048, FLOOR_Z, 17, 5});
  map.sector(s[4]).extra = 256;
  add_effector(map, {s[4], x_of(4), 2048, -4096, 18, 2});
  map.sector(s[5]).extra = 512;
  add_effector(map, {s[5], x_of(5), 2048, FLOOR_Z, 19, 6});
  add_prop(map, s[5], x_of(5) + 300, 2048, -8192, EXPLOSION, 5);
  map.sector(s[6]).extra = 10;
  add_effector(map, {s[6], x_of(6), 2048, -3000, 21});
  map.sector(s[7]).extra = 2;
  add_effector(map, {s[7], x_of(7), 2048, FLOOR_Z, 22});
  map.sector(s[8]).extra = 64;
  add_effector(map, {s[8], x_of(8), 2048, -8192, 25, 7});
  map.sector(s[9]).extra = 256;
  add_effector(map, {s[9], x_of(9), 2048, -512, 29});
  map.sector(s[10]).extra = 128;
  add_effector(map, {s[10], x_of(10), 2048, -4096, 31, 30});
  add_effector(map, {s[10], x_of(10) + 256, 2048, -12288, 32, 30, 1536});
  add_prop(map, s[10], x_of(10) - 256, 2048, FLOOR_Z, ACTIVATOR);
  map.sector(s[11]).extra = 512;
  add_effector(map, {s[11], x_of(11), 2048, -8192, 35});
  start_in(map, hall, 1024, 6144);
  return map.build();
}

// Lights and the rest: a light to shoot, a flicker, door lights, a fading
// light, a conveyor with a crate, an escalator floor, a demo camera,
// lightning with its strike sprites, debris rain, a shooter, explosion
// rain of both sizes, a pair of transports and the floor-mirror markers.
std::vector<uint8_t> light_map() {
  MapBuilder map;
  std::vector<int> s;
  int hall = room_row(map, 38912, st::WALL_BRICK, s);
  map.sector(s[0]).floor_shade = 24;
  add_effector(map, {s[0], x_of(0), 2048, FLOOR_Z, 3, 0, 0, -8, 0});
  map.sector(s[1]).floor_shade = 16;
  add_effector(map, {s[1], x_of(1), 2048, FLOOR_Z, 4, 1, 0, -4, 2});
  map.sector(s[2]).lotag = 20;
  add_effector(map, {s[2], x_of(2), 2048, CEILING_Z, 8, 9});
  add_effector(map, {s[2], x_of(2) + 256, 2048, CEILING_Z, 9, 9});
  map.sector(s[3]).floor_shade = 20;
  add_effector(map, {s[3], x_of(3), 2048, FLOOR_Z, 12, 0, 0, 4, 3});
  map.sector(s[4]).extra = 1024;
  add_effector(map, {s[4], x_of(4), 2048, FLOOR_Z, 24, 0, 512});
  add_prop(map, s[4], x_of(4), 1400, FLOOR_Z, CRATE);
  add_effector(map, {s[5], x_of(5), 2048, FLOOR_Z, 26, 0, 0, 6});
  add_effector(map, {s[6], x_of(6), 2048, -8192, 27, 12000});
  add_effector(map, {s[7], x_of(7), 2048, FLOOR_Z, 28, 11});
  for (int i = 0; i < 3; ++i) {
    MapSprite bolt = placed_sprite(s[7], x_of(7) - 600 + 600 * i, 1500, FLOOR_Z, STRIKE, HIDDEN, 0);
    bolt.hitag = 11;
    map.add_sprite(bolt);
  }
  add_effector(map, {s[8], x_of(8), 2048, FLOOR_Z, 33});
  map.sector(s[9]).extra = 1625;
  add_effector(map, {s[9], x_of(9), 2048, -4096, 36});
  add_effector(map, {s[10], x_of(10), 2048, -4096, 130});
  add_effector(map, {s[10], x_of(10) + 256, 2048, -4096, 131});
  add_effector(map, {s[11], x_of(11), 2048, FLOOR_Z, 7, 12});
  add_effector(map, {hall, 36000, 6000, FLOOR_Z, 23, 12});
  for (int16_t kind : {40, 41, 42, 43, 44, 45}) add_effector(map, {hall, 30000 + 100 * kind, 7000, FLOOR_Z, kind});
  start_in(map, hall, x_of(7), 6144);
  return map.build();
}

// Transports and the small movers: a floor teleporter pair, a water surface
// over its pool, stacked rooms, a room open to space, standing objects
// (explosives with a fuse, flickering lights, a fountain, a column), a
// blinking light, a cycling light and an ambient sound.
std::vector<uint8_t> transport_map() {
  MapBuilder map;
  std::vector<int> s;
  int hall = room_row(map, 38912, st::WALL_PANEL, s);
  add_effector(map, {s[0], x_of(0), 2048, FLOOR_Z, 7, 50});
  add_effector(map, {s[1], x_of(1), 2048, FLOOR_Z, 7, 50, 512});
  map.sector(s[2]).lotag = 1;  // the water's surface
  map.sector(s[3]).lotag = 2;  // under water
  add_effector(map, {s[2], x_of(2), 2048, FLOOR_Z, 7, 51});
  add_effector(map, {s[3], x_of(3), 2048, FLOOR_Z, 7, 51});
  // Stacked rooms: the upper link a little above its floor, the lower one at
  // its ceiling, where the player arrives a step below it.
  add_effector(map, {s[4], x_of(4), 2048, -4096, 7, 52});
  add_effector(map, {s[5], x_of(5), 2048, -16000, 7, 52});
  constexpr int16_t SPACE_SKY = 80;
  map.sector(s[6]).ceiling_tile = SPACE_SKY;
  map.sector(s[6]).ceiling_flags = SKY;
  add_tagged_prop(map, s[7], x_of(7) - 512, 1600, 1247, 30, 9);  // an explosive barrel with its fuse
  add_tagged_prop(map, s[7], x_of(7) + 512, 1600, 1079, 0, 9);
  add_prop(map, s[7], x_of(7), 2600, FLOOR_Z, 634);   // a flickering light
  add_prop(map, s[8], x_of(8), 2048, FLOOR_Z, 4525);  // a flickering lamp
  add_prop(map, s[8], x_of(8) - 512, 1600, FLOOR_Z, 563);  // a fountain
  add_prop(map, s[8], x_of(8) + 512, 1600, FLOOR_Z, 160);  // a column
  add_tagged_prop(map, s[9], x_of(9), 2048, 925, 3, 0);   // a blinking light
  MapSprite cycler = placed_sprite(s[10], x_of(10), 2048, FLOOR_Z, 7, HIDDEN, 1536);
  cycler.shade = 24;
  map.add_sprite(cycler);
  map.sector(s[10]).extra = 128;
  map.sector(s[10]).floor_shade = 4;
  add_tagged_prop(map, s[11], x_of(11), 2048, 5, 30, 8000);  // an ambient sound
  start_in(map, hall, 1024, 6144);
  return map.build();
}

}  // namespace

void add_effector_maps(GroupWriter& grp) {
  grp.add(EFFECTOR_TURNING_MAP, turning_map());
  grp.add(EFFECTOR_TRAIN_MAP, train_map());
  grp.add(EFFECTOR_TURRET_MAP, turret_map());
  grp.add(EFFECTOR_LIFT_MAP, lift_map());
  grp.add(EFFECTOR_LIGHT_MAP, light_map());
  grp.add(EFFECTOR_TRANSPORT_MAP, transport_map());
}

}  // namespace sampledata
