#pragma once
// A long walk through the sample maps: bodies of several sizes move with
// clipping, are pushed out of walls, probe their floors, look at each other,
// shoot and search for tags, all driven by one fixed random sequence. Every
// result goes into one hash, which must be the same however the engine was
// compiled: the game runs these routines in lockstep on every machine.
#include <cstdint>

namespace collisionwalk {

// What the walk met, so that a test can see that it exercised every kind of result.
struct WalkTally {
  int32_t steps = 0;
  int32_t wall_stops = 0, sprite_stops = 0;
  int32_t pushes = 0, pushes_stuck = 0;
  int32_t sprite_floors = 0, sector_floors = 0;
  int32_t seen = 0, unseen = 0;
  int32_t ray_walls = 0, ray_sprites = 0, ray_surfaces = 0, ray_misses = 0;
  int32_t tags_found = 0;
};

struct WalkResult {
  uint64_t hash = 0;
  WalkTally tally;
  int32_t maps_walked = 0;
};

// The maps walked, from the group archives already open.
inline constexpr const char* WALK_MAPS[] = {"TROOM.MAP", "TPORTAL.MAP", "TSLOPE.MAP", "TSKY.MAP",
                                            "TMASKED.MAP", "TSPRITES.MAP", "TPILLAR.MAP", "TTAGS.MAP",
                                            "LEVEL1.MAP"};

// Needs the engine tables and the tile headers loaded. A map that does not
// load is left out (and not counted in maps_walked).
WalkResult walk_sample_maps(int32_t steps_per_map);

// Where the bodies of a walk start: a map's start, with a sector of the map.
struct WalkStart {
  int32_t x, y, z;
  int16_t sector;
};

// Walks the map in place for that many steps; adds to the tally and counts
// the map; the walk's hash.
uint64_t walk_from(const WalkStart& start, int32_t steps, uint32_t seed, WalkResult& out);

}  // namespace collisionwalk
