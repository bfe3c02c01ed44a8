#pragma once
// The fields of the world records in the order files store them, little-endian
// each: map files and saved games read and write sectors, walls and sprites
// through these lists. IO has `field(T&)` (reading) or `field(const T&)`
// (writing).
#include "world.h"

namespace tolmar {

template <class IO, class S>
void sector_fields(IO& io, S& s) {
  io.field(s.first_wall);
  io.field(s.wall_count);
  io.field(s.ceiling_height);
  io.field(s.floor_height);
  io.field(s.ceiling_flags);
  io.field(s.floor_flags);
  io.field(s.ceiling_tile);
  io.field(s.ceiling_slope);
  io.field(s.ceiling_shade);
  io.field(s.ceiling_remap);
  io.field(s.ceiling_pan_x);
  io.field(s.ceiling_pan_y);
  io.field(s.floor_tile);
  io.field(s.floor_slope);
  io.field(s.floor_shade);
  io.field(s.floor_remap);
  io.field(s.floor_pan_x);
  io.field(s.floor_pan_y);
  io.field(s.shade_falloff);
  io.field(s.reserved);
  io.field(s.lotag);
  io.field(s.hitag);
  io.field(s.extra);
}

template <class IO, class W>
void wall_fields(IO& io, W& w) {
  io.field(w.x);
  io.field(w.y);
  io.field(w.next_point);
  io.field(w.other_wall);
  io.field(w.other_sector);
  io.field(w.cstat);
  io.field(w.picnum);
  io.field(w.mask_tile);
  io.field(w.shade);
  io.field(w.remap);
  io.field(w.xrepeat);
  io.field(w.yrepeat);
  io.field(w.pan_x);
  io.field(w.pan_y);
  io.field(w.lotag);
  io.field(w.hitag);
  io.field(w.extra);
}

template <class IO, class S>
void sprite_fields(IO& io, S& s) {
  io.field(s.x);
  io.field(s.y);
  io.field(s.z);
  io.field(s.cstat);
  io.field(s.picnum);
  io.field(s.shade);
  io.field(s.remap);
  io.field(s.clipdist);
  io.field(s.reserved);
  io.field(s.xrepeat);
  io.field(s.yrepeat);
  io.field(s.offset_x);
  io.field(s.offset_y);
  io.field(s.sector_index);
  io.field(s.statnum);
  io.field(s.ang);
  io.field(s.owner_sprite);
  io.field(s.vel_x);
  io.field(s.vel_y);
  io.field(s.vel_z);
  io.field(s.lotag);
  io.field(s.hitag);
  io.field(s.extra);
}

}  // namespace tolmar
