// "lookup.dat": a count byte, that many remap records (a remap number and
// 256 colour indices), then five palettes of 256 x (red, green, blue) with
// 6-bit components. Every remap is a recolouring of the sample palette
// through its nearest colours; index 255, the transparent one, stays itself.
#include "lookup_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine_data.h"

namespace sampledata {

namespace {

struct Rgb {
  double r, g, b;
};

using Recolour = std::function<Rgb(const Rgb&)>;

double luminance(const Rgb& c) { return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b; }

// The colour's brightness carried by a tint (components 0..63 at full light).
Recolour tinted(Rgb tint) {
  return [tint](const Rgb& c) {
    double l = luminance(c) / 63;
    return Rgb{tint.r * l, tint.g * l, tint.b * l};
  };
}

// Half the colour, half its brightness in the tint: keeps some of the detail.
Recolour washed(Rgb tint) {
  return [tint](const Rgb& c) {
    Rgb t = tinted(tint)(c);
    return Rgb{(c.r + t.r) / 2, (c.g + t.g) / 2, (c.b + t.b) / 2};
  };
}

Recolour scaled(double r, double g, double b, Rgb lift = {0, 0, 0}) {
  return [=](const Rgb& c) { return Rgb{c.r * r + lift.r, c.g * g + lift.g, c.b * b + lift.b}; };
}

struct Remap {
  uint8_t number;
  Recolour recolour;
};

// Remap 1 freezes, 2 glows hot, 6 and 7 are sickly, 8 violet, 9..16 are the
// player colours, 22 the shadowed variant.
std::vector<Remap> remaps() {
  return {
      {1, washed({30, 50, 63})},   {2, tinted({63, 22, 8})},    {6, tinted({50, 48, 40})},
      {7, washed({20, 63, 14})},   {8, tinted({44, 20, 63})},   {9, washed({24, 40, 63})},
      {10, washed({63, 18, 14})},  {11, washed({22, 60, 20})},  {12, washed({63, 58, 16})},
      {13, washed({50, 22, 60})},  {14, washed({63, 40, 10})},  {15, washed({14, 56, 54})},
      {16, tinted({48, 48, 48})},  {22, scaled(0.55, 0.55, 0.6)},
  };
}

// Water, night vision, and the three palettes of the title and end screens.
std::array<Recolour, 5> screen_palettes() {
  return {
      scaled(0.55, 0.78, 1.0, {0, 3, 9}),
      tinted({16, 63, 20}),
      scaled(1.06, 1.0, 0.9),
      washed({63, 50, 34}),
      scaled(0.8, 0.78, 0.95),
  };
}

Rgb palette_colour(const std::array<uint8_t, 768>& palette, int c) {
  return {double(palette[3 * c]), double(palette[3 * c + 1]), double(palette[3 * c + 2])};
}

uint8_t component(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); }

}  // namespace

void add_lookup_file(GroupWriter& grp) {
  use_sample_palette();
  std::array<uint8_t, 768> base = sample_palette();
  std::vector<Remap> records = remaps();
  std::vector<uint8_t> out{static_cast<uint8_t>(records.size())};
  for (const Remap& remap : records) {
    out.push_back(remap.number);
    for (int c = 0; c < 256; ++c) {
      Rgb t = c == 255 ? Rgb{} : remap.recolour(palette_colour(base, c));
      out.push_back(c == 255 ? uint8_t{255} : sample_colour(t.r, t.g, t.b));
    }
  }
  for (const Recolour& recolour : screen_palettes()) {
    for (int c = 0; c < 256; ++c) {
      // Colour 255 is black in every palette, as the game shows it.
      Rgb t = c == 255 ? Rgb{} : recolour(palette_colour(base, c));
      out.insert(out.end(), {component(t.r), component(t.g), component(t.b)});
    }
  }
  grp.add("LOOKUP.DAT", std::move(out));
}

}  // namespace sampledata
