/*
 * Gives the art makers their colour arithmetic and repeatable noise, and holds the finished tiles
 * until they are written out. A light level becomes a ramp step, then a palette index. Tiles made
 * of such indices enter the book through put, once per number, and can be changed later through
 * edit. file_bytes writes a range as little-endian data, so it has to run after the drawing it
 * should contain.
 */
#include "art_core.h"
#include "engine_data.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sampledata::art {

namespace {
constexpr int MAX_TILES = 6144;

void put_u16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

// Fire is the last ramp, so its step 15 would give 15 * 16 + 15 = 255, the clear index; stopping
// at 14 ends it at 254.
uint8_t ramp_colour(Ramp ramp, int step) {
  int last = ramp == Ramp::fire ? RAMP_STEPS - 2 : RAMP_STEPS - 1;
  int index = static_cast<int>(ramp) * RAMP_STEPS + std::clamp(step, 0, last);
  // The map's line colour sits in the stone ramp: its neighbour stands in.
  return static_cast<uint8_t>(index == MAP_LINE_INDEX ? index + 1 : index);
}

int ramp_step(Ramp ramp, double level) {
  int last = ramp == Ramp::fire ? RAMP_STEPS - 2 : RAMP_STEPS - 1;
  return std::clamp(static_cast<int>(std::lround(level * (RAMP_STEPS - 1))), 0, last);
}

int32_t anim_word(int frames, AnimKind kind, int offset_x, int offset_y, int speed) {
  // Bits 0-5 hold the frames, 6-7 the kind, then one byte each for x, y and speed. The mask keeps
  // a negative offset in its own byte (-3 becomes 0xfd); frames is not masked and must stay below
  // 64.
  return frames | static_cast<int>(kind) << 6 | (offset_x & 0xff) << 8 | (offset_y & 0xff) << 16 | speed << 24;
}

ArtBook::ArtBook() : tiles_(MAX_TILES), drawn_(MAX_TILES, false) {}

void ArtBook::put(int tile, ArtTile art) {
  // The checks come before the move, so a throw leaves the book as it was.
  if (tile < 0 || tile >= MAX_TILES) throw std::logic_error("tile " + std::to_string(tile) + " outside 0..6143");
  if (drawn_[static_cast<size_t>(tile)]) throw std::logic_error("tile " + std::to_string(tile) + " drawn twice");
  if (art.pixels.size() != static_cast<size_t>(art.width) * static_cast<size_t>(art.height)) {
    throw std::logic_error("tile " + std::to_string(tile) + " has the wrong pixel count");
  }
  tiles_[static_cast<size_t>(tile)] = std::move(art);
  drawn_[static_cast<size_t>(tile)] = true;
}

bool ArtBook::has(int tile) const { return tile >= 0 && tile < MAX_TILES && drawn_[static_cast<size_t>(tile)]; }

const ArtTile& ArtBook::at(int tile) const { return tiles_.at(static_cast<size_t>(tile)); }

ArtTile& ArtBook::edit(int tile) {
  if (!has(tile)) throw std::logic_error("tile " + std::to_string(tile) + " not drawn");
  return tiles_[static_cast<size_t>(tile)];
}

std::vector<uint8_t> ArtBook::file_bytes(int first, int last) const {
  std::vector<uint8_t> out;
  int count = 0;
  for (int t = first; t <= last; ++t) count += drawn_[static_cast<size_t>(t)] ? 1 : 0;
  put_u32(out, 1);
  put_u32(out, static_cast<uint32_t>(count));
  put_u32(out, static_cast<uint32_t>(first));
  put_u32(out, static_cast<uint32_t>(last));
  // An undrawn tile has size 0 and no pixels, but still takes an entry in each table, which keeps
  // entry i matched to tile first + i.
  for (int t = first; t <= last; ++t) put_u16(out, tiles_[static_cast<size_t>(t)].width);
  for (int t = first; t <= last; ++t) put_u16(out, tiles_[static_cast<size_t>(t)].height);
  for (int t = first; t <= last; ++t) put_u32(out, static_cast<uint32_t>(tiles_[static_cast<size_t>(t)].anim));
  for (int t = first; t <= last; ++t) {
    const std::vector<uint8_t>& p = tiles_[static_cast<size_t>(t)].pixels;
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

double random01(int x, int y, uint32_t seed) {
  return (hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffff) / 65535.0;
}

double smooth_noise(double x, double y, int cell, int period_x, int period_y, uint32_t seed) {
  double fx = x / cell, fy = y / cell;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int px, int py) {
    // The second modulo brings negative lattice points into range: with period 4, -1 % 4 is -1,
    // and adding 4 gives 3.
    return random01(((px % period_x) + period_x) % period_x, ((py % period_y) + period_y) % period_y, seed);
  };
  double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

}  // namespace sampledata::art
