// The art files: procedural wall, floor, ceiling and sky textures in
// "tiles000.art" and sprite pictures in "tiles001.art", coloured through the
// sample palette's nearest colours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine_data.h"
#include "map_tiles.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr uint8_t CLEAR = 255;  // transparent in masked pictures

struct ArtTile {
  int width = 0;
  int height = 0;
  int32_t anim = 0;
  std::vector<uint8_t> pixels;  // column-major
};

// A colour picked per pixel: a palette index (CLEAR for holes).
using Painter = std::function<uint8_t(int x, int y)>;

ArtTile paint(int width, int height, const Painter& painter) {
  ArtTile t{width, height, 0, {}};
  t.pixels.reserve(static_cast<size_t>(width) * height);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) t.pixels.push_back(painter(x, y));
  }
  return t;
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

// Value noise on a lattice of `cell` pixels that repeats every `period_x`
// and `period_y` lattice points, so textures tile without seams.
double smooth_noise(double x, double y, int cell, int period_x, int period_y, uint32_t seed) {
  double fx = x / cell, fy = y / cell;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int px, int py) {
    return random01(((px % period_x) + period_x) % period_x, ((py % period_y) + period_y) % period_y, seed);
  };
  double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

struct Colour {
  double r, g, b;
  Colour operator*(double k) const { return {r * k, g * k, b * k}; }
  Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Colour blend(const Colour& a, const Colour& b, double t) { return a * (1 - t) + b * t; }

uint8_t pick(const Colour& c) { return sample_colour(c.r, c.g, c.b); }

double tile_noise64(int x, int y, uint32_t seed) { return smooth_noise(x, y, 8, 8, 8, seed); }

// Courses of blocks with mortar between them; `course` rows high, `block`
// columns wide, every other course shifted by half a block.
struct Masonry {
  int course, block;
  Colour face, mortar;
  double variation;
  uint32_t seed;
};

uint8_t masonry_pixel(const Masonry& m, int x, int y) {
  int row = y / m.course;
  int shifted = x + (row % 2) * (m.block / 2);
  if (y % m.course == 0 || shifted % m.block == 0) return pick(m.mortar * (0.9 + 0.2 * random01(x, y, m.seed)));
  int block = shifted / m.block;
  double tint = 1 - m.variation + m.variation * 2 * random01(block, row, m.seed + 1);
  double grain = 0.85 + 0.3 * tile_noise64(x, y, m.seed + 2) + 0.08 * (random01(x, y, m.seed + 3) - 0.5);
  double edge = y % m.course == 1 ? 1.15 : (y % m.course == m.course - 1 ? 0.8 : 1.0);
  return pick(m.face * (tint * grain * edge));
}

ArtTile stone_wall() {
  Masonry m{16, 32, {40, 34, 26}, {18, 16, 14}, 0.15, 11};
  return paint(64, 64, [&](int x, int y) { return masonry_pixel(m, x, y); });
}

ArtTile brick_wall() {
  Masonry m{8, 16, {44, 15, 10}, {34, 32, 28}, 0.12, 21};
  return paint(64, 64, [&](int x, int y) { return masonry_pixel(m, x, y); });
}

// Steel sheet with a bevelled border, a seam across the middle and rivets.
ArtTile panel_wall() {
  return paint(64, 64, [](int x, int y) {
    Colour steel{28, 32, 38};
    double k = 0.9 + 0.2 * tile_noise64(x, y, 31);
    int edge = std::min({x, y, 63 - x, 63 - y});
    if (edge == 0 || y == 31) k *= 0.55;
    if (edge == 1 || y == 32) k *= 1.35;
    for (int cx : {5, 58}) {
      for (int cy : {5, 58}) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 2) k = (x < cx || y < cy) ? 1.6 : 1.2;
      }
    }
    return pick(steel * k);
  });
}

ArtTile floor_tiles() {
  return paint(64, 64, [](int x, int y) {
    if (x % 32 == 0 || y % 32 == 0) return pick({12, 12, 12});
    bool light = ((x / 32) + (y / 32)) % 2 == 0;
    Colour face = light ? Colour{52, 48, 40} : Colour{20, 22, 28};
    return pick(face * (0.9 + 0.2 * tile_noise64(x, y, 41)));
  });
}

ArtTile grass_floor() {
  return paint(64, 64, [](int x, int y) {
    double k = 0.55 + 0.5 * tile_noise64(x, y, 51);
    if (random01(x, y, 52) > 0.85) k += 0.3;  // blades catching the light
    return pick(Colour{14, 44, 12} * k);
  });
}

ArtTile plaster_ceiling() {
  return paint(64, 64, [](int x, int y) {
    double k = 0.88 + 0.12 * tile_noise64(x, y, 61) + 0.04 * (random01(x, y, 62) - 0.5);
    return pick(Colour{50, 48, 42} * k);
  });
}

// Crossed bars every 16 pixels; the holes between them are see-through.
ArtTile grate() {
  return paint(64, 64, [](int x, int y) {
    int bx = x % 16, by = y % 16;
    if (bx >= 4 && by >= 4) return CLEAR;
    int across = bx < 4 ? bx : by;
    return pick(Colour{30, 32, 36} * (across == 0 ? 1.4 : across == 3 ? 0.6 : 1.0));
  });
}

ArtTile metal_door() {
  return paint(64, 128, [](int x, int y) {
    Colour steel{26, 30, 34};
    double k = 0.9 + 0.15 * smooth_noise(x, y, 8, 8, 16, 71);
    if (y % 16 == 0) k *= 0.6;
    if (y % 16 == 1) k *= 1.3;
    if (x < 2 || x > 61) k *= 0.7;
    if (x >= 50 && x <= 54 && y >= 60 && y <= 68) return pick({50, 46, 20});  // handle
    return pick(steel * k);
  });
}

ArtTile mirror() {
  return paint(32, 32, [](int x, int y) {
    double t = (x + y) / 62.0;
    return pick(blend(Colour{36, 40, 48}, Colour{56, 58, 62}, t));
  });
}

// Four sky tiles side by side make one seamless 512-column panorama: clouds
// above the horizon (the tiles' middle row), hills below it.
ArtTile sky_tile(int index) {
  return paint(128, 128, [index](int x, int y) {
    int px = index * 128 + x;
    double hills = 76 + 18 * smooth_noise(px, 0, 32, 16, 1, 81) + 4 * smooth_noise(px, 0, 8, 64, 1, 82);
    if (y >= hills) return pick(Colour{10, 20, 14} * (1.1 - 0.5 * (y - hills) / 52.0));
    double t = std::min(1.0, y / 64.0);
    Colour air = blend(Colour{10, 16, 42}, Colour{44, 52, 62}, t);
    double cloud = smooth_noise(px, y, 16, 32, 8, 83) * 0.7 + smooth_noise(px, y, 4, 128, 32, 84) * 0.3;
    if (y < 64 && cloud > 0.55) air = blend(air, Colour{60, 60, 62}, std::min(1.0, (cloud - 0.55) * 4));
    return pick(air);
  });
}

double distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

ArtTile lamp_sprite() {
  return paint(32, 64, [](int x, int y) {
    double d = distance(x + 0.5, y + 0.5, 16, 13);
    if (d < 9) return pick(blend(Colour{63, 62, 44}, Colour{63, 28, 2}, d / 9));
    if (y >= 1 && y <= 3 && x >= 10 && x <= 21) return pick({16, 18, 20});
    if (y >= 20 && x >= 14 && x <= 17) return pick(Colour{28, 32, 38} * (x == 14 ? 1.3 : 1.0));
    if (y >= 58 && x >= 8 && x <= 23) return pick({20, 22, 26});
    return CLEAR;
  });
}

ArtTile crate_sprite() {
  return paint(32, 32, [](int x, int y) {
    Colour wood{34, 20, 8};
    int edge = std::min({x, y, 31 - x, 31 - y});
    if (edge < 3) return pick(wood * (edge == 0 ? 0.6 : 1.3));
    if (std::abs(x - y) <= 1) return pick(wood * 1.2);  // diagonal brace
    double k = y % 7 == 0 ? 0.6 : 0.85 + 0.3 * random01(x / 4, y, 91);
    return pick(wood * k);
  });
}

// A painted ring with a cross, for lying flat on a floor.
ArtTile decal_sprite() {
  return paint(32, 32, [](int x, int y) {
    double d = distance(x + 0.5, y + 0.5, 16, 16);
    if (d >= 10 && d < 14) return pick({44, 14, 10});
    if (d < 10 && (std::abs(x - 15.5) < 1.5 || std::abs(y - 15.5) < 1.5)) return pick({40, 30, 50});
    return CLEAR;
  });
}

ArtTile tree_sprite() {
  return paint(64, 96, [](int x, int y) {
    struct Blob {
      double cx, cy, r;
    };
    static constexpr Blob crown[] = {{32, 32, 22}, {19, 46, 13}, {45, 46, 13}, {32, 14, 13}};
    for (const Blob& b : crown) {
      double d = distance(x + 0.5, y + 0.5, b.cx, b.cy);
      if (d < b.r) {
        double light = 0.7 + 0.5 * (1 - (x + y) / 150.0) + 0.25 * (random01(x / 2, y / 2, 101) - 0.5);
        return pick(Colour{14, 42, 12} * light);
      }
    }
    if (y >= 56 && x >= 28 && x <= 35) return pick(Colour{34, 20, 8} * (x < 31 ? 1.2 : 0.8));
    return CLEAR;
  });
}

// One frame of a four-pointed gem turning by an eighth of a quarter turn per frame.
ArtTile spin_frame(int frame) {
  double turn = frame * std::numbers::pi / 8;
  return paint(32, 32, [turn](int x, int y) {
    double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
    double d = std::hypot(dx, dy);
    double reach = 5 + 10 * std::pow(std::abs(std::cos(2 * (std::atan2(dy, dx) - turn))), 3);
    if (d >= reach) return CLEAR;
    return pick(blend(Colour{50, 63, 60}, Colour{8, 36, 40}, d / 15));
  });
}

// Animation word: frame count, kind, centre offsets and clock shift.
int32_t anim_word(int frames, int kind, int offset_x, int offset_y, int speed) {
  return frames | kind << 6 | (offset_x & 0xff) << 8 | (offset_y & 0xff) << 16 | speed << 24;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An art file of tiles first..first + tiles.size() - 1 (empty entries allowed).
std::vector<uint8_t> art_file(int first, const std::vector<ArtTile>& tiles) {
  int n = static_cast<int>(tiles.size());
  std::vector<uint8_t> out;
  put_u32(out, 1);
  put_u32(out, static_cast<uint32_t>(n));
  put_u32(out, static_cast<uint32_t>(first));
  put_u32(out, static_cast<uint32_t>(first + n - 1));
  for (const ArtTile& t : tiles) out.push_back(static_cast<uint8_t>(t.width)), out.push_back(static_cast<uint8_t>(t.width >> 8));
  for (const ArtTile& t : tiles) out.push_back(static_cast<uint8_t>(t.height)), out.push_back(static_cast<uint8_t>(t.height >> 8));
  for (const ArtTile& t : tiles) put_u32(out, static_cast<uint32_t>(t.anim));
  for (const ArtTile& t : tiles) out.insert(out.end(), t.pixels.begin(), t.pixels.end());
  return out;
}

void place(std::vector<ArtTile>& file, int first, int tile, ArtTile art) {
  if (tile < first || tile >= first + static_cast<int>(file.size())) throw std::logic_error("tile outside its art file");
  file[static_cast<size_t>(tile - first)] = std::move(art);
}

}  // namespace

void add_art_files(GroupWriter& grp) {
  use_sample_palette();
  constexpr int textures_first = 0;
  std::vector<ArtTile> textures(static_cast<size_t>(st::SKY_FIRST + st::SKY_COUNT));
  place(textures, textures_first, st::WALL_STONE, stone_wall());
  place(textures, textures_first, st::WALL_BRICK, brick_wall());
  place(textures, textures_first, st::WALL_PANEL, panel_wall());
  place(textures, textures_first, st::FLOOR_TILES, floor_tiles());
  place(textures, textures_first, st::FLOOR_GRASS, grass_floor());
  place(textures, textures_first, st::CEILING_PLASTER, plaster_ceiling());
  place(textures, textures_first, st::MASKED_GRATE, grate());
  place(textures, textures_first, st::DOOR_METAL, metal_door());
  place(textures, textures_first, st::MIRROR, mirror());
  for (int i = 0; i < st::SKY_COUNT; ++i) place(textures, textures_first, st::SKY_FIRST + i, sky_tile(i));
  grp.add("tiles000.art", art_file(textures_first, textures));

  constexpr int sprites_first = st::SPRITE_LAMP;
  std::vector<ArtTile> sprites(static_cast<size_t>(st::SPRITE_SPIN + st::SPRITE_SPIN_FRAMES - sprites_first));
  place(sprites, sprites_first, st::SPRITE_LAMP, lamp_sprite());
  place(sprites, sprites_first, st::SPRITE_CRATE, crate_sprite());
  place(sprites, sprites_first, st::SPRITE_DECAL, decal_sprite());
  place(sprites, sprites_first, st::SPRITE_TREE, tree_sprite());
  for (int i = 0; i < st::SPRITE_SPIN_FRAMES; ++i) place(sprites, sprites_first, st::SPRITE_SPIN + i, spin_frame(i));
  sprites[st::SPRITE_SPIN - sprites_first].anim =
      anim_word(st::SPRITE_SPIN_FRAMES - 1, st::SPRITE_SPIN_ANIM_KIND, 0, 0, st::SPRITE_SPIN_ANIM_SPEED);
  grp.add("tiles001.art", art_file(sprites_first, sprites));

  // The masked-layer picture of mirror walls, in a file of its own since it
  // sits far above the other sample tiles.
  std::vector<ArtTile> mirror_file(1);
  place(mirror_file, GAME_MIRROR_TILE, GAME_MIRROR_TILE, mirror());
  grp.add("tiles002.art", art_file(GAME_MIRROR_TILE, mirror_file));
}

}  // namespace sampledata
