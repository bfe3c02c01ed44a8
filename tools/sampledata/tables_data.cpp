// "tables.dat": the sine by angle, the stored half of the arctangent, the two
// engine fonts and the brightness curves.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine_data.h"

namespace sampledata {

namespace {

void put_i16(std::vector<uint8_t>& out, long v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void add_sine(std::vector<uint8_t>& out) {
  for (int a = 0; a < 2048; ++a) put_i16(out, std::lround(16384.0 * std::sin(2.0 * std::numbers::pi * a / 2048.0)));
}

// Entry 640 + q holds the angle of the slope (q + 1/2) / 160, in angle units
// times 64; the file holds q = -640..-1 and the engine mirrors the rest.
void add_arctangent(std::vector<uint8_t>& out) {
  const double units_per_radian = 2048.0 * 64.0 / (2.0 * std::numbers::pi);
  for (int i = 0; i < 640; ++i) put_i16(out, std::lround(std::atan((i - 640 + 0.5) / 160.0) * units_per_radian));
}

void add_font(std::vector<uint8_t>& out, void (*draw)(uint8_t[128][8])) {
  uint8_t glyphs[128][8] = {};
  draw(glyphs);
  for (auto& glyph : glyphs) out.insert(out.end(), glyph, glyph + 8);
}

// Level 0 leaves a component as it is; each level above lifts the dark and
// middle components further, along a power curve.
void add_brightness(std::vector<uint8_t>& out) {
  for (int level = 0; level < 16; ++level) {
    double exponent = 1.0 / (1.0 + level / 10.0);
    for (int c = 0; c < 64; ++c) {
      out.push_back(static_cast<uint8_t>(std::clamp(std::lround(63.0 * std::pow(c / 63.0, exponent)), 0L, 63L)));
    }
  }
}

}  // namespace

void add_tables_file(GroupWriter& grp) {
  std::vector<uint8_t> out;
  add_sine(out);
  add_arctangent(out);
  add_font(out, draw_font_8x8);
  add_font(out, draw_font_small);
  add_brightness(out);
  grp.add("tables.dat", std::move(out));
}

}  // namespace sampledata
