// The blast stage of the simulation driver: spawning by picture, blasts,
// pending hits and the pieces they throw, all in one short run.
#include "blast_data.h"

#include <string>
#include <utility>
#include <vector>

#include "map_writer.h"
#include "sample_tiles.h"
#include "script_data.h"

namespace sampledata {

namespace {

// The script text below defines the same three numbers for its actors, so a change here needs the
// same change there, or the placed sprites no longer match their actors.
constexpr int16_t FIRST_CHARGE = 4965;
constexpr int16_t SECOND_CHARGE = 4966;
constexpr int16_t CRATE = 4967;
constexpr uint16_t SOLID = 0x101;

const char* const BLAST_HEAD = R"CON(// BLAST.CON - the simulation driver's blast stage: two charges go off one
// after the other; the crates take the hits, say how they fared and break
// into pieces when their strength is gone.

)CON";

// The counts of 20 and 50 keep the blasts apart, so a crate within reach of both can be hit by
// each in turn. The debug numbers tell the events apart: 100 and 200 for the charges, 1 for a
// crate that survives a hit, 2 for one that breaks.
const char* const BLAST_BODY = R"CON(
define FIRST_CHARGE 4965
define SECOND_CHARGE 4966
define CRATE 4967
define CRATE_STRENGTH 30
define SHARD_PILE 2245

action A_STILL 0 1 1 1 1

state go_off
  hitradius 3072 10 20 30 40
  spawn 1890
  lotsofglass 3
  money 2
  killit
ends

actor FIRST_CHARGE 5 A_STILL
  ifcount 20
  {
    debug 100
    state go_off
  }
enda

actor SECOND_CHARGE 5 A_STILL
  ifcount 50
  {
    debug 200
    state go_off
  }
enda

actor CRATE CRATE_STRENGTH A_STILL
  ifhitweapon
  {
    ifdead
    {
      debug 2
      guts SHARD_PILE 4
      paper 2
      spawn 1226
      killit
    }
    else
      debug 1
  }
enda
)CON";

MapSprite placed(int sector, int32_t x, int32_t y, int16_t picture, uint16_t cstat = 0) {
  return placed_sprite(sector, x, y, 0, picture, cstat, 0);
}

std::vector<uint8_t> blast_map() {
  namespace st = tiles;
  MapBuilder map;
  // The two extra points split the hall's right wall so that its middle piece, y 1024 to 3072, has
  // the same ends as the side room's left wall.
  int hall = map.add_sector({box(0, 0, 8192, 4096, {{8192, 1024}, {8192, 3072}})}, {-16384, st::CEILING_PLASTER},
                            {0, st::FLOOR_TILES}, st::WALL_STONE);
  int side = map.add_sector({box(8192, 1024, 12288, 3072)}, {-16384, st::CEILING_PLASTER}, {0, st::FLOOR_TILES},
                            st::WALL_BRICK);
  map.add_sprite(placed(hall, 3072, 2048, FIRST_CHARGE));
  map.add_sprite(placed(hall, 7168, 2048, SECOND_CHARGE));
  // Distances vary within the blast radius of 3072: the crate at (3584, 2048) is 512 from the
  // first charge, the one at (5120, 1536) about 2111 from both. The first pair names its type
  // because bare braces alone give the loop nothing to deduce.
  for (auto [x, y] : {std::pair{3584, 2048}, {4096, 2816}, {5120, 1536}, {2304, 1024}, {6144, 2048}}) {
    map.add_sprite(placed(hall, x, y, CRATE, SOLID));
  }
  map.add_sprite(placed(side, 9216, 2048, CRATE, SOLID));
  map.add_sprite(placed(hall, 1536, 1536, 21));    // a pickup, asleep on the floor
  map.add_sprite(placed(hall, 2816, 2816, 908));   // a glass prop
  map.add_sprite(placed(hall, 4608, 1024, 2000));  // an enemy the script does not know
  map.add_sprite(placed(hall, 2048, 3072, 550));   // a footprint
  map.add_sprite(placed(hall, 5632, 3072, 1226));  // a pool
  map.add_sprite(placed(side, 10240, 2048, 1405)); // a start for other games
  map.set_start({1024, 2048}, -9728, 0, static_cast<int16_t>(hall));
  return map.build();
}

}  // namespace

void add_blast_stage(GroupWriter& grp) {
  grp.add(BLAST_MAP, blast_map());
  grp.add_text(BLAST_SCRIPT, with_crlf((std::string(BLAST_HEAD) + SIMULATION_PRELUDE + BLAST_BODY).c_str()));
}

}  // namespace sampledata
