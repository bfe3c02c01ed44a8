// The sample episode's three levels. Every room is a box (some with boxes
// cut out of it); rooms that touch share their edge points exactly, so the
// map builder joins them into portals. The tags, markers and effectors are
// the level format's own: EPISODE.md says what each one does.
#include "episode_maps.h"

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "episode_wings.h"
#include "map_tiles.h"
#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t EYE_HEIGHT = 9728;
constexpr int32_t ROOM_HEIGHT = 24576;

constexpr uint16_t HIDDEN = 0x8000;
constexpr uint16_t WALL_ALIGNED = 0x10;
constexpr uint16_t WALL_BLOCKING = 0x1;
constexpr uint16_t WALL_ONE_WAY = 0x20;
constexpr uint16_t WALL_STOPS_SHOTS = 0x40;

// Markers and logic sprites.
constexpr int16_t EFFECTOR = 1;
constexpr int16_t ACTIVATOR = 2;
constexpr int16_t SOUND_SPOT = 5;
constexpr int16_t SHADE_CYCLER = 7;
constexpr int16_t SECTOR_EXTRA = 10;
constexpr int16_t PLAYER_START = 1405;

// Effector kinds.
constexpr int16_t TRANSPORT = 7;
constexpr int16_t LIGHT_FLICKER = 4;
constexpr int16_t DOOR_TIMER = 10;
constexpr int16_t PISTON_CEILING = 25;
constexpr int16_t WAVE_FLOOR = 29;

// Sector low tags.
constexpr int16_t ABOVE_WATER = 1;
constexpr int16_t UNDER_WATER = 2;
constexpr int16_t FLOOR_LIFT = 17;
constexpr int16_t ELEVATOR = 18;
constexpr int16_t CEILING_DOOR = 20;
constexpr int16_t SPLITTING_DOOR = 22;
constexpr int16_t SECRET_PLACE = 32767;
constexpr int16_t LEVEL_EXIT = -1;  // 65535 as the game reads it

// Things to meet.
constexpr int16_t GRAVEL_MITE = 1680;
constexpr int16_t LAMP_HOUND = 1920;
constexpr int16_t BARREL = 1247;
constexpr int16_t SWITCH_OFF = 132;
constexpr int16_t ACCESS_PAD = 130;
constexpr int16_t EXIT_BUTTON = 142;
constexpr int16_t CAMERA = 621;
constexpr int16_t VIEWSCREEN = 499;
constexpr int16_t SCREEN_WALL = 263;
constexpr int16_t SKY_DUSK = 89;
constexpr int16_t SKY_NIGHT = 78;

// Pick-ups: every picture the game spawns as one.
constexpr int16_t PISTOL = 21, CHAINGUN = 22, LAUNCHER = 23, FREEZER = 24, SHRINKER = 25, PIPEBOMB = 26,
                  TRIPBOMB = 27, SHOTGUN = 28, DEVASTATOR = 29;
constexpr int16_t FREEZER_AMMO = 37, PISTOL_AMMO = 40, CHAINGUN_AMMO = 41, DEVASTATOR_AMMO = 42,
                  ROCKETS = 44, SPARE_AMMO = 45, SHRINKER_AMMO = 46, PIPEBOMB_AMMO = 47, SPARE_AMMO_2 = 48,
                  SHOTGUN_AMMO = 49;
constexpr int16_t SMALL_HEALTH = 51, HEALTH = 52, MEDKIT = 53, ARMOUR = 54, STEROIDS = 55, SCUBA = 56,
                  JETPACK = 57, NIGHT_VISION = 59, KEY_CARD = 60, BOOTS = 61, SUPER_HEALTH = 100,
                  DECOY_DOUBLE = 1348;
constexpr int16_t EVERY_PICKUP[] = {PISTOL, CHAINGUN, LAUNCHER, FREEZER, SHRINKER, PIPEBOMB, TRIPBOMB, SHOTGUN,
                                    DEVASTATOR, FREEZER_AMMO, PISTOL_AMMO, CHAINGUN_AMMO, DEVASTATOR_AMMO, ROCKETS,
                                    SPARE_AMMO, SHRINKER_AMMO, PIPEBOMB_AMMO, SPARE_AMMO_2, SHOTGUN_AMMO,
                                    SMALL_HEALTH, HEALTH, MEDKIT, ARMOUR, STEROIDS, SCUBA, JETPACK, NIGHT_VISION,
                                    KEY_CARD, BOOTS, SUPER_HEALTH, DECOY_DOUBLE};

// Sounds of the sample script that the maps name.
constexpr int16_t SND_DOOR = 166;
constexpr int16_t SND_LIFT = 167;
constexpr int16_t SND_PUMP_HUM = 168;

Surface ceiling_at(int32_t z, int16_t tile = st::CEILING_PLASTER) { return {z, tile}; }
Surface floor_at(int32_t z, int16_t tile = st::FLOOR_TILES) { return {z, tile}; }
Surface sky_at(int32_t z, int16_t tile) { return {z, tile, SKY}; }

struct Box {
  int32_t x0, y0, x1, y1;
  bool holds(int32_t x, int32_t y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

struct Room {
  int sector = 0;
  Box outline{};
  std::vector<Box> holes;
  int32_t floor = 0;
  bool holds(int32_t x, int32_t y) const {
    if (!outline.holds(x, y)) return false;
    for (const Box& h : holes) {
      if (h.holds(x, y) || (x >= h.x0 && x <= h.x1 && y >= h.y0 && y <= h.y1)) return false;
    }
    return true;
  }
};

// What a sprite of the map carries beyond its picture and place.
struct Tags {
  int16_t lotag = 0, hitag = 0, ang = 0;
  uint16_t cstat = 0;
  uint8_t remap = 0;
  int8_t shade = 0;
};

class Level {
 public:
  Room room(Box b, const std::vector<MapPoint>& splits, Surface ceiling, Surface floor, int16_t wall,
            const std::vector<Box>& holes = {}) {
    std::vector<MapLoop> loops{box(b.x0, b.y0, b.x1, b.y1, splits)};
    for (const Box& h : holes) loops.push_back(reversed(box(h.x0, h.y0, h.x1, h.y1)));
    Room r;
    r.sector = map_.add_sector(loops, ceiling, floor, wall);
    r.outline = b;
    r.holes = holes;
    r.floor = floor.z;
    return r;
  }
  MapSector& sector(const Room& r) { return map_.sector(r.sector); }
  MapWall& wall(const Room& r, MapPoint a, MapPoint b) { return map_.wall(r.sector, a, b); }
  // The door picture on both faces of the edge between the door and a room.
  void door_faces(const Room& room, const Room& door, MapPoint a, MapPoint b) {
    for (const Room* r : {&room, &door}) {
      bool forward = true;
      try {
        map_.wall(r->sector, a, b).picnum = st::DOOR_METAL;
      } catch (const std::logic_error&) {
        forward = false;
      }
      if (!forward) map_.wall(r->sector, b, a).picnum = st::DOOR_METAL;
    }
  }
  void put(const Room& r, int32_t x, int32_t y, int32_t z, int16_t picture, const Tags& t = {}) {
    if (!r.holds(x, y)) {
      throw std::logic_error("sprite " + std::to_string(picture) + " at " + std::to_string(x) + "," +
                             std::to_string(y) + " lies outside its room");
    }
    MapSprite s = placed_sprite(r.sector, x, y, z, picture, t.cstat, t.ang);
    s.lotag = t.lotag;
    s.hitag = t.hitag;
    s.remap = t.remap;
    s.shade = t.shade;
    map_.add_sprite(s);
  }
  // A thing standing on the room's floor.
  void stand(const Room& r, int32_t x, int32_t y, int16_t picture, const Tags& t = {}) {
    put(r, x, y, r.floor, picture, t);
  }
  void effector(const Room& r, int32_t x, int32_t y, int32_t z, int16_t kind, int16_t hitag = 0) {
    put(r, x, y, z, EFFECTOR, {.lotag = kind, .hitag = hitag, .cstat = HIDDEN});
  }
  // The room's extra (speeds and amplitudes of its operations and effectors).
  void extra(const Room& r, int32_t x, int32_t y, int16_t value) {
    put(r, x, y, r.floor, SECTOR_EXTRA, {.lotag = value, .cstat = HIDDEN});
  }
  void sound(const Room& r, int32_t x, int32_t y, int16_t sound, int16_t range = 0) {
    put(r, x, y, r.floor, SOUND_SPOT, {.lotag = sound, .hitag = range, .cstat = HIDDEN});
  }
  void activator(const Room& r, int32_t x, int32_t y, int16_t tag) {
    put(r, x, y, r.floor, ACTIVATOR, {.lotag = tag, .cstat = HIDDEN});
  }
  // A picture on a wall, facing along the angle, its foot at z.
  void on_wall(const Room& r, int32_t x, int32_t y, int32_t z, int16_t picture, int16_t ang, Tags t = {}) {
    t.ang = ang;
    t.cstat = static_cast<uint16_t>(t.cstat | WALL_ALIGNED);
    put(r, x, y, z, picture, t);
  }
  void start(const Room& r, int32_t x, int32_t y, int16_t ang) {
    if (!r.holds(x, y)) throw std::logic_error("start outside its room");
    map_.set_start({x, y}, r.floor - EYE_HEIGHT, ang, static_cast<int16_t>(r.sector));
  }
  // Rooms of a wing added after the level's own.
  MapBuilder& builder() { return map_; }
  std::vector<uint8_t> build() { return map_.build(); }

 private:
  MapBuilder map_;
};

// A door sector shut: its ceiling down on its floor.
Surface shut_at(int32_t z) { return {z, st::DOOR_METAL}; }

// Long: one level's rooms and things, in the order EPISODE.md lists them.
std::vector<uint8_t> harbour_gate() {
  Level l;
  Room hall = l.room({0, 0, 6144, 6144}, {{2560, 6144}, {3584, 6144}, {4096, 6144}, {5120, 6144}, {6144, 2560},
                                          {6144, 3584}},
                     ceiling_at(-ROOM_HEIGHT), floor_at(0), st::WALL_STONE);
  Room arch = l.room({6144, 2560, 6656, 3584}, {}, ceiling_at(-16384), floor_at(0), st::WALL_PANEL);
  Room armoury = l.room({6656, 0, 10752, 6144}, {{6656, 2560}, {6656, 3584}, {8192, 0}, {9216, 0}}, ceiling_at(-ROOM_HEIGHT), floor_at(0),
                        st::WALL_PANEL);
  Room door = l.room({2560, 6144, 3584, 7168}, {}, shut_at(0), floor_at(0), st::DOOR_METAL);
  Room alcove = l.room({4096, 6144, 5120, 6912}, {}, ceiling_at(-16384), floor_at(0, st::FLOOR_GRASS), st::WALL_PANEL);
  Room yard = l.room({0, 7168, 8192, 12288},
                     {{2560, 7168}, {3584, 7168}, {8192, 8192}, {8192, 9216}, {1024, 12288}, {2560, 12288},
                      {3584, 12288}},
                     sky_at(-49152, SKY_DUSK), floor_at(0, st::FLOOR_GRASS), st::WALL_BRICK);
  Room lift = l.room({8192, 8192, 9216, 9216}, {}, sky_at(-49152, SKY_DUSK), floor_at(0), st::WALL_BRICK);
  Room ledge = l.room({8192, 9216, 10240, 12288}, {{9216, 9216}, {10240, 10240}, {10240, 11264}},
                      sky_at(-49152, SKY_DUSK), floor_at(-8192, st::FLOOR_GRASS), st::WALL_BRICK);
  Room exit = l.room({10240, 10240, 11264, 11264}, {}, ceiling_at(-8192 - 16384), floor_at(-8192), st::WALL_PANEL);
  Room niche = l.room({0, 12288, 1024, 13312}, {}, ceiling_at(-16384), floor_at(0), st::WALL_STONE);
  Room shutter = l.room({2560, 12288, 3584, 13312}, {}, shut_at(0), floor_at(0), st::DOOR_METAL);
  Room shed = l.room({2048, 13312, 4608, 15360}, {{2560, 13312}, {3584, 13312}}, ceiling_at(-ROOM_HEIGHT),
                     floor_at(0), st::WALL_STONE);

  l.sector(door).lotag = CEILING_DOOR;
  l.sector(shutter).lotag = CEILING_DOOR;
  l.door_faces(hall, door, {2560, 6144}, {3584, 6144});
  l.door_faces(yard, door, {2560, 7168}, {3584, 7168});
  l.door_faces(yard, shutter, {2560, 12288}, {3584, 12288});
  l.door_faces(shed, shutter, {2560, 13312}, {3584, 13312});
  l.sector(lift).lotag = FLOOR_LIFT;
  l.sector(exit).lotag = LEVEL_EXIT;
  l.sector(niche).lotag = SECRET_PLACE;

  l.start(hall, 3072, 1536, 512);
  for (MapPoint p : {MapPoint{1024, 1024}, MapPoint{5120, 1024}, MapPoint{1024, 5120}}) {
    l.stand(hall, p.x, p.y, PLAYER_START, {.ang = 512});
  }
  for (int32_t x : {2048, 2560, 3072}) l.stand(hall, x, 512, BARREL, {.hitag = 5});
  // The hall is safe to start in: the mites wait behind the doors.
  l.put(hall, 1536, 3072, 0, st::SPRITE_LAMP);
  l.put(hall, 4608, 2048, 0, st::SPRITE_LAMP);
  // One of every pick-up, seven to a row from the south-west corner.
  for (size_t i = 0; i < std::size(EVERY_PICKUP); ++i) {
    int32_t x = 7168 + 512 * static_cast<int32_t>(i % 7);
    int32_t y = 768 + 1024 * static_cast<int32_t>(i / 7);
    l.stand(armoury, x, y, EVERY_PICKUP[i]);
  }
  l.sound(door, 3072, 6656, SND_DOOR);
  l.extra(alcove, 4352, 6400, 768);
  l.effector(alcove, 4608, 6528, -3072, WAVE_FLOOR);
  l.stand(yard, 5120, 10240, GRAVEL_MITE, {.ang = 1024});
  l.stand(yard, 6656, 8704, GRAVEL_MITE, {.ang = 1536});
  l.put(yard, 1536, 8704, 0, st::SPRITE_TREE, {.cstat = WALL_BLOCKING});
  l.put(yard, 6656, 11264, 0, st::SPRITE_TREE, {.cstat = WALL_BLOCKING});
  // The switch beside the shutter opens it through the activator of tag 40.
  l.on_wall(yard, 1792, 12272, -6144, SWITCH_OFF, 1536, {.lotag = 40});
  l.activator(shutter, 3072, 12800, 40);
  l.sound(shutter, 3328, 12800, SND_DOOR);
  l.extra(lift, 8448, 8448, 128);
  l.sound(lift, 8704, 8704, SND_LIFT);
  l.stand(niche, 512, 12800, SUPER_HEALTH);
  l.stand(shed, 3328, 14336, GRAVEL_MITE, {.ang = 1536});
  l.stand(shed, 2560, 14848, HEALTH);
  l.stand(shed, 4096, 14848, SHOTGUN_AMMO);
  l.stand(ledge, 9216, 11776, ARMOUR);
  add_harbour_wing(l.builder(), {.x = 8192, .y = 0, .room = armoury.sector});
  return l.build();
}

// Long: one level's rooms and things, in the order EPISODE.md lists them.
std::vector<uint8_t> pump_works() {
  Level l;
  Room hall = l.room({0, 0, 6144, 4096},
                     {{2048, 0}, {4096, 0}, {6144, 1536}, {6144, 2560}, {0, 1536}, {0, 2560}},
                     ceiling_at(-ROOM_HEIGHT), floor_at(0), st::WALL_STONE);
  Room mirror = l.room({2048, -1024, 4096, 0}, {}, ceiling_at(-ROOM_HEIGHT), floor_at(0), st::MIRROR);
  Room door = l.room({6144, 1536, 6656, 2560}, {}, shut_at(-12288), floor_at(-12288), st::DOOR_METAL);
  const Box pool_box{8192, 1024, 11264, 3072};
  const Box pad_a_box{11776, 256, 12544, 1024};
  Room pumps = l.room({6656, 0, 12800, 4096},
                      {{6656, 1536}, {6656, 2560}, {7168, 4096}, {8192, 4096}, {7168, 0}, {8192, 0}},
                      ceiling_at(-ROOM_HEIGHT), floor_at(0), st::WALL_PANEL, {pool_box, pad_a_box});
  Room pool = l.room(pool_box, {}, ceiling_at(-ROOM_HEIGHT), floor_at(2048, st::MIRROR), st::WALL_PANEL);
  Room pad_a = l.room(pad_a_box, {}, ceiling_at(-ROOM_HEIGHT), floor_at(0, st::FLOOR_GRASS), st::WALL_PANEL);
  Room under = l.room({8192, 9216, 11264, 11264}, {}, ceiling_at(4096, st::MIRROR), floor_at(16384), st::WALL_PANEL);
  Room elevator = l.room({7168, 4096, 8192, 5120}, {}, ceiling_at(-ROOM_HEIGHT), floor_at(0), st::DOOR_METAL);
  const Box pad_b_box{11264, 7168, 12032, 7936};
  Room gallery = l.room({6656, 5120, 12800, 8192}, {{7168, 5120}, {8192, 5120}, {12800, 6144}, {12800, 7168}},
                        ceiling_at(-36864), floor_at(-12288), st::WALL_BRICK, {pad_b_box});
  Room pad_b = l.room(pad_b_box, {}, ceiling_at(-36864), floor_at(-12288, st::FLOOR_GRASS), st::WALL_PANEL);
  Room exit_door = l.room({12800, 6144, 13312, 7168}, {}, shut_at(-12288), floor_at(-12288), st::DOOR_METAL);
  Room exit = l.room({13312, 5632, 15360, 7680}, {{13312, 6144}, {13312, 7168}}, ceiling_at(-36864),
                     floor_at(-12288), st::WALL_PANEL);

  l.sector(door).lotag = SPLITTING_DOOR;
  l.sector(pool).lotag = ABOVE_WATER;
  l.sector(under).lotag = UNDER_WATER;
  l.sector(elevator).lotag = ELEVATOR;
  l.sector(exit_door).lotag = CEILING_DOOR;
  l.door_faces(hall, door, {6144, 1536}, {6144, 2560});
  l.door_faces(pumps, door, {6656, 1536}, {6656, 2560});
  l.door_faces(gallery, exit_door, {12800, 6144}, {12800, 7168});
  l.door_faces(exit, exit_door, {13312, 6144}, {13312, 7168});

  MapWall& glass = l.wall(hall, {2048, 0}, {4096, 0});
  glass.cstat = WALL_ONE_WAY | WALL_BLOCKING | WALL_STOPS_SHOTS;
  glass.picnum = st::MIRROR;
  glass.mask_tile = GAME_MIRROR_TILE;
  l.wall(hall, {0, 2560}, {0, 1536}).picnum = SCREEN_WALL;

  l.start(hall, 1024, 2048, 0);
  for (MapPoint p : {MapPoint{1024, 512}, MapPoint{1024, 3584}, MapPoint{5120, 3584}}) {
    l.stand(hall, p.x, p.y, PLAYER_START);
  }
  l.on_wall(hall, 3072, 4080, -2048, VIEWSCREEN, 1536, {.lotag = 0, .hitag = 7});
  l.stand(hall, 4608, 1024, SHOTGUN);
  l.stand(hall, 5120, 1024, SHOTGUN_AMMO);
  l.sound(door, 6400, 2048, SND_DOOR);
  l.stand(pumps, 7680, 512, GRAVEL_MITE, {.ang = 1024});
  l.stand(pumps, 12288, 2816, GRAVEL_MITE, {.ang = 1024});
  l.put(pumps, 12544, 3840, -16384, CAMERA, {.lotag = 7, .ang = 1280});
  l.sound(pumps, 7168, 3584, SND_PUMP_HUM, 8192);
  // Diving into the pool carries the player to the room under it, whose
  // ceiling surfaces him again: the two transports of tag 20 lie 8192 apart.
  l.effector(pool, 9728, 2048, 2048, TRANSPORT, 20);
  l.effector(under, 9728, 10240, 16384, TRANSPORT, 20);
  l.stand(under, 10752, 9728, KEY_CARD);
  l.stand(under, 8704, 10752, SCUBA);
  // The floor teleporters of tag 21 join the pump room and the gallery.
  l.effector(pad_a, 12160, 640, 0, TRANSPORT, 21);
  l.effector(pad_b, 11648, 7552, -12288, TRANSPORT, 21);
  l.sound(elevator, 7680, 4608, SND_LIFT);
  l.stand(gallery, 9216, 6656, LAMP_HOUND, {.ang = 1536});
  l.stand(gallery, 10752, 6144, LAMP_HOUND, {.ang = 1024});
  l.stand(gallery, 7680, 7680, CHAINGUN);
  l.stand(gallery, 8192, 7680, HEALTH);
  // The access pad wants the blue card and fires tag 50: the exit door's
  // activator.
  l.on_wall(gallery, 12784, 5632, -18432, ACCESS_PAD, 1024, {.lotag = 50});
  l.activator(exit_door, 13056, 6656, 50);
  l.sound(exit_door, 13056, 6400, SND_DOOR);
  l.on_wall(exit, 15344, 6656, -20480, EXIT_BUTTON, 1024, {.lotag = 1});
  add_pump_wing(l.builder(), {.x = 7168, .y = 0, .room = pumps.sector});
  return l.build();
}

// The beacon hall's patrol flyer flies a triangle of locators numbered 0, 1
// and 2 high under the sky; a face-latching crawler waits in its far corner.
void put_flyer_and_crawler(Level& l, const Room& beacon) {
  constexpr int16_t LOCATOR = 6, PATROL_FLYER = 1960, CRAWLER = 2370;
  constexpr int32_t ROUTE_Z = -24576;
  l.put(beacon, 9216, 1024, ROUTE_Z, LOCATOR, {.lotag = 0, .cstat = HIDDEN});
  l.put(beacon, 11264, 1536, ROUTE_Z, LOCATOR, {.lotag = 1, .cstat = HIDDEN});
  l.put(beacon, 10240, 3328, ROUTE_Z, LOCATOR, {.lotag = 2, .cstat = HIDDEN});
  l.put(beacon, 10240, 2048, ROUTE_Z, PATROL_FLYER, {.ang = 1024});
  l.stand(beacon, 12032, 3840, CRAWLER, {.ang = 1024});
}

// Long: one level's rooms and things, in the order EPISODE.md lists them.
// The bay south of the third level's exit room, where a crane whose home
// is in the exit room fetches whatever stands, and a trip bomb high on the
// beacon hall's south wall whose beam crosses the hall above every head.
void crane_bay(Level& l, const Room& exit, const Room& beacon) {
  constexpr int16_t CRANE = 1222, CRANE_POLE = 1221, TRIP_BOMB = 2566, CRANE_TAG = 2;
  Room bay = l.room({12800, 0, 13824, 1024}, {}, ceiling_at(-ROOM_HEIGHT), floor_at(0), st::WALL_PANEL);
  l.stand(exit, 13056, 1792, CRANE, {.hitag = CRANE_TAG});
  l.stand(bay, 13312, 640, CRANE_POLE, {.hitag = CRANE_TAG});
  l.on_wall(beacon, 11904, 16, -30000, TRIP_BOMB, 512);
}

std::vector<uint8_t> beacon_shaft() {
  Level l;
  Room start = l.room({0, 0, 4096, 4096}, {{4096, 1536}, {4096, 2560}}, ceiling_at(-ROOM_HEIGHT), floor_at(0),
                      st::WALL_STONE);
  Room run_in = l.room({4096, 1536, 5632, 2560}, {}, ceiling_at(-16384), floor_at(0), st::WALL_BRICK);
  Room crusher = l.room({5632, 1536, 6656, 2560}, {}, ceiling_at(-16384), floor_at(0), st::WALL_PANEL);
  Room run_out = l.room({6656, 1536, 7680, 2560}, {}, ceiling_at(-16384), floor_at(0), st::WALL_BRICK);
  Room door = l.room({7680, 1536, 8192, 2560}, {}, shut_at(0), floor_at(0), st::DOOR_METAL);
  Room beacon = l.room({8192, 0, 12288, 4096},
                       {{8192, 1536}, {8192, 2560}, {9216, 4096}, {10240, 4096}, {12288, 1536}, {12288, 2560},
                        {10240, 0}, {11264, 0}},
                       sky_at(-65536, SKY_NIGHT), floor_at(0), st::WALL_PANEL);
  Room shaft = l.room({9216, 4096, 10240, 6144}, {}, sky_at(-65536, SKY_NIGHT), floor_at(458752), st::WALL_BRICK);
  Room exit = l.room({12288, 1024, 14336, 3072}, {{12800, 1024}, {13824, 1024}, {12288, 1536}, {12288, 2560}},
                     ceiling_at(-ROOM_HEIGHT), floor_at(0), st::WALL_STONE);

  l.sector(door).lotag = CEILING_DOOR;
  l.door_faces(run_out, door, {7680, 1536}, {7680, 2560});
  l.door_faces(beacon, door, {8192, 1536}, {8192, 2560});
  l.sector(start).floor_shade = 24;

  l.start(start, 1024, 2048, 0);
  for (MapPoint p : {MapPoint{1024, 512}, MapPoint{1024, 3584}, MapPoint{3072, 3584}}) {
    l.stand(start, p.x, p.y, PLAYER_START);
  }
  // The start room's light breathes between shade 0 and its floor's 24.
  l.put(start, 512, 512, 0, SHADE_CYCLER, {.ang = 1536, .cstat = HIDDEN});
  l.stand(start, 2560, 3072, LAUNCHER);
  l.stand(start, 3072, 3072, ROCKETS);
  l.stand(start, 2560, 1024, SMALL_HEALTH);
  l.effector(run_in, 4864, 2048, 0, LIGHT_FLICKER);
  // The piston ceiling comes down on the floor and goes back up, 512 a tick.
  l.extra(crusher, 5888, 1792, 32);
  l.effector(crusher, 6144, 2048, -8192, PISTON_CEILING);
  // Opened with Open, the door shuts itself 90 ticks later.
  l.effector(door, 7936, 2048, 0, DOOR_TIMER, 90);
  l.sound(door, 7936, 1792, SND_DOOR);
  l.stand(beacon, 11264, 1024, LAMP_HOUND, {.ang = 1024});
  // Nothing waits this side of the door: a mite in the run-out would walk
  // into the crusher and toward the start room as the level begins.
  l.stand(beacon, 8704, 3584, GRAVEL_MITE, {.ang = 0});
  l.stand(beacon, 10752, 3072, GRAVEL_MITE, {.ang = 1024});
  l.stand(beacon, 9216, 512, MEDKIT);
  for (int32_t y : {1280, 2816}) l.stand(exit, 13824, y, BARREL, {.hitag = 6});
  // The level-end switch: a wall switch of tag 65535, also the exit point.
  l.on_wall(exit, 14320, 2048, -6144, SWITCH_OFF, 1024, {.lotag = LEVEL_EXIT});
  crane_bay(l, exit, beacon);
  put_flyer_and_crawler(l, beacon);
  add_beacon_wing(l.builder(), {.x = 10240, .y = 0, .room = beacon.sector});
  return l.build();
}

}  // namespace

void add_episode_maps(GroupWriter& grp) {
  grp.add(EPISODE_MAPS[0], harbour_gate());
  grp.add(EPISODE_MAPS[1], pump_works());
  grp.add(EPISODE_MAPS[2], beacon_shaft());
}

}  // namespace sampledata
