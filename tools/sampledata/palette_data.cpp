// "palette.dat": a palette of 16 colour ramps, 32 shade rows darkening toward
// black and a translucency table, both found with the engine's own
// nearest-colour rule so that they agree with remaps built at run time.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/palette.h"
#include "engine_data.h"

namespace sampledata {

namespace {

constexpr int SHADE_ROWS = 32;

struct Rgb {
  double r, g, b;
};

// Each ramp runs from its dark end (step 0) through its main colour
// (step 10) to its light end (step 15).
struct Ramp {
  Rgb dark, main, light;
};

constexpr Ramp RAMPS[16] = {
    {{0, 0, 0}, {42, 42, 42}, {63, 63, 63}},    // grey
    {{4, 3, 2}, {40, 34, 26}, {58, 54, 46}},    // stone
    {{4, 1, 1}, {44, 14, 10}, {60, 36, 30}},    // brick
    {{5, 2, 0}, {58, 30, 6}, {63, 50, 30}},     // orange
    {{5, 5, 0}, {58, 54, 12}, {63, 63, 44}},    // yellow
    {{3, 4, 1}, {32, 36, 12}, {50, 54, 34}},    // olive
    {{0, 4, 0}, {14, 46, 12}, {40, 63, 36}},    // green
    {{0, 4, 4}, {8, 40, 36}, {36, 60, 56}},     // teal
    {{2, 4, 7}, {24, 40, 60}, {50, 58, 63}},    // sky
    {{0, 0, 6}, {10, 16, 56}, {36, 44, 63}},    // blue
    {{2, 0, 6}, {26, 14, 46}, {48, 40, 60}},    // violet
    {{6, 3, 2}, {56, 38, 30}, {63, 56, 50}},    // skin
    {{3, 2, 1}, {34, 20, 8}, {52, 38, 22}},     // wood
    {{2, 3, 4}, {28, 32, 38}, {50, 54, 58}},    // steel
    {{2, 2, 1}, {24, 26, 14}, {42, 44, 30}},    // moss
    {{8, 0, 0}, {63, 24, 0}, {63, 63, 40}},     // fire (15 steps; index 255 is black)
};

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb ramp_step(const Ramp& ramp, int step, int steps) {
  int main_step = steps * 10 / 16;
  if (step <= main_step) return mix(ramp.dark, ramp.main, double(step) / main_step);
  return mix(ramp.main, ramp.light, double(step - main_step) / (steps - 1 - main_step));
}

uint8_t component(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); }

uint8_t nearest(int r, int g, int b) { return static_cast<uint8_t>(tolmar::nearest_palette_colour(r, g, b)); }

void put_u16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

}  // namespace

std::array<uint8_t, 768> sample_palette() {
  std::array<uint8_t, 768> palette{};
  for (int ramp = 0; ramp < 16; ++ramp) {
    // The last ramp leaves index 255 black: the transparent index of masked
    // pictures, which the game shows black.
    int steps = ramp == 15 ? 15 : 16;
    for (int step = 0; step < steps; ++step) {
      Rgb c = ramp_step(RAMPS[ramp], step, steps);
      int i = ramp * 16 + step;
      palette[3 * i] = component(c.r);
      palette[3 * i + 1] = component(c.g);
      palette[3 * i + 2] = component(c.b);
    }
  }
  palette[3 * MAP_LINE_INDEX] = 63;
  palette[3 * MAP_LINE_INDEX + 1] = 30;
  palette[3 * MAP_LINE_INDEX + 2] = 63;
  return palette;
}

void use_sample_palette() {
  std::array<uint8_t, 768> palette = sample_palette();
  std::copy(palette.begin(), palette.end(), tolmar::base_palette);
  tolmar::build_colour_grid(tolmar::COLOUR_WEIGHT_RED, tolmar::COLOUR_WEIGHT_GREEN, tolmar::COLOUR_WEIGHT_BLUE);
}

uint8_t sample_colour(double r, double g, double b) { return nearest(component(r), component(g), component(b)); }

void add_palette_file(GroupWriter& grp) {
  use_sample_palette();
  const uint8_t* pal = tolmar::base_palette;
  std::vector<uint8_t> out(pal, pal + 768);
  put_u16(out, SHADE_ROWS);
  // Row 0 is the colours themselves; the last row is black.
  for (int row = 0; row < SHADE_ROWS; ++row) {
    for (int c = 0; c < 256; ++c) {
      if (row == 0) {
        out.push_back(static_cast<uint8_t>(c));
        continue;
      }
      int keep = SHADE_ROWS - 1 - row;
      out.push_back(nearest(pal[3 * c] * keep / (SHADE_ROWS - 1), pal[3 * c + 1] * keep / (SHADE_ROWS - 1),
                            pal[3 * c + 2] * keep / (SHADE_ROWS - 1)));
    }
  }
  // Entry [a * 256 + b]: a third of colour a and two thirds of colour b.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      auto mixed = [&](int k) { return (pal[3 * a + k] + 2 * pal[3 * b + k] + 1) / 3; };
      out.push_back(nearest(mixed(0), mixed(1), mixed(2)));
    }
  }
  grp.add("palette.dat", std::move(out));
}

}  // namespace sampledata
