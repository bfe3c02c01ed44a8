// The stages of the patrol flyer and the face-latching crawler.
#include "family_maps.h"

#include <vector>

#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int16_t LOCATOR = 6;
constexpr int16_t PATROL_FLYER = 1960;
constexpr int16_t CRAWLER = 2370;
constexpr int16_t PLAYER_START = 1405;
constexpr uint16_t HIDDEN = 0x8000;

MapSprite locator(int sector, int32_t x, int32_t y, int32_t z, int16_t number) {
  MapSprite s = placed_sprite(sector, x, y, z, LOCATOR, HIDDEN, 0);
  s.lotag = number;
  return s;
}

// The route runs round the hall's far half, well out of the flyer's reach
// of the start, so that it patrols without attacking.
std::vector<uint8_t> flyer_map() {
  MapBuilder map;
  int hall = map.add_sector({box(0, 0, 16384, 16384)}, {-65536, st::CEILING_PLASTER}, {0, st::FLOOR_TILES},
                            st::WALL_STONE);
  map.add_sprite(locator(hall, 4096, 4096, -20480, 0));
  map.add_sprite(locator(hall, 12288, 4096, -20480, 1));
  map.add_sprite(locator(hall, 12288, 12288, -20480, 2));
  map.add_sprite(placed_sprite(hall, 8192, 2048, -20480, PATROL_FLYER, 0, 0));
  map.add_sprite(placed_sprite(hall, 15360, 15360, 0, PLAYER_START, 0, 1536));
  map.set_start({1024, 15360}, -9728, 1536, static_cast<int16_t>(hall));
  return map.build();
}

// Both crawlers face the start from the east, one a little nearer.
std::vector<uint8_t> crawler_map() {
  MapBuilder map;
  int room = map.add_sector({box(0, 0, 8192, 8192)}, {-16384, st::CEILING_PLASTER}, {0, st::FLOOR_TILES},
                            st::WALL_BRICK);
  map.add_sprite(placed_sprite(room, 3584, 4096, 0, CRAWLER, 0, 1024));
  map.add_sprite(placed_sprite(room, 4096, 4608, 0, CRAWLER, 0, 1024));
  map.add_sprite(placed_sprite(room, 7168, 7168, 0, PLAYER_START, 0, 0));
  map.set_start({2048, 4096}, -9728, 0, static_cast<int16_t>(room));
  return map.build();
}

}  // namespace

void add_family_maps(GroupWriter& grp) {
  grp.add(FLYER_MAP, flyer_map());
  grp.add(CRAWLER_MAP, crawler_map());
}

}  // namespace sampledata
