#pragma once
// The hidden logic sprites that make a map's sectors move: effectors and the
// locators they steer by, placed as a level designer leaves them for the
// game to set up, and the props beside them.
#include <cstdint>

#include "map_writer.h"

namespace sampledata {

inline constexpr uint16_t HIDDEN_SPRITE = 0x8000;

struct Effector {
  int sector = 0;
  int32_t x = 0, y = 0, z = 0;
  int16_t kind, hitag = 0, ang = 0;
  int8_t shade = 0;
  uint8_t remap = 0;
  int16_t extra = 0;
};

void add_effector(MapBuilder& map, const Effector& e);
// A numbered stop of a train or turret; a station has hitag 1.
void add_locator(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t number, int16_t hitag = 0);
// A prop at a place, on the given status list.
void add_prop(MapBuilder& map, int sector, int32_t x, int32_t y, int32_t z, int16_t picture, int16_t status = 0);
// A prop standing on the floor (z 0) with its tags, as the movers read them.
void add_tagged_prop(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t picture, int16_t lotag,
                     int16_t hitag);

}  // namespace sampledata
