/*
 * Assembles a level in memory from loops of points and serialises it as little-endian records.
 * add_sector() appends each loop's walls to one shared list, and sectors and walls refer to each
 * other by index. Edits such as set_portal() need the sectors they touch to exist already. build()
 * then links walls that run back to back, checks the sector numbers of the start and the sprites,
 * and writes start, sectors, walls and sprites in that order. A loop that turns the wrong way or
 * an edge that can't be found throws std::logic_error.
 */
#include "map_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sampledata {

namespace {

// Twice the signed area: positive for a counter-clockwise loop.
int64_t twice_area(const MapLoop& loop) {
  int64_t sum = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const MapPoint& a = loop[i];
    const MapPoint& b = loop[(i + 1) % loop.size()];
    // Shoelace sum in 64 bits, so products of large coordinates don't overflow. The triangle
    // (0,0), (4,0), (4,3) adds 0 + 12 + 0 = 12, twice its area of 6.
    sum += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
  }
  return sum;
}

bool on_open_segment(MapPoint p, MapPoint a, MapPoint b) {
  // A zero cross product puts p on the endless line through a and b; the range test below then
  // limits it to the segment. The end points don't count, so a split at a corner adds no second
  // point there.
  int64_t cross = int64_t{b.x - a.x} * (p.y - a.y) - int64_t{b.y - a.y} * (p.x - a.x);
  if (cross != 0 || p == a || p == b) return false;
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

class Bytes {
 public:
  template <class T>
  void field(T v) {
    // Low byte first, as many bytes as T has, so the member's type sets the width in the file. A
    // negative int16_t sign-extends and keeps its low two bytes: -1 becomes FF FF. T may be at
    // most four bytes wide.
    auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  std::vector<uint8_t> out;
};

// Each record is written field by field, so struct padding never reaches the file: 40 bytes for a
// sector, 32 for a wall and 44 for a sprite. Changing a member's type or the order here changes
// the file layout.
void put_sector(Bytes& b, const MapSector& s) {
  b.field(s.first_wall), b.field(s.wall_count), b.field(s.ceiling_z), b.field(s.floor_z);
  b.field(s.ceiling_flags), b.field(s.floor_flags), b.field(s.ceiling_tile), b.field(s.ceiling_slope);
  b.field(s.ceiling_shade), b.field(s.ceiling_remap), b.field(s.ceiling_pan_x), b.field(s.ceiling_pan_y);
  b.field(s.floor_tile), b.field(s.floor_slope), b.field(s.floor_shade), b.field(s.floor_remap);
  b.field(s.floor_pan_x), b.field(s.floor_pan_y), b.field(s.shade_falloff), b.field(s.reserved);
  b.field(s.lotag), b.field(s.hitag), b.field(s.extra);
}

void put_wall(Bytes& b, const MapWall& w) {
  b.field(w.x), b.field(w.y), b.field(w.next_point), b.field(w.other_wall), b.field(w.other_sector);
  b.field(w.cstat), b.field(w.picnum), b.field(w.mask_tile), b.field(w.shade), b.field(w.remap);
  b.field(w.xrepeat), b.field(w.yrepeat), b.field(w.pan_x), b.field(w.pan_y);
  b.field(w.lotag), b.field(w.hitag), b.field(w.extra);
}

void put_sprite(Bytes& b, const MapSprite& s) {
  b.field(s.x), b.field(s.y), b.field(s.z), b.field(s.cstat), b.field(s.picnum), b.field(s.shade);
  b.field(s.remap), b.field(s.clipdist), b.field(s.reserved), b.field(s.xrepeat), b.field(s.yrepeat);
  b.field(s.offset_x), b.field(s.offset_y), b.field(s.sector), b.field(s.statnum), b.field(s.ang);
  b.field(s.owner), b.field(s.vel_x), b.field(s.vel_y), b.field(s.vel_z);
  b.field(s.lotag), b.field(s.hitag), b.field(s.extra);
}

}  // namespace

int16_t slope_for(int32_t rise, int32_t run) {
  // height = stored height + slope * distance / 256
  return static_cast<int16_t>(int64_t{rise} * 256 / run);
}

MapSprite placed_sprite(int sector, int32_t x, int32_t y, int32_t z, int16_t tile, uint16_t cstat, int16_t angle) {
  MapSprite s;
  s.sector = static_cast<int16_t>(sector);
  s.x = x;
  s.y = y;
  s.z = z;
  s.picnum = tile;
  s.cstat = cstat;
  s.ang = angle;
  return s;
}

// The order is counter-clockwise only when x0 < x1 and y0 < y1. A box from (0,0) to (1024,1024)
// with a split at (512,0) gets five points, the split coming second.
MapLoop box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::vector<MapPoint>& splits) {
  const MapPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  MapLoop loop;
  for (int i = 0; i < 4; ++i) {
    MapPoint a = corners[i], b = corners[(i + 1) % 4];
    std::vector<MapPoint> on_edge;
    for (MapPoint p : splits) {
      if (on_open_segment(p, a, b)) on_edge.push_back(p);
    }
    // Splits may come in any order; sorting by distance from the side's start keeps the outline
    // from doubling back.
    std::sort(on_edge.begin(), on_edge.end(), [a](MapPoint p, MapPoint q) {
      return std::abs(p.x - a.x) + std::abs(p.y - a.y) < std::abs(q.x - a.x) + std::abs(q.y - a.y);
    });
    // Only the start corner is added, as b is the start of the next side.
    loop.push_back(a);
    loop.insert(loop.end(), on_edge.begin(), on_edge.end());
  }
  return loop;
}

MapLoop starting_at(MapLoop loop, MapPoint first) {
  auto it = std::find(loop.begin(), loop.end(), first);
  if (it == loop.end()) throw std::logic_error("loop has no such point");
  // Rotation keeps the cyclic order, so the loop still turns the same way.
  std::rotate(loop.begin(), it, loop.end());
  return loop;
}

MapLoop reversed(MapLoop loop) {
  std::reverse(loop.begin(), loop.end());
  return loop;
}

int MapBuilder::add_sector(const std::vector<MapLoop>& loops, Surface ceiling, Surface floor,
                           int16_t wall_tile) {
  MapSector s;
  s.first_wall = static_cast<int16_t>(walls_.size());
  s.ceiling_z = ceiling.z;
  s.ceiling_tile = ceiling.tile;
  s.ceiling_flags = ceiling.flags;
  s.ceiling_slope = ceiling.slope;
  s.floor_z = floor.z;
  s.floor_tile = floor.tile;
  s.floor_flags = floor.flags;
  s.floor_slope = floor.slope;
  for (size_t l = 0; l < loops.size(); ++l) {
    const MapLoop& loop = loops[l];
    // The first loop is the outline and must have a positive area; later loops are holes and must
    // not.
    if (loop.size() < 3 || (twice_area(loop) > 0) != (l == 0)) {
      throw std::logic_error("sector " + std::to_string(sectors_.size()) + ": loop " +
                             std::to_string(l) + " turns the wrong way");
    }
    int16_t start = static_cast<int16_t>(walls_.size());
    for (size_t i = 0; i < loop.size(); ++i) {
      MapWall w;
      w.x = loop[i].x;
      w.y = loop[i].y;
      // walls_.size() is the index this wall is about to get, so the next one follows it, and the
      // last wall closes back to its own loop's start. A triangle that begins at wall 4 links 5,
      // 6, 4.
      w.next_point = static_cast<int16_t>(i + 1 < loop.size() ? walls_.size() + 1 : start);
      w.picnum = wall_tile;
      const MapPoint& end = loop[(i + 1) % loop.size()];
      // Equals the true length for walls along an axis and exceeds it for diagonal ones. 1024
      // units give a repeat of 8; the clamp keeps short walls from 0 and long ones within a byte.
      int32_t length = std::abs(end.x - w.x) + std::abs(end.y - w.y);
      // One 64-texel tile width per 1024 units of wall.
      w.xrepeat = static_cast<uint8_t>(std::clamp(length / 128, 1, 255));
      walls_.push_back(w);
    }
  }
  s.wall_count = static_cast<int16_t>(walls_.size() - s.first_wall);
  sectors_.push_back(s);
  return static_cast<int>(sectors_.size() - 1);
}

// Direction matters: the neighbour's side of the same edge is found as b to a. The pointer goes
// into walls_, so a later add_sector() may invalidate it, as it may the reference from wall().
MapWall* MapBuilder::find_wall(int s, MapPoint a, MapPoint b) {
  const MapSector& sec = sectors_.at(s);
  for (int w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    const MapWall& next = walls_[walls_[w].next_point];
    if (MapPoint{walls_[w].x, walls_[w].y} == a && MapPoint{next.x, next.y} == b) return &walls_[w];
  }
  return nullptr;
}

MapWall& MapBuilder::wall(int s, MapPoint a, MapPoint b) {
  MapWall* w = find_wall(s, a, b);
  if (!w) throw std::logic_error("sector " + std::to_string(s) + " has no such wall");
  return *w;
}

void MapBuilder::set_portal(int s, MapPoint a, MapPoint b, uint16_t cstat, int16_t mask_tile) {
  MapWall& front = wall(s, a, b);
  for (int other = 0; other < static_cast<int>(sectors_.size()); ++other) {
    // The other sector walks the shared edge the opposite way, hence b before a. Links aren't
    // needed yet, since join_portals() fills them in later.
    MapWall* back = other == s ? nullptr : find_wall(other, b, a);
    if (!back) continue;
    front.cstat = back->cstat = cstat;
    front.mask_tile = back->mask_tile = mask_tile;
    return;
  }
  throw std::logic_error("no portal at that edge of sector " + std::to_string(s));
}

void MapBuilder::set_start(MapPoint at, int32_t z, int16_t angle, int16_t sector) {
  start_ = at;
  start_z_ = z;
  start_angle_ = angle;
  start_sector_ = sector;
}

// Works because add_sector() gives each sector one unbroken run of walls.
int MapBuilder::owner_of(int wall) const {
  for (size_t s = 0; s < sectors_.size(); ++s) {
    if (wall >= sectors_[s].first_wall && wall < sectors_[s].first_wall + sectors_[s].wall_count) {
      return static_cast<int>(s);
    }
  }
  throw std::logic_error("wall without a sector");
}

void MapBuilder::join_portals() {
  for (size_t a = 0; a < walls_.size(); ++a) {
    const MapWall& wa = walls_[a];
    const MapWall& ea = walls_[wa.next_point];
    for (size_t b = 0; b < walls_.size(); ++b) {
      const MapWall& wb = walls_[b];
      const MapWall& eb = walls_[wb.next_point];
      // Back to back means each wall starts where the other ends. Every pair is met once from each
      // side, so both walls get their links; walls without a partner keep -1.
      if (a != b && wa.x == eb.x && wa.y == eb.y && ea.x == wb.x && ea.y == wb.y) {
        walls_[a].other_wall = static_cast<int16_t>(b);
        walls_[a].other_sector = static_cast<int16_t>(owner_of(static_cast<int>(b)));
      }
    }
  }
  joined_ = true;
}

std::vector<uint8_t> MapBuilder::build() {
  // The join runs once, so all sectors must be added before the first build().
  if (!joined_) join_portals();
  // A map without sectors fails here too, as no start sector is then in range.
  if (start_sector_ < 0 || start_sector_ >= static_cast<int>(sectors_.size())) {
    throw std::logic_error("start sector out of range");
  }
  for (const MapSprite& s : sprites_) {
    if (s.sector < 0 || s.sector >= static_cast<int>(sectors_.size())) {
      throw std::logic_error("sprite sector out of range");
    }
  }
  Bytes b;
  b.field(int32_t{7});  // map version
  b.field(start_.x), b.field(start_.y), b.field(start_z_), b.field(start_angle_), b.field(start_sector_);
  b.field(static_cast<int16_t>(sectors_.size()));
  for (const MapSector& s : sectors_) put_sector(b, s);
  b.field(static_cast<int16_t>(walls_.size()));
  for (const MapWall& w : walls_) put_wall(b, w);
  b.field(static_cast<int16_t>(sprites_.size()));
  for (const MapSprite& s : sprites_) put_sprite(b, s);
  // A member isn't moved implicitly on return, so std::move avoids copying the buffer.
  return std::move(b.out);
}

}  // namespace sampledata
