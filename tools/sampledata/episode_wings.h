#pragma once
// The sample levels' wings: rooms behind a shut door off one of a level's
// rooms where the level's sector effectors work where a player can watch
// them, one room for each kind the level shows. Each is added after the
// level's own sectors and sprites, so those keep their numbers; EPISODE.md
// lists what each wing holds.
#include <cstdint>

#include "map_writer.h"

namespace sampledata {

// The opening of a wing: a door 1024 wide from (x, y) eastward in the south
// edge of a room whose floor is at z 0. The room's outline has split points
// at (x, y) and (x + 1024, y).
struct WingDoor {
  int32_t x = 0, y = 0;
  int room = 0;
};

// Harbour Gate: turning, sliding and carrying floors.
void add_harbour_wing(MapBuilder& map, WingDoor door);
// Pump Works: moving floors and ceilings, stacked rooms, a one-way pad.
void add_pump_wing(MapBuilder& map, WingDoor door);
// Beacon Shaft: lights, skies, rain of debris and fire, trains, a turret.
void add_beacon_wing(MapBuilder& map, WingDoor door);

}  // namespace sampledata
