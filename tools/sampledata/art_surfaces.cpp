// Surfaces: the sample maps' own wall, floor, ceiling and sky textures and
// sprites, and the surfaces the game names (the fallback texture, skies,
// hurting floors, the mirror), coloured through the sample palette.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "actors/pictures.h"
#include "art_core.h"
#include "engine_data.h"
#include "sample_tiles.h"

namespace sampledata::art {

namespace {

namespace st = tiles;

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


// A liquid floor: ripples over a base colour, seamless in 64.
ArtTile liquid_floor(Colour base, Colour foam, uint32_t seed) {
  return paint(64, 64, [=](int x, int y) {
    double wave = std::sin((x + 8 * smooth_noise(x, y, 16, 4, 4, seed)) * std::numbers::pi / 8) *
                  std::sin((y + 8 * smooth_noise(y, x, 16, 4, 4, seed + 1)) * std::numbers::pi / 16);
    double n = tile_noise64(x, y, seed + 2);
    Colour c = blend(base * (0.75 + 0.4 * n), foam, std::max(0.0, wave - 0.55) * 1.6);
    return pick(c);
  });
}

// Steel floor plates crossed by live wires.
ArtTile electric_floor() {
  return paint(64, 64, [](int x, int y) {
    double bolt = std::abs(y - 32 - 10 * std::sin(x * std::numbers::pi / 16) - 4 * std::sin(x * std::numbers::pi / 4));
    if (bolt < 1.2) return pick({50, 58, 63});
    if (bolt < 2.5) return pick({20, 34, 60});
    bool seam = x % 32 == 0 || y % 32 == 0;
    return pick(Colour{20, 22, 26} * (seam ? 0.6 : 0.9 + 0.2 * tile_noise64(x, y, 141)));
  });
}

// Glowing cracked rock.
ArtTile hot_floor() {
  return paint(64, 64, [](int x, int y) {
    double cell = smooth_noise(x, y, 8, 8, 8, 151) - smooth_noise(x, y, 4, 16, 16, 152) * 0.4;
    if (std::abs(cell - 0.3) < 0.06) return pick({63, 50, 10});
    if (std::abs(cell - 0.3) < 0.12) return pick({58, 20, 2});
    return pick(Colour{18, 10, 8} * (0.8 + 0.4 * tile_noise64(x, y, 153)));
  });
}

// Rusty spikes in rows.
ArtTile spike_floor() {
  return paint(64, 64, [](int x, int y) {
    int cx = x % 16 - 8, cy = y % 16 - 8;
    double d = std::hypot(cx + 0.5, cy + 0.5);
    if (d < 5) return pick(Colour{44, 26, 14} * (1.3 - d / 6 + (cx + cy < 0 ? 0.2 : -0.1)));
    return pick(Colour{16, 14, 12} * (0.8 + 0.3 * tile_noise64(x, y, 161)));
  });
}

// A floor plate with the round frame of the fan that stood there.
ArtTile fan_pit_floor() {
  return paint(64, 64, [](int x, int y) {
    double d = distance(x + 0.5, y + 0.5, 32, 32);
    if (d < 22) return pick(Colour{6, 6, 8} * (1 + 0.3 * random01(x, y, 171)));
    if (d < 26) return pick(Colour{30, 32, 36} * (d < 24 ? 1.3 : 0.7));
    return pick(Colour{24, 26, 30} * (0.85 + 0.2 * tile_noise64(x, y, 172)));
  });
}


// The mirror after a blast: cracks radiating from a hole, see-through where broken.
ArtTile broken_mirror() {
  return paint(64, 64, [](int x, int y) {
    double dx = x + 0.5 - 30, dy = y + 0.5 - 34, d = std::hypot(dx, dy);
    if (d < 9 + 4 * random01(static_cast<int>(std::atan2(dy, dx) * 6), 0, 181)) return CLEAR;
    double a = std::atan2(dy, dx) * 7 / std::numbers::pi;
    bool crack = std::abs(a - std::round(a)) < 0.35 / std::max(1.0, d / 6) + 0.03;
    Colour glass = blend(Colour{30, 36, 46}, Colour{56, 60, 63}, (x + y) / 126.0 * 0.6);
    return pick(crack ? Colour{60, 62, 63} : glass);
  });
}

// Clouds for the scrolling cloud ceilings: seamless in 128.
ArtTile cloud_ceiling() {
  return paint(128, 128, [](int x, int y) {
    double c = smooth_noise(x, y, 32, 4, 4, 191) * 0.65 + smooth_noise(x, y, 8, 16, 16, 192) * 0.35;
    return pick(blend(Colour{14, 22, 44}, Colour{56, 58, 62}, std::clamp((c - 0.35) * 2.2, 0.0, 1.0)));
  });
}

struct SkyLook {
  Colour zenith, horizon, ground;
  double hill_height;  // rows the hills rise above the horizon
  double stars;        // share of star pixels
  double clouds;       // 0 for a clear sky
  uint32_t seed;
};

// A sky piece's rows. The engine puts the middle row on the horizon and, in a
// 320 x 200 view, shows one row of the picture per row of the screen: about
// a hundred rows above the horizon looking ahead, more looking up. Above
// those it repeats the picture from its bottom row, so the ground below the
// horizon fades back into the zenith's colour, which the top rows hold: the
// repeat shows as more of the same dark sky.
constexpr int SKY_WIDTH = 256;
constexpr int SKY_ROWS = 256;
constexpr int SKY_HORIZON = SKY_ROWS / 2;
constexpr int SKY_ZENITH = 40;  // the rows above it are the zenith's colour

Colour sky_air(const SkyLook& look, int y) {
  double t = std::clamp((y - SKY_ZENITH) / static_cast<double>(SKY_HORIZON - SKY_ZENITH), 0.0, 1.0);
  return blend(look.zenith, look.horizon, std::pow(t, 1.5));
}

// Clouds in a band some way above the horizon, thinning out toward the
// piece's edges so that any two pieces may stand side by side.
Colour with_clouds(const SkyLook& look, Colour air, int px, int y, double edge, int pieces) {
  double band = std::sin(std::numbers::pi * std::clamp((y - 44) / 72.0, 0.0, 1.0));
  double cloud = smooth_noise(px, y, 16, 16 * pieces, 16, look.seed + 3) * 0.7 +
                 smooth_noise(px, y, 4, 64 * pieces, 64, look.seed + 4) * 0.3;
  double amount = look.clouds * band * edge * std::clamp((cloud - 0.5) * 4, 0.0, 1.0);
  return blend(air, Colour{60, 60, 62}, amount);
}

// One piece of a sky, 256 wide: the middle row is the horizon, the hills rise
// above it and the ground lies below. Pieces of one sky share their edge
// columns, so any two of them may stand side by side.
ArtTile sky_piece(const SkyLook& look, int piece, int pieces) {
  return paint(SKY_WIDTH, SKY_ROWS, [=](int x, int y) {
    double edge = std::min(1.0, std::min(x, SKY_WIDTH - 1 - x) / 24.0);  // 0 at the seams
    int px = piece * SKY_WIDTH + x;
    double ridge = look.hill_height * (0.5 + 0.5 * edge * smooth_noise(px, 0, 32, 8 * pieces, 1, look.seed));
    ridge += 3 * smooth_noise(px, 0, 4, 64 * pieces, 1, look.seed + 1);
    if (y >= SKY_HORIZON) {  // the ground, then the fade into the zenith's colour
      double t = std::clamp((y - SKY_HORIZON - 8) / 24.0, 0.0, 1.0);
      return pick(blend(look.ground * 0.8, look.zenith, t));
    }
    if (y >= SKY_HORIZON - ridge) return pick(look.ground * (1.0 - 0.2 * (y - SKY_HORIZON + ridge) / (ridge + 1)));
    if (random01(px, y, look.seed + 2) < look.stars * (1 - y / 160.0)) return pick(Colour{60, 60, 56});
    return pick(with_clouds(look, sky_air(look, y), px, y, edge, pieces));
  });
}

void draw_skies(ArtBook& book) {
  const SkyLook night{{2, 2, 10}, {12, 14, 30}, {6, 6, 10}, 10, 0.015, 0, 201};
  book.put(78, sky_piece(night, 0, 1));
  book.put(79, cloud_ceiling());
  const SkyLook moon{{0, 0, 4}, {8, 6, 16}, {22, 22, 24}, 16, 0.03, 0, 211};
  for (int i = 0; i < 4; ++i) book.put(80 + i, sky_piece(moon, i, 4));
  const SkyLook nebula{{10, 2, 16}, {34, 10, 30}, {8, 4, 10}, 6, 0.02, 0, 221};
  for (int i = 0; i < 5; ++i) book.put(84 + i, sky_piece(nebula, i, 5));
  const SkyLook dusk{{8, 14, 34}, {56, 30, 16}, {10, 8, 14}, 22, 0.0, 0, 231};
  for (int i = 0; i < 5; ++i) book.put(89 + i, sky_piece(dusk, i, 5));
}

void draw_sample_surfaces(ArtBook& book) {
  book.put(st::WALL_STONE, stone_wall());
  book.put(st::WALL_BRICK, brick_wall());
  book.put(st::WALL_PANEL, panel_wall());
  book.put(st::FLOOR_TILES, floor_tiles());
  book.put(st::FLOOR_GRASS, grass_floor());
  book.put(st::CEILING_PLASTER, plaster_ceiling());
  book.put(st::MASKED_GRATE, grate());
  book.put(st::DOOR_METAL, metal_door());
  book.put(st::MIRROR, mirror());
  // The sample maps' sky: four pieces around the turn, a cloudy day over green hills.
  const SkyLook day{{10, 16, 42}, {44, 52, 62}, {5, 19, 5}, 22, 0.0, 1.0, 81};
  for (int i = 0; i < st::SKY_COUNT; ++i) book.put(st::SKY_FIRST + i, sky_piece(day, i, st::SKY_COUNT));
  book.put(st::SPRITE_LAMP, lamp_sprite());
  book.put(st::SPRITE_CRATE, crate_sprite());
  book.put(st::SPRITE_DECAL, decal_sprite());
  book.put(st::SPRITE_TREE, tree_sprite());
  for (int i = 0; i < st::SPRITE_SPIN_FRAMES; ++i) book.put(st::SPRITE_SPIN + i, spin_frame(i));
  book.edit(st::SPRITE_SPIN).anim = anim_word(st::SPRITE_SPIN_FRAMES - 1, static_cast<AnimKind>(st::SPRITE_SPIN_ANIM_KIND),
                                              0, 0, st::SPRITE_SPIN_ANIM_SPEED);
}

}  // namespace

void draw_surfaces(ArtBook& book) {
  use_sample_palette();
  draw_sample_surfaces(book);
  draw_skies(book);
  // Tiles 13 (a room-over-room opening) and 560 (a mirror) stay empty: a
  // surface of theirs draws nothing, so the room behind it or the
  // reflection, drawn into the frame before the view, shows through; the
  // renderer still marks them as drawn, which is what starts those passes.
  book.put(70, broken_mirror());
  for (int i = 0; i < 3; ++i) book.put(tolmar::SLIME_SURFACE_PICTURE + i, liquid_floor({10, 40, 8}, {40, 63, 20}, 241 + 7 * i));
  book.put(416, fan_pit_floor());
  book.put(859, electric_floor());
  book.put(1082, hot_floor());
  book.put(4240, spike_floor());
}

}  // namespace sampledata::art
