// Maps one over each limit of a level's set-up: the game refuses each with
// its own message. Each is a plain room with one thing too many.
#include "limit_maps.h"

#include "map_tiles.h"
#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t FLOOR_Z = 0;
constexpr int32_t CEILING_Z = -24576;
constexpr int32_t EYE_HEIGHT = 9728;
constexpr uint16_t HIDDEN = 0x8000;
constexpr uint16_t WALL_BLOCKING = 0x1;
constexpr uint16_t WALL_ONE_WAY = 0x20;
constexpr int16_t SHADE_CYCLER = 7;
constexpr int16_t SWITCH_ON = 133;
constexpr int16_t PLAYER_START = 1405;
constexpr int16_t SCREEN_WALL = 263;
constexpr int32_t CYCLERS = 257;
constexpr int32_t SWITCH_TAGS = 65;
constexpr int32_t MIRRORS = 65;
constexpr int32_t ANIMATED_WALLS = 513;
constexpr int32_t MAP_PLAYER_STARTS = 16;  // with the one made at the start point, 17

Surface ceiling() { return {CEILING_Z, st::CEILING_PLASTER}; }
Surface floor_at() { return {FLOOR_Z, st::FLOOR_TILES}; }

int plain_room(MapBuilder& map, int32_t width, const std::vector<MapPoint>& splits = {},
               int16_t wall_tile = st::WALL_STONE) {
  int room = map.add_sector({box(0, 0, width, 4096, splits)}, ceiling(), floor_at(), wall_tile);
  map.set_start({512, 2048}, FLOOR_Z - EYE_HEIGHT, 0, static_cast<int16_t>(room));
  return room;
}

// A grid of sprites of the picture in the room, one a cell of 256.
void sprite_grid(MapBuilder& map, int room, int32_t count, int16_t picture, uint16_t cstat, bool own_tags) {
  for (int32_t i = 0; i < count; ++i) {
    MapSprite s = placed_sprite(room, 1024 + 256 * (i % 24), 256 + 256 * (i / 24 % 15), FLOOR_Z, picture, cstat, 0);
    if (own_tags) s.lotag = static_cast<int16_t>(i + 1);
    map.add_sprite(s);
  }
}

std::vector<uint8_t> cyclers_map() {
  MapBuilder map;
  int room = plain_room(map, 8192);
  sprite_grid(map, room, CYCLERS, SHADE_CYCLER, HIDDEN, false);
  return map.build();
}

std::vector<uint8_t> switches_map() {
  MapBuilder map;
  int room = plain_room(map, 8192);
  sprite_grid(map, room, SWITCH_TAGS, SWITCH_ON, 0, true);
  return map.build();
}

// A hall with a mirror on its north wall for each of the little rooms
// behind it.
std::vector<uint8_t> mirrors_map() {
  constexpr int32_t WIDTH = 512;
  MapBuilder map;
  std::vector<MapPoint> splits;
  for (int32_t i = 1; i < MIRRORS; ++i) splits.push_back({WIDTH * i, 4096});
  int hall = plain_room(map, WIDTH * MIRRORS, splits);
  for (int32_t i = 0; i < MIRRORS; ++i) {
    map.add_sector({box(WIDTH * i, 4096, WIDTH * (i + 1), 5120)}, ceiling(), floor_at(), st::MIRROR);
  }
  for (int32_t i = 0; i < MIRRORS; ++i) {
    MapWall& w = map.wall(hall, {WIDTH * (i + 1), 4096}, {WIDTH * i, 4096});
    w.cstat = WALL_ONE_WAY | WALL_BLOCKING;
    w.mask_tile = GAME_MIRROR_TILE;
  }
  return map.build();
}

// One room whose south wall is cut into enough screens to make 513 with
// its other three walls.
std::vector<uint8_t> animated_walls_map() {
  constexpr int32_t PIECE = 64;
  constexpr int32_t SOUTH_PIECES = ANIMATED_WALLS - 3;
  MapBuilder map;
  std::vector<MapPoint> splits;
  for (int32_t i = 1; i < SOUTH_PIECES; ++i) splits.push_back({PIECE * i, 0});
  plain_room(map, PIECE * SOUTH_PIECES, splits, SCREEN_WALL);
  return map.build();
}

std::vector<uint8_t> player_starts_map() {
  MapBuilder map;
  int room = plain_room(map, 8192);
  sprite_grid(map, room, MAP_PLAYER_STARTS, PLAYER_START, 0, false);
  return map.build();
}

}  // namespace

void add_limit_maps(GroupWriter& grp) {
  grp.add(LIMIT_CYCLERS_MAP, cyclers_map());
  grp.add(LIMIT_SWITCHES_MAP, switches_map());
  grp.add(LIMIT_MIRRORS_MAP, mirrors_map());
  grp.add(LIMIT_ANIMATED_WALLS_MAP, animated_walls_map());
  grp.add(LIMIT_PLAYER_STARTS_MAP, player_starts_map());
}

}  // namespace sampledata
