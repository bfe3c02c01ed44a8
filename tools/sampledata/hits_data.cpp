// The hits stage of the simulation driver: blasts, pending hits and the
// creatures' own reactions to them, until each dies its own way.
#include "hits_data.h"

#include <string>
#include <vector>

#include "map_writer.h"
#include "sample_tiles.h"
#include "script_data.h"

namespace sampledata {

namespace {

const char* const HITS_SCRIPT_TEXT = R"CON(// HITS.CON - the simulation driver's hits stage: the sample game's
// creatures around a charge that goes off every twenty ticks, saying
// "debug" as it does.

include GAME.CON

define HITS_CHARGE 4965

actor HITS_CHARGE 5 A_STILL
  ifcount 20
  {
    debug 100
    hitradius 4096 10 14 18 22
    resetcount
  }
enda
)CON";

// Must equal HITS_CHARGE in the script: the number ties the sprite in the map to the actor's code.
constexpr int16_t CHARGE = 4965;
constexpr int16_t GRAVEL_MITE = 1680;
constexpr int16_t LAMP_HOUND = 1920;
constexpr int16_t SPOREHEAD = 2000;
constexpr int16_t WICK_STALKER = 2120;

// The creatures stand 1024 from the charge across the floor, well inside its radius of 4096, and
// are turned towards it, with 2048 angle units to a turn: the mite at +x looks along 1024, back to
// -x.
std::vector<uint8_t> hits_map() {
  namespace st = tiles;
  MapBuilder map;
  int hall = map.add_sector({box(0, 0, 8192, 8192)}, {-16384, st::CEILING_PLASTER}, {0, st::FLOOR_TILES},
                            st::WALL_STONE);
  map.add_sprite(placed_sprite(hall, 4096, 4096, 0, CHARGE, 0, 0));
  // 0x101 joins the blocking bit 0x1 and the hittable bit 0x100; the charge has neither.
  map.add_sprite(placed_sprite(hall, 5120, 4096, 0, GRAVEL_MITE, 0x101, 1024));
  map.add_sprite(placed_sprite(hall, 4096, 5120, 0, LAMP_HOUND, 0x101, 1536));
  // Up is negative z, so this one starts 4096 above the floor.
  map.add_sprite(placed_sprite(hall, 3072, 4096, -4096, SPOREHEAD, 0x101, 0));
  map.add_sprite(placed_sprite(hall, 4096, 3072, 0, WICK_STALKER, 0x101, 512));
  map.set_start({1024, 1024}, -9728, 0, static_cast<int16_t>(hall));
  return map.build();
}

}  // namespace

void add_hits_stage(GroupWriter& grp) {
  grp.add(HITS_MAP, hits_map());
  grp.add_text(HITS_SCRIPT, with_crlf(HITS_SCRIPT_TEXT));
}

}  // namespace sampledata
