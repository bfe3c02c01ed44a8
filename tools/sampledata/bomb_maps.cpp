// The bombs' test map. The hall holds the crane at its home point and, cut
// out of it, the bay the crane serves; the trip room and the bomb room are
// closed boxes of their own, so that what goes off in one reaches nothing
// of the others.
#include "bomb_maps.h"

#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t FLOOR_Z = 0;
constexpr int32_t HIGH_CEILING = -32768;
constexpr int32_t LOW_CEILING = -16384;
constexpr int32_t EYE_HEIGHT = 9728;
constexpr int16_t CRANE = 1222;
constexpr int16_t CRANE_POLE = 1221;  // marks the pick-up point; the crane's hook hangs from it after set-up
constexpr int16_t BOMB = 26;
constexpr int16_t MINE = 940;
constexpr int16_t CRANE_TAG = 1;

void put(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t picture, int16_t hitag = 0) {
  MapSprite s = placed_sprite(sector, x, y, FLOOR_Z, picture, 0, 0);
  s.hitag = hitag;
  map.add_sprite(s);
}

std::vector<uint8_t> bomb_map() {
  MapBuilder map;
  MapLoop bay = box(5120, 3072, 7168, 5120);
  int hall = map.add_sector({box(0, 0, 8192, 8192), reversed(bay)}, {HIGH_CEILING, st::CEILING_PLASTER},
                            {FLOOR_Z, st::FLOOR_TILES}, st::WALL_STONE);
  int pickup_bay = map.add_sector({bay}, {HIGH_CEILING, st::CEILING_PLASTER}, {FLOOR_Z, st::FLOOR_GRASS},
                                  st::WALL_STONE);
  map.add_sector({box(10240, 0, 14336, 2048)}, {LOW_CEILING, st::CEILING_PLASTER}, {FLOOR_Z, st::FLOOR_TILES},
                 st::WALL_PANEL);
  int bomb_room = map.add_sector({box(10240, 4096, 14336, 8192)}, {LOW_CEILING, st::CEILING_PLASTER},
                                 {FLOOR_Z, st::FLOOR_TILES}, st::WALL_BRICK);
  put(map, hall, 2048, 4096, CRANE, CRANE_TAG);
  put(map, pickup_bay, 6144, 4096, CRANE_POLE, CRANE_TAG);
  put(map, bomb_room, 12288, 6144, BOMB);
  put(map, bomb_room, 13824, 7680, MINE);
  map.set_start({1024, 1024}, FLOOR_Z - EYE_HEIGHT, 0, static_cast<int16_t>(hall));
  return map.build();
}

}  // namespace

void add_bomb_maps(GroupWriter& grp) { grp.add(BOMB_MAP, bomb_map()); }

}  // namespace sampledata
