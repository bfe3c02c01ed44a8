#pragma once
// Builds map files from the format: sectors from loops of points, portals
// found where two sectors share an edge, sprites, the player start.
#include <cstdint>
#include <vector>

namespace sampledata {

struct MapPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MapPoint&) const = default;
};
// A closed loop of wall start points; an outline turns counter-clockwise
// (y growing upward), a hole clockwise.
using MapLoop = std::vector<MapPoint>;

// The map file's records, field by field in file order.
struct MapSector {
  int16_t first_wall = 0, wall_count = 0;
  int32_t ceiling_z = 0, floor_z = 0;
  uint16_t ceiling_flags = 0, floor_flags = 0;
  int16_t ceiling_tile = 0, ceiling_slope = 0;
  int8_t ceiling_shade = 0;
  uint8_t ceiling_remap = 0, ceiling_pan_x = 0, ceiling_pan_y = 0;
  int16_t floor_tile = 0, floor_slope = 0;
  int8_t floor_shade = 0;
  uint8_t floor_remap = 0, floor_pan_x = 0, floor_pan_y = 0;
  uint8_t shade_falloff = 0, reserved = 0;
  int16_t lotag = 0, hitag = 0, extra = 0;
};

struct MapWall {
  int32_t x = 0, y = 0;
  int16_t next_point = 0, other_wall = -1, other_sector = -1;
  uint16_t cstat = 0;
  int16_t picnum = 0, mask_tile = 0;
  int8_t shade = 0;
  uint8_t remap = 0, xrepeat = 8, yrepeat = 8, pan_x = 0, pan_y = 0;
  int16_t lotag = 0, hitag = 0, extra = 0;
};

struct MapSprite {
  int32_t x = 0, y = 0, z = 0;
  uint16_t cstat = 0;
  int16_t picnum = 0;
  int8_t shade = 0;
  uint8_t remap = 0, clipdist = 32, reserved = 0, xrepeat = 32, yrepeat = 32;
  int8_t offset_x = 0, offset_y = 0;
  int16_t sector = 0, statnum = 0, ang = 0, owner = -1;
  int16_t vel_x = 0, vel_y = 0, vel_z = 0;
  int16_t lotag = 0, hitag = 0, extra = 0;
};

// A sprite of a picture at a place, facing the angle.
MapSprite placed_sprite(int sector, int32_t x, int32_t y, int32_t z, int16_t tile, uint16_t cstat, int16_t angle);

// A ceiling or floor: its height (z grows downward), picture and flags.
struct Surface {
  int32_t z = 0;
  int16_t tile = 0;
  uint16_t flags = 0;
  int16_t slope = 0;
};

inline constexpr uint16_t SKY = 0x1;
inline constexpr uint16_t SLOPED = 0x2;

// The slope value that changes a surface's height by `rise` z units over
// `run` units away from its sector's first wall.
int16_t slope_for(int32_t rise, int32_t run);

// A box outline from (x0, y0) to (x1, y1), counter-clockwise from (x0, y0),
// with extra corners where `splits` lie on its edges.
MapLoop box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::vector<MapPoint>& splits = {});
// The loop turned so that its first wall starts at `first` (slopes hinge on
// the first wall).
MapLoop starting_at(MapLoop loop, MapPoint first);
// The same points in the opposite turn: an outline made a hole.
MapLoop reversed(MapLoop loop);

class MapBuilder {
 public:
  // Appends a sector; its walls take the wall picture and repeats that fit
  // their length. Returns the sector number.
  int add_sector(const std::vector<MapLoop>& loops, Surface ceiling, Surface floor, int16_t wall_tile);
  MapSector& sector(int s) { return sectors_.at(s); }
  // The wall of sector s from a to b.
  MapWall& wall(int s, MapPoint a, MapPoint b);
  // The same edge seen from both sides, for portal walls.
  void set_portal(int s, MapPoint a, MapPoint b, uint16_t cstat, int16_t mask_tile);
  void add_sprite(const MapSprite& sprite) { sprites_.push_back(sprite); }
  void set_start(MapPoint at, int32_t z, int16_t angle, int16_t sector);
  // Joins every pair of walls that run between the same points in opposite
  // directions, checks the result and returns the map file's bytes.
  std::vector<uint8_t> build();

 private:
  MapWall* find_wall(int s, MapPoint a, MapPoint b);
  void join_portals();
  int owner_of(int wall) const;

  std::vector<MapSector> sectors_;
  std::vector<MapWall> walls_;
  std::vector<MapSprite> sprites_;
  MapPoint start_;
  int32_t start_z_ = 0;
  int16_t start_angle_ = 0, start_sector_ = 0;
  bool joined_ = false;
};

}  // namespace sampledata
