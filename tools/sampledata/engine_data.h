#pragma once
// The engine's data files: the palette with its shade and translucency
// tables, the fixed tables with the two engine fonts, and the art files.
#include <array>
#include <cstdint>

#include "grp_writer.h"

namespace sampledata {

// 256 x (red, green, blue), 6-bit components.
std::array<uint8_t, 768> sample_palette();
// The overhead map draws its walls in this palette index over the view: the
// sample palette gives it a bright colour of its own, and the stone ramp whose
// ninth step it would be skips it, so the lines stand out from the walls.
inline constexpr int MAP_LINE_INDEX = 24;
// Loads the sample palette into the engine's nearest-colour search.
void use_sample_palette();
// The sample palette's nearest colour of a 6-bit colour (rounded, clamped).
uint8_t sample_colour(double r, double g, double b);

void add_palette_file(GroupWriter& grp);
void add_tables_file(GroupWriter& grp);
void add_art_files(GroupWriter& grp);

// The engine fonts: one byte a glyph row, top row first.
void draw_font_8x8(uint8_t glyphs[128][8]);
void draw_font_small(uint8_t glyphs[128][8]);

}  // namespace sampledata
