#include "sample_cutscenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sampledata {

namespace {

// Frame counts: enough for the logo's second sound (frame 19) and the
// openings' early sounds; the long endings are cut short.
const std::vector<SampleCutscene> SCENES = {
    {"cineov2.anm", 1, 10},  {"cineov3.anm", 2, 10}, {"ZUZAZAR.ANM", 3, 8},  {"BRAXTEAM.ANM", 4, 8},
    {"logo.anm", 5, 24},     {"vol41a.anm", 6, 14},  {"vol42a.anm", 7, 12},  {"vol4e1.anm", 8, 8},
    {"vol43a.anm", 9, 12},   {"vol4e2.anm", 10, 12}, {"vol4e3.anm", 11, 8},
};

// Colours 3-3-2 with multiples of 4 only, so that the 6-bit display shows
// them exactly; each scene turns the components around.
void make_palette(AnmMovie& movie, int32_t turn) {
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t c[3] = {static_cast<uint8_t>((i & 7) * 36), static_cast<uint8_t>(((i >> 3) & 7) * 36),
                          static_cast<uint8_t>((i >> 6) * 84)};
    for (int32_t k = 0; k < 3; ++k) movie.palette[3 * i + k] = c[(k + turn) % 3];
  }
}

void fill_rect(AnmPicture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t colour) {
  for (int32_t y = std::max(0, y0); y < std::min(ANM_HEIGHT, y0 + h); ++y)
    for (int32_t x = std::max(0, x0); x < std::min(ANM_WIDTH, x0 + w); ++x) p[y * ANM_WIDTH + x] = colour;
}

void fill_disc(AnmPicture& p, int32_t cx, int32_t cy, int32_t r, uint8_t colour) {
  for (int32_t y = cy - r; y <= cy + r; ++y)
    for (int32_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < ANM_WIDTH && y < ANM_HEIGHT)
        p[y * ANM_WIDTH + x] = colour;
}

// The other scenes: bands, then a sign of the scene (stripes from its type),
// a disc crossing the picture, a bar that grows and one tick per frame along
// the top.
AnmPicture draw_frame(const SampleCutscene& scene, int32_t f) {
  AnmPicture p(ANM_IMAGE_BYTES, 0);
  for (int32_t y = 0; y < ANM_HEIGHT; ++y)
    fill_rect(p, 0, y, ANM_WIDTH, 1, static_cast<uint8_t>(64 + ((y / 10 + scene.type) & 7) * 8));
  for (int32_t s = 0; s < 8; ++s)
    if ((scene.type + 1) >> (s % 4) & 1) fill_rect(p, 120 + s * 10, 60, 6, 50, static_cast<uint8_t>(255 - s));
  const int32_t span = std::max(1, scene.frames - 1);
  fill_disc(p, 30 + f * 260 / span, 140 - (f * 7 % 40), 14, static_cast<uint8_t>(200 + scene.type));
  fill_rect(p, 10, 180, 10 + f * 300 / span, 10, 7);
  for (int32_t t = 0; t <= f; ++t) fill_rect(p, 4 + t * 12, 4, 8, 6, 255);
  return p;
}

// ---- the logo: the game's name coming down over a harbour at night ----

constexpr uint8_t LOGO_TYPE = 5;

// Colour ramps of 32 entries each, dark to light; the palette holds eight.
enum class LogoRamp : uint8_t { sky, planet, gold, city, water, white, brick, lamp };

struct Rgb {
  double r, g, b;
};

// Each ramp from its darkest to its lightest colour.
constexpr Rgb LOGO_RAMPS[8][2] = {
    {{2, 2, 10}, {96, 60, 150}},     {{70, 18, 4}, {255, 190, 110}}, {{60, 36, 0}, {255, 245, 160}},
    {{4, 4, 10}, {60, 64, 90}},      {{2, 6, 24}, {80, 120, 200}},   {{40, 40, 48}, {255, 255, 255}},
    {{40, 6, 6}, {220, 90, 60}},     {{80, 50, 0}, {255, 230, 120}},
};

uint8_t logo_colour(LogoRamp ramp, double level) {
  const int32_t step = std::clamp(static_cast<int32_t>(level * 31 + 0.5), 0, 31);
  return static_cast<uint8_t>(static_cast<int32_t>(ramp) * 32 + step);
}

// Components in multiples of 4, as the 6-bit display keeps them.
void make_logo_palette(AnmMovie& movie) {
  for (int32_t i = 0; i < 256; ++i) {
    const Rgb& dark = LOGO_RAMPS[i / 32][0];
    const Rgb& light = LOGO_RAMPS[i / 32][1];
    const double t = (i % 32) / 31.0;
    const double c[3] = {dark.r + (light.r - dark.r) * t, dark.g + (light.g - dark.g) * t,
                         dark.b + (light.b - dark.b) * t};
    for (int32_t k = 0; k < 3; ++k) movie.palette[3 * i + k] = static_cast<uint8_t>(static_cast<int32_t>(c[k]) & ~3);
  }
}

// A repeatable number in 0..1 for a pixel.
double hash01(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

constexpr int32_t HORIZON = 150;  // where the quay meets the water

// The skyline: block tops by column, some with a mast.
int32_t roof_row(int32_t x) {
  const int32_t block = x / 23;
  int32_t top = HORIZON - 14 - static_cast<int32_t>(hash01(block, 0, 7) * 34);
  if (block % 5 == 2 && x % 23 == 11) top -= 18;  // a mast on every fifth block
  return top;
}

void paint_sky_and_city(AnmPicture& p, int32_t f) {
  for (int32_t y = 0; y < ANM_HEIGHT; ++y) {
    for (int32_t x = 0; x < ANM_WIDTH; ++x) {
      uint8_t c;
      if (y < HORIZON) {
        c = logo_colour(LogoRamp::sky, 0.1 + 0.75 * y / HORIZON);
        const double star = hash01(x, y, 11);
        // A few stars, some of them blinking from frame to frame.
        if (star > 0.9965 && y < HORIZON - 40) c = logo_colour(LogoRamp::white, star > 0.9985 ? 1.0 : 0.55 + 0.3 * ((x + f) % 3 == 0));
        if (y >= roof_row(x)) {
          const bool window = (x % 4 == 1) && (y % 5 == 2) && hash01(x / 4, y / 5, 13) > 0.55;
          c = window ? logo_colour(LogoRamp::lamp, 0.6 + 0.4 * hash01(x, y, 17)) : logo_colour(LogoRamp::city, 0.15);
        }
      } else {
        // The water mirrors the lit windows above it, broken into ripples.
        const int32_t mirrored = 2 * HORIZON - y + static_cast<int32_t>(2 * std::sin((y + f) * 0.9));
        const bool lit = mirrored >= roof_row(x) && (x % 4 == 1) && (mirrored % 5 == 2) &&
                         hash01(x / 4, mirrored / 5, 13) > 0.55 && (y + x / 4) % 3 != 0;
        c = lit ? logo_colour(LogoRamp::lamp, 0.35) : logo_colour(LogoRamp::water, 0.12 + 0.3 * (y - HORIZON) / 50.0);
      }
      p[y * ANM_WIDTH + x] = c;
    }
  }
}

// The planet rising behind the city, under the name, over the first frames.
void paint_planet(AnmPicture& p, int32_t f) {
  const double cx = 238, cy = 160 - 3.0 * std::min(f, 14), r = 24;
  for (int32_t y = 0; y < HORIZON; ++y) {
    for (int32_t x = 0; x < ANM_WIDTH; ++x) {
      if (y >= roof_row(x)) continue;
      const double u = (x + 0.5 - cx) / r, v = (y + 0.5 - cy) / r, d = u * u + v * v;
      if (d < 1) {
        const double light = 0.25 + 0.75 * std::max(0.0, -0.6 * u - 0.5 * v + 0.62 * std::sqrt(1 - d));
        p[y * ANM_WIDTH + x] = logo_colour(LogoRamp::planet, light);
      }
    }
  }
}

// The six letters of the name on a 5 x 7 grid, '#' a block.
const char* const NAME_GLYPHS[6] = {
    "#####..#....#....#....#....#....#..", ".###.#...##...##...##...##...#.###.",
    "#....#....#....#....#....#....#####", "#...###.###.#.##...##...##...##...#",
    ".###.#...##...#######...##...##...#", "####.#...##...#####.#..#.#...##...#",
};
constexpr int32_t BLOCK = 7;                    // pixels per grid cell
constexpr int32_t LETTER_STEP = 6 * BLOCK + 4;  // a letter and the gap after it
constexpr int32_t NAME_LEFT = (ANM_WIDTH - 6 * LETTER_STEP + 4) / 2;
constexpr int32_t NAME_TOP = 34;

bool glyph_cell(const char* glyph, int32_t col, int32_t row) {
  return col >= 0 && col < 5 && row >= 0 && row < 7 && glyph[row * 5 + col] == '#';
}

// One cell of a letter in gold, lit from the top left: the letter's own
// edges are bevelled, not the cells'. `glint_at` is the diagonal where a
// band of light sweeps across the name in the last frames.
void paint_cell(AnmPicture& p, const char* glyph, int32_t col, int32_t row, int32_t x0, int32_t y0,
                double glint_at) {
  for (int32_t y = std::max(0, y0); y < std::min(ANM_HEIGHT, y0 + BLOCK); ++y) {
    for (int32_t x = x0; x < x0 + BLOCK; ++x) {
      const int32_t dx = x - x0, dy = y - y0;
      double level = 0.85 - 0.35 * (y - y0 + row * BLOCK) / (7.0 * BLOCK);
      if ((dx < 2 && !glyph_cell(glyph, col - 1, row)) || (dy < 2 && !glyph_cell(glyph, col, row - 1))) level += 0.15;
      if ((dx > BLOCK - 3 && !glyph_cell(glyph, col + 1, row)) || (dy > BLOCK - 3 && !glyph_cell(glyph, col, row + 1)))
        level -= 0.4;
      if (std::abs((x + y) - glint_at) < 9) level += 0.3;
      p[y * ANM_WIDTH + x] = logo_colour(LogoRamp::gold, level);
    }
  }
}

// Letter i falls from above the picture, starting at frame 2i, and lands
// after five frames.
void paint_name(AnmPicture& p, int32_t f) {
  const double glint_at = f < 14 ? -100 : 40 + (f - 14) * 48.0;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t t = std::clamp(f - 2 * i, 0, 5);
    if (f < 2 * i) continue;
    const int32_t drop = (5 - t) * (5 - t) * 6;
    for (int32_t cell = 0; cell < 35; ++cell) {
      const int32_t col = cell % 5, row = cell / 5;
      if (!glyph_cell(NAME_GLYPHS[i], col, row)) continue;
      const int32_t x = NAME_LEFT + i * LETTER_STEP + col * BLOCK;
      paint_cell(p, NAME_GLYPHS[i], col, row, x, NAME_TOP + row * BLOCK - drop, glint_at);
    }
  }
  // Under the name, once it stands: a brick-red bar.
  if (f >= 12) {
    const int32_t width = std::min(f - 11, 6) * (6 * LETTER_STEP) / 6;
    for (int32_t y = NAME_TOP + 7 * BLOCK + 6; y < NAME_TOP + 7 * BLOCK + 12; ++y)
      for (int32_t x = (ANM_WIDTH - width) / 2; x < (ANM_WIDTH + width) / 2; ++x)
        p[y * ANM_WIDTH + x] = logo_colour(LogoRamp::brick, 0.75 - 0.1 * (y - NAME_TOP - 7 * BLOCK - 6));
  }
}

AnmPicture draw_logo_frame(int32_t f) {
  AnmPicture p(ANM_IMAGE_BYTES, 0);
  paint_sky_and_city(p, f);
  paint_planet(p, f);
  paint_name(p, f);
  return p;
}

}  // namespace

const std::vector<SampleCutscene>& sample_cutscenes() { return SCENES; }

AnmMovie sample_cutscene_movie(const SampleCutscene& scene) {
  AnmMovie movie;
  const bool logo = scene.type == LOGO_TYPE;
  if (logo)
    make_logo_palette(movie);
  else
    make_palette(movie, scene.type);
  movie.frames_per_second = 10;
  for (int32_t f = 0; f < scene.frames; ++f) movie.frames.push_back(logo ? draw_logo_frame(f) : draw_frame(scene, f));
  return movie;
}

}  // namespace sampledata
