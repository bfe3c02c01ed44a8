#pragma once
// The renderer's inner loops. Every pixel of a view, a sprite, a screen tile
// or the textured map is written by one of them. Per-pixel values come as
// arguments; per-surface values sit in the setter records below, filled once
// before a run of calls (by the setters or directly by the drawing code).
//
// The loops test nothing: the caller keeps every row and column it asks for
// inside the frame and every texel inside the tile.
//
// Conventions:
// - The frame is 8-bit palette indices; column loops step by `frame_pitch`,
//   span loops by one byte.
// - Textures are column-major. A column loop reads column[v >> shift] with
//   shift = 32 - ceil(log2(tile height)), so v wraps every 2^(32 - shift) rows.
// - Span loops read texel ((u >> (32 - xb)) << yb) | (v >> (32 - yb)), with
//   xb, yb the log2 of the tile's width and height (u alone when yb is 0).
// - The output is shade_row[texel], shade_row a 256-byte row of a shade set.
// - Masked loops leave the pixel alone where the texel is 255.
// - Translucent loops mix new = shade_row[texel] over the frame's old pixel
//   through loop_translucency_table[old * 256 + new], or [new * 256 + old]
//   while translucency_reversed is 1; texel 255 stays transparent.
#include <cstdint>

namespace tolmar {

// Bytes per frame row as the column loops step; 320 before the first video
// mode, changed by the video set-up and by rendering into a tile.
extern int32_t frame_pitch;

// Translucency, shared by every translucent loop. The table is the loaded
// palette's; set when "palette.dat" is read.
extern const uint8_t* loop_translucency_table;
extern int32_t translucency_reversed;

// Flat spans and the textured map, drawn right to left.
struct OpaqueSpanRecord {
  const uint8_t* texture;
  const uint8_t* shade_base;  // first row of a shade set; the span adds its row offset
  int32_t xb;
  int32_t yb;
  int32_t u_step;
  int32_t v_step;
};
extern OpaqueSpanRecord opaque_span;

// Texture bits of the masked and of the translucent span loops.
struct SpanBitsRecord {
  int32_t xb;
  int32_t yb;
};
extern SpanBitsRecord masked_span_bits;
extern SpanBitsRecord translucent_span_bits;

// Shade row and steps of the masked and translucent span loops.
struct SpanParameterRecord {
  const uint8_t* shade_row;
  int32_t u_step;
  int32_t v_step;
};
extern SpanParameterRecord span_parameters;

// Row shifts of the column loops.
extern int32_t opaque_column_shift;
extern int32_t masked_column_shift;
extern int32_t translucent_column_shift;

// The two-column translucent loop; it stores both columns' final coordinates
// back into left_v and right_v.
struct TranslucentPairRecord {
  int32_t column_shift;
  const uint8_t* left_shade_row;
  const uint8_t* right_shade_row;
  uint32_t left_v;
  uint32_t right_v;
};
extern TranslucentPairRecord translucent_pair;

// Four adjacent columns drawn in one pass, each with its own texture column,
// coordinate, step and shade row; the loops store the final coordinates back.
struct FourColumnRecord {
  const uint8_t* column[4];
  uint32_t v[4];
  int32_t v_step[4];
  const uint8_t* shade_row[4];
};
extern FourColumnRecord four_columns;

// The sloped-plane column loop. The numerators are the values the loop
// multiplies by each pixel's reciprocal; the depth numerator steps by
// depth_step >> 3 per pixel.
struct SlopeRecord {
  int32_t xb;
  int32_t yb;
  const uint8_t* texture;
  int32_t row_step;  // bytes per pixel, negative when the loop climbs the screen
  int32_t u_numerator;
  int32_t v_numerator;
  int32_t depth;
  int32_t depth_step;
};
extern SlopeRecord slope_span;

// Voxel slabs.
struct SlabRecord {
  int32_t pitch;
  const uint8_t* shade_row;
};
extern SlabRecord slab;

// A picture walked at any angle through its column-major pixels: each step
// moves the source by `step`, plus `carry_step` when the texture column's
// fraction carries and plus 1 when the texture row's fraction carries.
// Fractions hold their 16 bits in the high half of a 32-bit value, so a carry
// is the unsigned overflow.
struct SteppedSourceRecord {
  const uint8_t* shade_row;
  uint32_t row_fraction_step;
  uint32_t column_fraction_step;
  int32_t step;
  int32_t carry_step;
};
// Translucent scaled screen-tile columns.
extern SteppedSourceRecord stretch_column;
// Rotated screen-tile rows: the one-way form (only the row fraction), the
// two-way opaque and the two-way masked forms.
extern SteppedSourceRecord stepped_row;
extern SteppedSourceRecord stepped_row_two_way;
extern SteppedSourceRecord stepped_row_two_way_masked;

// Setters: each only stores its arguments in its record.
void set_frame_pitch(int32_t pitch);
void set_loop_translucency_table(const uint8_t* table);
void set_translucency_order();     // translucency_reversed = 0
void set_translucency_reversed();  // translucency_reversed = 1
void set_span_texture(int32_t xb, int32_t yb, const uint8_t* texture);
void set_span_shade_base(const uint8_t* shade_base);
void set_span_steps(int32_t u_step, int32_t v_step);
void set_masked_span_bits(int32_t xb, int32_t yb);
void set_translucent_span_bits(int32_t xb, int32_t yb);
void set_column_shift(int32_t shift);
void set_masked_column_shift(int32_t shift);
void set_translucent_column_shift(int32_t shift);
void setup_translucent_column_pair(int32_t shift, const uint8_t* left_shade_row, const uint8_t* right_shade_row);
// bits = xb | yb << 8.
void setup_slope_span(int32_t bits, const uint8_t* texture, int32_t row_step);
void set_slab_pitch_and_shade(int32_t pitch, const uint8_t* shade_row);
void setup_stretch_column_translucent(const uint8_t* shade_row, int32_t step, int32_t carry_step,
                                      uint32_t row_fraction_step, uint32_t column_fraction_step);
void setup_stepped_row(const uint8_t* shade_row, int32_t step, uint32_t row_fraction_step);
void setup_stepped_row_two_way(const uint8_t* shade_row, int32_t step, int32_t carry_step,
                               uint32_t row_fraction_step, uint32_t column_fraction_step);
void setup_stepped_row_two_way_masked(const uint8_t* shade_row, int32_t step, int32_t carry_step,
                                      uint32_t row_fraction_step, uint32_t column_fraction_step);

// Column loops. The single-column loops take the row count minus one (n + 1
// rows) and return the coordinate after the last row.
void draw_four_columns(int32_t n, uint8_t* frame);
uint32_t draw_column(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v, const uint8_t* column,
                     uint8_t* frame);
void draw_four_masked_columns(int32_t n, uint8_t* frame);
uint32_t draw_masked_column(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v,
                            const uint8_t* column, uint8_t* frame);
uint32_t draw_translucent_masked_column(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v,
                                        const uint8_t* column, uint8_t* frame);
// Two adjacent columns over `rows` rows: the left one at `frame`, the right
// one at frame + 1, each through its own shade row of the pair record.
void draw_two_translucent_columns(uint32_t left_v, int32_t left_step, const uint8_t* left_column,
                                  uint32_t right_v, int32_t right_step, const uint8_t* right_column,
                                  int32_t rows, uint8_t* frame);

// Span loops. `n` and `count_shifted` hold the pixel count minus one (the
// latter in its high 16 bits).
void draw_span_leftward(int32_t n, int32_t shade_offset, uint32_t v, uint32_t u, uint8_t* frame);
enum class SpanMode : int32_t { masked = 0, translucent = 1 };
void span_loop_worker(SpanMode mode, const uint8_t* texture, uint32_t u, int32_t count_shifted, uint32_t v,
                      uint8_t* frame);
void draw_masked_span(const uint8_t* texture, uint32_t u, int32_t count_shifted, uint32_t v, uint8_t* frame);

// n pixels of a sloped plane, each through the shade row its table entry
// points at; the entry moves back one per pixel as the loop climbs.
void draw_slope_span(uint8_t* frame, const uint8_t* const* shade_entry, int32_t n, uint32_t u, uint32_t v);

// n rows of a voxel slab, each `width` bytes of one shaded texel column[v >> 16].
void fill_slab_rows(int32_t width, uint32_t v, int32_t n, int32_t v_step, const uint8_t* column,
                    uint8_t* frame);

// Translucent screen-tile column down the frame; takes the row count plus
// one (n - 1 rows).
void draw_stretch_column_translucent(int32_t n, uint32_t row_fraction, uint32_t column_fraction,
                                     const uint8_t* source, uint8_t* frame);
// n pixels right to left, ending just before frame_end.
void draw_stepped_row(int32_t n, const uint8_t* source, uint32_t row_fraction, uint8_t* frame_end);
void draw_stepped_row_two_way(int32_t n, const uint8_t* source, uint32_t row_fraction, uint32_t column_fraction,
                              uint8_t* frame_end);
void draw_stepped_row_two_way_masked(int32_t n, const uint8_t* source, uint32_t row_fraction,
                                     uint32_t column_fraction, uint8_t* frame_end);

}  // namespace tolmar
