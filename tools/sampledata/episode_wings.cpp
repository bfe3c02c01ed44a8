// The sample levels' wings of moving sectors. A wing is a hall south of a
// shut ceiling door with a grid of island rooms, 2048 square and 3072
// apart, each holding one effector with what it needs beside it (pivot,
// props, the sector's speed in its extra, the sector tag that lets Open
// work it). Link numbers start at 60 so they meet nothing of the level's.
#include "episode_wings.h"

#include <stdexcept>
#include <vector>

#include "effector_sprites.h"
#include "map_tiles.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t DOOR_DEPTH = 512;
constexpr int32_t DOOR_WIDTH = 1024;
constexpr int32_t ROOM_SIDE = 2048;
constexpr int32_t ROOM_PITCH = 3072;
constexpr int32_t MARGIN = 1024;
constexpr int32_t HALL_CEILING = -24576;
constexpr int32_t ROOM_CEILING = -16384;

constexpr int16_t ACTIVATOR = 2;
constexpr int16_t SOUND_SPOT = 5;
constexpr int16_t SECTOR_EXTRA = 10;
constexpr int16_t SND_DOOR = 166;
constexpr int16_t CRATE = st::SPRITE_CRATE;
constexpr int16_t SPINNER_PROP = 578;
constexpr int16_t BARREL = 1247;
constexpr int16_t STRIKE = 4890;
constexpr int16_t GLASS_MASK = 503;
constexpr uint16_t CARRIED_FLOOR = 0x40;  // what stands on a turning floor turns with it
constexpr uint16_t MASKED_GLASS = 0x51;   // blocking, masked, stops shots

// Sector low tags that let Open work a room.
constexpr int16_t CEILING_DOOR = 20;
constexpr int16_t SWINGING_DOORS = 23;
constexpr int16_t SLIDING_DOORS = 25;
constexpr int16_t BRIDGE = 27;
constexpr int16_t DELAYED_MOVES = 28;

// Effector kinds.
enum : int16_t {
  TURNING = 0, PIVOT = 1, EARTHQUAKE = 2, FLICKER_WHILE_ON = 3, TURRET = 5, ENGINE = 6, TRANSPORT = 7,
  DOOR_BRIGHTENS = 8, DOOR_DARKENS = 9, SWINGING_DOOR = 11, FADING_LIGHT = 12, BLOWN_OPEN = 13, CAR = 14,
  SLIDING_DOOR = 15, SPINNING_CEILING = 16, WARP_ELEVATOR = 17, STEPPING_LIFT = 18, SHOT_DOWN_CEILING = 19,
  EXTENDING_BRIDGE = 20, DELAYED_HEIGHT = 21, PISTON_FOLLOWER = 22, TRANSPORT_END = 23, CONVEYOR = 24,
  ESCALATOR = 26, DEMO_CAMERA = 27, LIGHTNING = 28, SHUTTLE = 30, TWO_HEIGHT_FLOOR = 31, TWO_HEIGHT_CEILING = 32,
  DEBRIS_RAIN = 33, PLAIN_CONVEYOR = 34, BURSTING_CEILING = 35, SHOOTER = 36, BIG_EXPLOSIONS = 130,
  SMALL_EXPLOSIONS = 131,
};

struct RoomLook {
  Surface ceiling{ROOM_CEILING, st::CEILING_PLASTER};
  Surface floor{0, st::FLOOR_TILES};
  int16_t wall = st::WALL_PANEL;
};

struct Wing {
  int hall = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the hall's box
  std::vector<int> rooms;
  std::vector<MapPoint> centres;
};

// The picture on the side of a portal edge that faces sector s.
void face(MapBuilder& map, int s, MapPoint a, MapPoint b, int16_t picture) {
  try {
    map.wall(s, a, b).picnum = picture;
  } catch (const std::logic_error&) {
    map.wall(s, b, a).picnum = picture;
  }
}

// The door into the wing and the hall behind it with its rooms, row 0
// nearest the door, `columns` to a row.
Wing add_wing(MapBuilder& map, WingDoor door, int columns, const std::vector<RoomLook>& looks, int16_t hall_wall) {
  const int rows = (static_cast<int>(looks.size()) + columns - 1) / columns;
  Wing w;
  w.x0 = door.x - MARGIN;
  w.x1 = w.x0 + columns * ROOM_PITCH + MARGIN;
  w.y1 = door.y - DOOR_DEPTH;
  w.y0 = w.y1 - rows * ROOM_PITCH - MARGIN;
  const MapPoint a{door.x, w.y1}, b{door.x + DOOR_WIDTH, w.y1};
  int door_sector = map.add_sector({box(door.x, w.y1, door.x + DOOR_WIDTH, door.y)}, {0, st::DOOR_METAL},
                                   {0, st::FLOOR_TILES}, st::DOOR_METAL);
  map.sector(door_sector).lotag = CEILING_DOOR;
  std::vector<MapLoop> hall_loops{box(w.x0, w.y0, w.x1, w.y1, {a, b})};
  std::vector<MapLoop> room_loops;
  for (size_t i = 0; i < looks.size(); ++i) {
    int32_t x = w.x0 + MARGIN + ROOM_PITCH * static_cast<int32_t>(i % columns);
    int32_t y = w.y1 - MARGIN - ROOM_SIDE - ROOM_PITCH * static_cast<int32_t>(i / columns);
    room_loops.push_back(box(x, y, x + ROOM_SIDE, y + ROOM_SIDE));
    hall_loops.push_back(reversed(room_loops.back()));
    w.centres.push_back({x + ROOM_SIDE / 2, y + ROOM_SIDE / 2});
  }
  w.hall = map.add_sector(hall_loops, {HALL_CEILING, st::CEILING_PLASTER}, {0, st::FLOOR_TILES}, hall_wall);
  for (size_t i = 0; i < looks.size(); ++i)
    w.rooms.push_back(map.add_sector({room_loops[i]}, looks[i].ceiling, looks[i].floor, looks[i].wall));
  face(map, door.room, {door.x, door.y}, {door.x + DOOR_WIDTH, door.y}, st::DOOR_METAL);
  face(map, w.hall, a, b, st::DOOR_METAL);
  MapSprite spot = placed_sprite(door_sector, door.x + DOOR_WIDTH / 2, door.y - DOOR_DEPTH / 2, 0, SOUND_SPOT,
                                 HIDDEN_SPRITE, 0);
  spot.lotag = SND_DOOR;
  map.add_sprite(spot);
  return w;
}

// A hall of the wing's width joined along the whole south edge of the box
// above it, with island rooms of its own; returns the hall's sector.
int add_hall_below(MapBuilder& map, int32_t x0, int32_t x1, int32_t top, int32_t depth,
                   const std::vector<MapLoop>& islands, Surface ceiling) {
  std::vector<MapLoop> loops{box(x0, top - depth, x1, top)};
  for (const MapLoop& i : islands) loops.push_back(reversed(i));
  return map.add_sector(loops, ceiling, {0, st::FLOOR_TILES}, st::WALL_BRICK);
}

// The sector's extra (the speed or amplitude its effector reads): the level
// set-up takes it from this marker, whatever the map's sector record says.
void set_extra(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t value) {
  MapSprite marker = placed_sprite(sector, x, y, 0, SECTOR_EXTRA, HIDDEN_SPRITE, 0);
  marker.lotag = value;
  map.add_sprite(marker);
}

// Extras for the wing's rooms in order, a marker in each room's corner; 0
// leaves the set-up's own.
void set_extras(MapBuilder& map, const Wing& w, const std::vector<int16_t>& extras) {
  for (size_t i = 0; i < extras.size(); ++i) {
    if (extras[i] != 0) set_extra(map, w.rooms[i], w.centres[i].x - 768, w.centres[i].y + 768, extras[i]);
  }
}

void effector_at(MapBuilder& map, const Wing& w, int room, int32_t dx, int32_t z, Effector e) {
  e.sector = w.rooms.at(room);
  e.x = w.centres[room].x + dx;
  e.y = w.centres[room].y;
  e.z = z;
  add_effector(map, e);
}

}  // namespace

// Long: the wing's rooms in order, each with what its effector needs.
void add_harbour_wing(MapBuilder& map, WingDoor door) {
  RoomLook plain;
  RoomLook turning = plain;
  turning.floor.flags = CARRIED_FLOOR;
  RoomLook quake = plain;
  quake.floor = {0, st::FLOOR_TILES, SLOPED, slope_for(-512, ROOM_SIDE)};
  RoomLook door_look = plain;
  door_look.wall = st::DOOR_METAL;
  RoomLook grass = plain;
  grass.floor.tile = st::FLOOR_GRASS;
  Wing w = add_wing(map, door, 4, {turning, quake, door_look, door_look, plain, plain, grass, grass, plain},
                    st::WALL_STONE);
  set_extras(map, w, {64, 0, 64, 128, 0, 1024, 1024, 512, 0});
  const auto centre = [&](int r) { return w.centres[r]; };

  // A floor turning about its pivot, a crate riding on it.
  effector_at(map, w, 0, 0, 0, {.kind = PIVOT, .hitag = 61});
  effector_at(map, w, 0, 512, 0, {.kind = TURNING, .hitag = 61});
  add_prop(map, w.rooms[0], centre(0).x - 512, centre(0).y, 0, CRATE);
  effector_at(map, w, 1, 0, -512, {.kind = EARTHQUAKE, .hitag = 62});
  // Doors that Open swings about their hinge or slides aside.
  map.sector(w.rooms[2]).lotag = SWINGING_DOORS;
  effector_at(map, w, 2, -964, 0, {.kind = SWINGING_DOOR, .hitag = 63, .ang = 1536});
  map.sector(w.rooms[3]).lotag = SLIDING_DOORS;
  effector_at(map, w, 3, 0, 0, {.kind = SLIDING_DOOR, .hitag = 64, .ang = 512});
  // The ceiling spins while its prop stands under it.
  effector_at(map, w, 4, 0, 0, {.kind = SPINNING_CEILING});
  add_prop(map, w.rooms[4], centre(4).x - 408, centre(4).y, 0, SPINNER_PROP);
  map.sector(w.rooms[5]).lotag = BRIDGE;
  effector_at(map, w, 5, -980, 0, {.kind = EXTENDING_BRIDGE, .ang = 1024});
  // Two belts, one of each kind, carrying a crate north.
  effector_at(map, w, 6, 0, 0, {.kind = CONVEYOR, .ang = 512});
  add_prop(map, w.rooms[6], centre(6).x, centre(6).y - 648, 0, CRATE);
  effector_at(map, w, 7, 0, 0, {.kind = PLAIN_CONVEYOR, .ang = 512});
  add_prop(map, w.rooms[7], centre(7).x, centre(7).y - 648, 0, CRATE);
  effector_at(map, w, 8, 0, 0, {.kind = ESCALATOR, .shade = 6});
}

// Long: the wing's rooms in order, each with what its effector needs.
void add_pump_wing(MapBuilder& map, WingDoor door) {
  RoomLook plain;
  RoomLook tiles = plain;
  tiles.wall = st::WALL_BRICK;
  RoomLook door_look = plain;
  door_look.wall = st::DOOR_METAL;
  Wing w = add_wing(map, door, 5,
                    {plain, plain, plain, tiles, tiles, plain, plain, tiles, door_look, plain, plain, plain, plain},
                    st::WALL_PANEL);
  set_extras(map, w, {8, 64, 64, 256, 512, 10, 2, 128});
  const auto centre = [&](int r) { return w.centres[r]; };

  effector_at(map, w, 0, 0, -6000, {.kind = BLOWN_OPEN});
  // A pair of warp elevators of one link.
  map.sector(w.rooms[1]).hitag = 2;
  map.sector(w.rooms[2]).hitag = 1;
  effector_at(map, w, 1, 0, 0, {.kind = WARP_ELEVATOR, .hitag = 71});
  effector_at(map, w, 2, 0, 0, {.kind = WARP_ELEVATOR, .hitag = 71});
  effector_at(map, w, 3, 0, -4096, {.kind = STEPPING_LIFT, .hitag = 2});
  // A ceiling that comes down once the barrel under it is blown up: the
  // barrel's blast is the explosion it waits for. The barrel's tag is a
  // chain of its own, as every sample barrel has one.
  effector_at(map, w, 4, 0, 0, {.kind = SHOT_DOWN_CEILING, .hitag = 72});
  add_tagged_prop(map, w.rooms[4], centre(4).x + 300, centre(4).y, BARREL, 0, 78);
  map.sector(w.rooms[5]).lotag = DELAYED_MOVES;
  effector_at(map, w, 5, 0, -3000, {.kind = DELAYED_HEIGHT, .hitag = 73});
  effector_at(map, w, 6, 0, 0, {.kind = PISTON_FOLLOWER});
  // A floor and a ceiling of two heights, set off by their activator.
  effector_at(map, w, 7, 0, -4096, {.kind = TWO_HEIGHT_FLOOR, .hitag = 74});
  effector_at(map, w, 7, 256, -12288, {.kind = TWO_HEIGHT_CEILING, .hitag = 74, .ang = 1536});
  add_prop(map, w.rooms[7], centre(7).x - 256, centre(7).y, 0, ACTIVATOR);
  // A ceiling door, open, whose lights follow it; the darkening light's
  // height is where the door shuts.
  map.sector(w.rooms[8]).lotag = CEILING_DOOR;
  effector_at(map, w, 8, 0, 0, {.kind = DOOR_BRIGHTENS, .hitag = 75});
  effector_at(map, w, 8, 256, 0, {.kind = DOOR_DARKENS, .hitag = 75});
  map.sector(w.rooms[9]).floor_shade = 20;
  effector_at(map, w, 9, 0, 0, {.kind = FADING_LIGHT, .shade = 4, .remap = 3});
  // Stacked rooms: the upper link a little above its floor, the lower one
  // at its ceiling.
  effector_at(map, w, 10, 0, -4096, {.kind = TRANSPORT, .hitag = 76});
  effector_at(map, w, 11, 0, -16000, {.kind = TRANSPORT, .hitag = 76});
  // A one-way pad: its far end is a transport end in the hall.
  effector_at(map, w, 12, 0, 0, {.kind = TRANSPORT, .hitag = 77});
  add_effector(map, {w.hall, w.x1 - 1536, w.y0 + 512, 0, TRANSPORT_END, 77});
}

// Long: the wing's rooms and the track halls below it, in order.
void add_beacon_wing(MapBuilder& map, WingDoor door) {
  RoomLook plain;
  RoomLook dark = plain;
  dark.wall = st::WALL_BRICK;
  Wing w = add_wing(map, door, 5, {dark, plain, plain, plain, plain, plain, plain, plain}, st::WALL_BRICK);
  map.sector(w.rooms[0]).floor_shade = 24;
  set_extras(map, w, {0, 0, 0, 0, 1625, 0, 0, 512});
  const auto centre = [&](int r) { return w.centres[r]; };

  effector_at(map, w, 0, 0, 0, {.kind = FLICKER_WHILE_ON, .shade = -8});
  effector_at(map, w, 1, 0, -8192, {.kind = DEMO_CAMERA, .hitag = 12000});
  effector_at(map, w, 2, 0, 0, {.kind = LIGHTNING, .hitag = 81});
  for (int i = 0; i < 3; ++i) {
    MapSprite bolt = placed_sprite(w.rooms[2], centre(2).x - 600 + 600 * i, centre(2).y - 548, 0, STRIKE,
                                   HIDDEN_SPRITE, 0);
    bolt.hitag = 81;
    map.add_sprite(bolt);
  }
  effector_at(map, w, 3, 0, 0, {.kind = DEBRIS_RAIN});
  effector_at(map, w, 4, 0, -4096, {.kind = SHOOTER});
  effector_at(map, w, 5, 0, -4096, {.kind = BIG_EXPLOSIONS});
  effector_at(map, w, 5, 256, -4096, {.kind = SMALL_EXPLOSIONS});
  // A glass wall: a shot breaks it frame by frame.
  const MapPoint g = centre(6);
  map.set_portal(w.rooms[6], {g.x - 1024, g.y - 1024}, {g.x + 1024, g.y - 1024}, MASKED_GLASS, GLASS_MASK);
  // A ceiling that bursts up in sparks and sinks back.
  effector_at(map, w, 7, 0, -8192, {.kind = BURSTING_CEILING});
  // The floor-mirror markers (42 has no work here).
  for (int16_t kind : {40, 41, 42, 43, 44, 45})
    add_effector(map, {w.hall, w.x0 + 512 + 200 * (kind - 40), w.y0 + 512, 0, kind});

  // The train hall: an engine with its car on a loop with a station.
  const int32_t x0 = w.x0, x1 = w.x1;
  int32_t top = w.y0;
  const int32_t train_y = top - 10240;
  MapLoop car_room = box(x0 + 2048, train_y + 3072, x0 + 4096, train_y + 5120);
  MapLoop engine_room = box(x0 + 6144, train_y + 3072, x0 + 8192, train_y + 5120);
  int trains = add_hall_below(map, x0, x1, top, 10240, {engine_room, car_room}, {HALL_CEILING, st::CEILING_PLASTER});
  int engine = map.add_sector({engine_room}, {-12288, st::CEILING_PLASTER}, {-256, st::FLOOR_TILES}, st::WALL_PANEL);
  int car = map.add_sector({car_room}, {-12288, st::CEILING_PLASTER}, {-256, st::FLOOR_TILES}, st::WALL_PANEL);
  add_effector(map, {engine, x0 + 7168, train_y + 4096, -256, ENGINE});
  add_effector(map, {car, x0 + 3072, train_y + 4096, -256, CAR});
  add_locator(map, trains, x0 + 11000, train_y + 4096, 0);
  add_locator(map, trains, x0 + 13000, train_y + 2500, 1, 1);  // a station
  add_locator(map, trains, x0 + 14500, train_y + 5000, 2);
  add_locator(map, trains, x0 + 13000, train_y + 8000, 3);
  add_prop(map, engine, x0 + 6600, train_y + 3600, -256, CRATE);

  // The shuttle hall: two stops on the track outside the shuttle's floor.
  top = train_y;
  const int32_t shuttle_y = top - 4096;
  MapLoop shuttle_room = box(x0 + 2048, shuttle_y + 1024, x0 + 4096, shuttle_y + 3072);
  int shuttles = add_hall_below(map, x0, x1, top, 4096, {shuttle_room}, {HALL_CEILING, st::CEILING_PLASTER});
  int shuttle = map.add_sector({shuttle_room}, {-12288, st::CEILING_PLASTER}, {-256, st::FLOOR_TILES}, st::WALL_PANEL);
  set_extra(map, engine, x0 + 7680, train_y + 4608, 96);
  set_extra(map, car, x0 + 3584, train_y + 4608, 96);
  set_extra(map, shuttle, x0 + 3584, shuttle_y + 2560, 96);
  add_effector(map, {shuttle, x0 + 3072, shuttle_y + 2048, -256, SHUTTLE, 82});
  add_locator(map, shuttles, x0 + 1536, shuttle_y + 2048, 0);
  add_locator(map, shuttles, x0 + 14000, shuttle_y + 2048, 1);

  // The turret's yard: it flies between its locators and fires.
  top = shuttle_y;
  const int32_t yard_y = top - 12288;
  MapLoop gun = box(x0 + 3072, yard_y + 3072, x0 + 4096, yard_y + 4096);
  int yard = add_hall_below(map, x0, x1, top, 12288, {gun}, {-40960, st::CEILING_PLASTER});
  int turret = map.add_sector({gun}, {-20480, st::CEILING_PLASTER}, {-16384, st::FLOOR_TILES}, st::WALL_PANEL);
  add_effector(map, {turret, x0 + 3584, yard_y + 3584, -16384, TURRET});
  add_locator(map, yard, x0 + 5000, yard_y + 9000, 0);
  add_locator(map, yard, x0 + 12000, yard_y + 9000, 1);
  add_locator(map, yard, x0 + 12000, yard_y + 3000, 2);
}

}  // namespace sampledata
