/*
 * Writes palette-index pixels into the frame for columns, spans, slopes, slabs and stepped
 * pictures. A coordinate or a moving source pointer picks a texel, a shade row turns it into a
 * colour, and the translucent loops then mix that colour with the pixel already there. The setters
 * fill global records that the draw functions read when called, so a record must be filled before
 * the draw that uses it and refilled when the surface changes. The opaque and masked column draws,
 * the leftward span and the slope span run a copy of their loop compiled for the current shift or
 * bit counts. In column and span loops the unsigned 32-bit overflow of a coordinate makes the tile
 * repeat.
 */
#include "pixel_loops.h"

#include <bit>
#include <cstring>
#include <utility>

#include "engine_math.h"

namespace tolmar {

int32_t frame_pitch = 320;
// Null until it is set, and the translucent loops index it without a test, so it must be set
// before the first translucent draw.
const uint8_t* loop_translucency_table;
int32_t translucency_reversed;
OpaqueSpanRecord opaque_span;
SpanBitsRecord masked_span_bits;
SpanBitsRecord translucent_span_bits;
SpanParameterRecord span_parameters;
// Shared by draw_column and draw_four_columns, as masked_column_shift is by the two masked ones,
// so a change for one loop also changes the tile height the other assumes.
int32_t opaque_column_shift;
int32_t masked_column_shift;
int32_t translucent_column_shift;
TranslucentPairRecord translucent_pair;
FourColumnRecord four_columns;
SlopeRecord slope_span;
SlabRecord slab;
SteppedSourceRecord stretch_column;
SteppedSourceRecord stepped_row;
SteppedSourceRecord stepped_row_two_way;
SteppedSourceRecord stepped_row_two_way_masked;

namespace {

// Compared with the raw texel, before shading: a texel that shades to colour 255 is still written.
constexpr uint8_t TRANSPARENT = 255;
// The four-column loop stores four frame bytes as one word.
static_assert(std::endian::native == std::endian::little);

// Shifts through 64 bits: a shift of 32 (a texture dimension of one texel,
// or no row bits at all) gives 0 instead of undefined behaviour.
inline uint32_t shifted_down(uint32_t value, int32_t shift) { return static_cast<uint32_t>(uint64_t{value} >> shift); }

// Column-major index from the top xb bits of u and the top yb bits of v. The OR acts as an
// addition because the row part stays below 1 << yb. With xb = yb = 6, u = 0x40000000 is column 16
// and v = 0x80000000 is row 32, giving 16 * 64 + 32 = 1056.
inline uint32_t span_texel(uint32_t u, uint32_t v, int32_t xb, int32_t yb) {
  return (shifted_down(u, 32 - xb) << yb) | shifted_down(v, 32 - yb);
}

// A loop's shift or bit count, known when it is compiled (the usual tile
// sizes: constant shifts are several times cheaper) or only when it runs.
template <int32_t V>
struct Fixed {
  // Static here and an ordinary member in Runtime, yet both are read as `.value`, so one loop body
  // serves both.
  static constexpr int32_t value = V;
};
struct Runtime {
  int32_t value;
};

// Calls the loop with v as a Fixed constant when it lies in FIRST..LAST,
// else as a Runtime value.
template <int32_t FIRST, int32_t LAST, class Loop>
decltype(auto) with_constant(int32_t v, Loop&& loop) {
  // Ends the recursion at compile time; with a plain if, instantiation would never stop. For the
  // range 16..32, a v of 26 fails ten tests and then runs Fixed<26>, while 33 fails all seventeen
  // and runs Runtime{33}.
  if constexpr (FIRST > LAST) {
    return loop(Runtime{v});
  } else {
    if (v == FIRST) return loop(Fixed<FIRST>{});
    return with_constant<FIRST + 1, LAST>(v, std::forward<Loop>(loop));
  }
}

// Column shifts of tiles from 1 to 65536 rows high; span bits of sides up to 256.
template <class Loop>
decltype(auto) with_column_shift(int32_t shift, Loop&& loop) {
  return with_constant<16, 32>(shift, std::forward<Loop>(loop));
}
template <class Loop>
decltype(auto) with_span_bits(int32_t xb, int32_t yb, Loop&& loop) {
  // Each side has nine constants and one Runtime form, so a loop passed here is compiled 100
  // times. Widening either range multiplies the code size accordingly.
  return with_constant<0, 8>(xb, [&](auto x) { return with_constant<0, 8>(yb, [&](auto y) { return loop(x, y); }); });
}

// The same index as span_texel, but with Fixed arguments the shifts become constants. The two must
// stay in step, as both read the same tile layout.
template <class X, class Y>
inline uint32_t texel_at(uint32_t u, uint32_t v, X xb, Y yb) {
  return (shifted_down(u, 32 - xb.value) << yb.value) | shifted_down(v, 32 - yb.value);
}

// The translucency table and order, taken once per call.
struct Mixer {
  const uint8_t* table = loop_translucency_table;
  bool reversed = translucency_reversed != 0;
  uint8_t operator()(uint8_t old_colour, uint8_t new_colour) const {
    // The operands are promoted to int before the multiplication, so the index spans 0..65535. For
    // old 3 and new 5 it is 773 in normal order and 1283 when reversed.
    return reversed ? table[new_colour * 256 + old_colour] : table[old_colour * 256 + new_colour];
  }
};

// Adds a fraction step held in the high 16 bits; true on the carry.
inline bool add_fraction(uint32_t& fraction, uint32_t step) {
  fraction += step;
  // An unsigned sum is smaller than the step exactly when it overflowed: 0xC0000000 + 0x80000000
  // leaves 0x40000000, a carry. A step of 0 never carries.
  return fraction < step;
}

// How far a stepped source moves after one pixel.
inline int32_t source_advance(const SteppedSourceRecord& r, uint32_t& row_fraction, uint32_t& column_fraction) {
  // Both carries can fall on the same pixel and then add up: step 128 with carry_step 64 moves 128
  // + 64 + 1 = 193 bytes. The fractions are references because they must persist from pixel to
  // pixel.
  int32_t advance = r.step;
  if (add_fraction(column_fraction, r.column_fraction_step)) advance += r.carry_step;
  if (add_fraction(row_fraction, r.row_fraction_step)) advance += 1;
  return advance;
}

// The record's fields are copied out first: every frame byte written could
// otherwise alias them and force a reload per row.
template <bool MASKED, class Shift>
void four_column_rows(int32_t n, uint8_t* frame, Shift shift_value) {
  const int32_t shift = shift_value.value;
  FourColumnRecord& r = four_columns;
  const int32_t pitch = frame_pitch;
  const uint8_t *c0 = r.column[0], *c1 = r.column[1], *c2 = r.column[2], *c3 = r.column[3];
  const uint8_t *h0 = r.shade_row[0], *h1 = r.shade_row[1], *h2 = r.shade_row[2], *h3 = r.shade_row[3];
  uint32_t v0 = r.v[0], v1 = r.v[1], v2 = r.v[2], v3 = r.v[3];
  // Signed steps become unsigned so that adding a negative one wraps and walks up the texture
  // without signed overflow.
  const uint32_t s0 = r.v_step[0], s1 = r.v_step[1], s2 = r.v_step[2], s3 = r.v_step[3];
  for (int32_t i = 0; i < n; ++i, frame += pitch) {
    uint8_t t0 = c0[shifted_down(v0, shift)];
    uint8_t t1 = c1[shifted_down(v1, shift)];
    uint8_t t2 = c2[shifted_down(v2, shift)];
    uint8_t t3 = c3[shifted_down(v3, shift)];
    // Masked columns need four separate stores, since a whole word would overwrite the pixels that
    // must show through.
    if (MASKED) {
      if (t0 != TRANSPARENT) frame[0] = h0[t0];
      if (t1 != TRANSPARENT) frame[1] = h1[t1];
      if (t2 != TRANSPARENT) frame[2] = h2[t2];
      if (t3 != TRANSPARENT) frame[3] = h3[t3];
    } else {
      // One store of the four bytes, first column lowest.
      const uint32_t word = uint32_t{h0[t0]} | uint32_t{h1[t1]} << 8 | uint32_t{h2[t2]} << 16 | uint32_t{h3[t3]} << 24;
      // memcpy is used because frame may have any alignment; it also avoids writing bytes through
      // a pointer of another type.
      std::memcpy(frame, &word, sizeof word);
    }
    v0 += s0;
    v1 += s1;
    v2 += s2;
    v3 += s3;
  }
  // Stored back so that a later call continues where this one stopped. With n of 0 or less the
  // coordinates return unchanged.
  r.v[0] = v0;
  r.v[1] = v1;
  r.v[2] = v2;
  r.v[3] = v3;
}

// One column of rows + 1 pixels, two rows per iteration.
template <bool MASKED, class Shift>
uint32_t column_rows(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v, const uint8_t* column,
                     uint8_t* frame, Shift shift_value) {
  const int32_t shift = shift_value.value;
  const int32_t pitch = frame_pitch;
  const uint32_t step = static_cast<uint32_t>(v_step);
  // n = 4 means five rows: two passes of the pair loop, then the single row below. n = -1 draws
  // nothing and returns v as it came.
  int32_t rows = n + 1;
  for (; rows >= 2; rows -= 2, frame += 2 * pitch) {
    uint8_t a = column[shifted_down(v, shift)];
    // The second row's coordinate is computed from v, which then moves once by two steps; the
    // result equals stepping per row because the arithmetic is modulo 2^32.
    uint8_t b = column[shifted_down(v + step, shift)];
    if (!MASKED || a != TRANSPARENT) frame[0] = shade_row[a];
    if (!MASKED || b != TRANSPARENT) frame[pitch] = shade_row[b];
    v += 2 * step;
  }
  if (rows == 1) {
    uint8_t a = column[shifted_down(v, shift)];
    if (!MASKED || a != TRANSPARENT) frame[0] = shade_row[a];
    v += step;
  }
  return v;
}

// The loops proper take everything by value: values held by reference could
// be written by any frame byte and would be reloaded per pixel.
// Pixels are written one at a time up to a 4-byte boundary, then four to a
// word, then the rest one at a time.
template <class X, class Y>
void span_leftward(X xb, Y yb, int32_t n, const uint8_t* texture, const uint8_t* shade, uint32_t u, uint32_t v,
                   uint32_t u_step, uint32_t v_step, uint8_t* frame) {
  // The leftmost pixel, which is included, so n + 1 pixels are written.
  uint8_t* const last = frame - n;
  // Gives the colour at the current coordinate and then steps back, since the span runs from right
  // to left. Each call changes u and v, so calls must happen in pixel order.
  auto next = [&]() __attribute__((always_inline)) {
    uint8_t colour = shade[texture[texel_at(u, v, xb, yb)]];
    u -= u_step;
    v -= v_step;
    return colour;
  };
  // Stops once frame is the last byte of an aligned word. Starting at address 0x1005 with n = 9,
  // it writes 0x1005 and 0x1004 singly; two words then cover 0x1003 down to 0xFFC, ten pixels in
  // all.
  for (; frame >= last && (reinterpret_cast<uintptr_t>(frame + 1) & 3) != 0; --frame) *frame = next();
  for (; frame - 3 >= last; frame -= 4) {
    // The first colour belongs to the rightmost pixel, the highest address, hence the top byte on
    // a little-endian machine. The four calls stand in separate statements because the operands of
    // one | expression have no fixed order of evaluation.
    uint32_t word = uint32_t{next()} << 24;
    word |= uint32_t{next()} << 16;
    word |= uint32_t{next()} << 8;
    word |= next();
    std::memcpy(frame - 3, &word, sizeof word);
  }
  for (; frame >= last; --frame) *frame = next();
}

// Values that stay constant along one slope span, bundled so that they can be passed by value.
struct SlopeSteps {
  int32_t row_step;
  int32_t depth_step;
  uint32_t u_numerator;
  uint32_t v_numerator;
};

// Perspective is worked out for each pixel: the depth selects a reciprocal, which scales both
// numerators before they are added to the starting u and v. Those starts are never stepped; only
// depth, frame and shade_entry move.
template <class X, class Y>
void slope_pixels(X xb, Y yb, SlopeSteps s, const uint8_t* texture, uint8_t* frame,
                  const uint8_t* const* shade_entry, int32_t n, uint32_t u, uint32_t v, int32_t depth) {
  for (int32_t i = 0; i < n; ++i, frame += s.row_step, --shade_entry, depth += s.depth_step) {
    uint32_t reciprocal = static_cast<uint32_t>(reciprocal_lookup(depth >> 6));
    // Products and sums wrap modulo 2^32, which fits texel_at, as it uses only the top bits.
    uint32_t texel = texel_at(u + reciprocal * s.u_numerator, v + reciprocal * s.v_numerator, xb, yb);
    *frame = (*shade_entry)[texture[texel]];
  }
}

// n pixels of a stepped source, the frame moving by `frame_step`; the source
// moves between pixels only, never past the last one.
template <bool MASKED, bool TRANSLUCENT>
void stepped_source_pixels(const SteppedSourceRecord& r, int32_t n, const uint8_t* source, uint32_t row_fraction,
                           uint32_t column_fraction, uint8_t* frame, int32_t frame_step) {
  // Needed because the first pixel is read and written before the loop; without it a count of zero
  // would still draw one.
  if (n <= 0) return;
  const Mixer mix;
  const uint8_t* shade_row = r.shade_row;
  // With TRANSLUCENT set, texel 255 is skipped whatever MASKED says; MASKED matters only for the
  // plain store.
  auto put = [&](uint8_t t) {
    if (TRANSLUCENT) {
      if (t != TRANSPARENT) *frame = mix(*frame, shade_row[t]);
    } else if (!MASKED || t != TRANSPARENT) {
      *frame = shade_row[t];
    }
  };
  put(*source);
  for (int32_t i = 1; i < n; ++i) {
    // Frame and source move before the pixel is drawn, so n pixels take n - 1 moves and the source
    // pointer is not advanced past the last texel read.
    frame += frame_step;
    source += source_advance(r, row_fraction, column_fraction);
    put(*source);
  }
}

}  // namespace

void set_frame_pitch(int32_t pitch) { frame_pitch = pitch; }
void set_loop_translucency_table(const uint8_t* table) { loop_translucency_table = table; }
void set_translucency_order() { translucency_reversed = 0; }
void set_translucency_reversed() { translucency_reversed = 1; }

void set_span_texture(int32_t xb, int32_t yb, const uint8_t* texture) {
  opaque_span.xb = xb;
  opaque_span.yb = yb;
  opaque_span.texture = texture;
}

void set_span_shade_base(const uint8_t* shade_base) { opaque_span.shade_base = shade_base; }

void set_span_steps(int32_t u_step, int32_t v_step) {
  opaque_span.u_step = u_step;
  opaque_span.v_step = v_step;
}

void set_masked_span_bits(int32_t xb, int32_t yb) { masked_span_bits = {xb, yb}; }
void set_translucent_span_bits(int32_t xb, int32_t yb) { translucent_span_bits = {xb, yb}; }
void set_column_shift(int32_t shift) { opaque_column_shift = shift; }
void set_masked_column_shift(int32_t shift) { masked_column_shift = shift; }
void set_translucent_column_shift(int32_t shift) { translucent_column_shift = shift; }

// Leaves left_v and right_v alone: they are results of the draw, which takes its starting
// coordinates as arguments.
void setup_translucent_column_pair(int32_t shift, const uint8_t* left_shade_row, const uint8_t* right_shade_row) {
  translucent_pair.column_shift = shift;
  translucent_pair.left_shade_row = left_shade_row;
  translucent_pair.right_shade_row = right_shade_row;
}

// Fills only part of the record. The numerators, depth and depth_step must be written to
// slope_span directly before drawing. Bits of 0x0706 give xb = 6 and yb = 7, a tile 64 wide and
// 128 high.
void setup_slope_span(int32_t bits, const uint8_t* texture, int32_t row_step) {
  slope_span.xb = bits & 255;
  slope_span.yb = (bits >> 8) & 255;
  slope_span.texture = texture;
  slope_span.row_step = row_step;
}

void set_slab_pitch_and_shade(int32_t pitch, const uint8_t* shade_row) { slab = {pitch, shade_row}; }

void setup_stretch_column_translucent(const uint8_t* shade_row, int32_t step, int32_t carry_step,
                                      uint32_t row_fraction_step, uint32_t column_fraction_step) {
  // The values follow the record's field order, with the fraction steps before the pointer steps,
  // unlike the parameter list.
  stretch_column = {shade_row, row_fraction_step, column_fraction_step, step, carry_step};
}

void setup_stepped_row(const uint8_t* shade_row, int32_t step, uint32_t row_fraction_step) {
  // A zero column step means the column fraction never carries, so the shared loop advances by
  // step or step + 1 only.
  stepped_row = {shade_row, row_fraction_step, 0, step, 0};
}

void setup_stepped_row_two_way(const uint8_t* shade_row, int32_t step, int32_t carry_step,
                               uint32_t row_fraction_step, uint32_t column_fraction_step) {
  stepped_row_two_way = {shade_row, row_fraction_step, column_fraction_step, step, carry_step};
}

void setup_stepped_row_two_way_masked(const uint8_t* shade_row, int32_t step, int32_t carry_step,
                                      uint32_t row_fraction_step, uint32_t column_fraction_step) {
  stepped_row_two_way_masked = {shade_row, row_fraction_step, column_fraction_step, step, carry_step};
}

// Here n is the row count itself, whereas draw_column takes one less than the count.
void draw_four_columns(int32_t n, uint8_t* frame) {
  with_column_shift(opaque_column_shift, [&](auto shift) { four_column_rows<false>(n, frame, shift); });
}

void draw_four_masked_columns(int32_t n, uint8_t* frame) {
  with_column_shift(masked_column_shift, [&](auto shift) { four_column_rows<true>(n, frame, shift); });
}

uint32_t draw_column(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v, const uint8_t* column,
                     uint8_t* frame) {
  return with_column_shift(opaque_column_shift, [&](auto shift) {
    return column_rows<false>(v_step, shade_row, n, v, column, frame, shift);
  });
}

uint32_t draw_masked_column(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v,
                            const uint8_t* column, uint8_t* frame) {
  return with_column_shift(masked_column_shift, [&](auto shift) {
    return column_rows<true>(v_step, shade_row, n, v, column, frame, shift);
  });
}

uint32_t draw_translucent_masked_column(int32_t v_step, const uint8_t* shade_row, int32_t n, uint32_t v,
                                        const uint8_t* column, uint8_t* frame) {
  const Mixer mix;
  const int32_t shift = translucent_column_shift;
  const int32_t pitch = frame_pitch;
  const uint32_t step = static_cast<uint32_t>(v_step);
  // The <= gives n + 1 rows, matching the other single-column loops.
  for (int32_t i = 0; i <= n; ++i, frame += pitch, v += step) {
    uint8_t t = column[shifted_down(v, shift)];
    if (t != TRANSPARENT) *frame = mix(*frame, shade_row[t]);
  }
  return v;
}

void draw_two_translucent_columns(uint32_t left_v, int32_t left_step, const uint8_t* left_column,
                                  uint32_t right_v, int32_t right_step, const uint8_t* right_column,
                                  int32_t rows, uint8_t* frame) {
  const Mixer mix;
  TranslucentPairRecord& r = translucent_pair;
  const int32_t shift = r.column_shift;
  const int32_t pitch = frame_pitch;
  // Here rows is the full count, unlike n in the single-column loops.
  for (int32_t i = 0; i < rows; ++i, frame += pitch) {
    uint8_t a = left_column[shifted_down(left_v, shift)];
    uint8_t b = right_column[shifted_down(right_v, shift)];
    if (a != TRANSPARENT) frame[0] = mix(frame[0], r.left_shade_row[a]);
    if (b != TRANSPARENT) frame[1] = mix(frame[1], r.right_shade_row[b]);
    left_v += static_cast<uint32_t>(left_step);
    right_v += static_cast<uint32_t>(right_step);
  }
  r.left_v = left_v;
  r.right_v = right_v;
}

// v comes before u in this parameter list but after it in span_leftward, so the two are easy to
// swap when editing.
void draw_span_leftward(int32_t n, int32_t shade_offset, uint32_t v, uint32_t u, uint8_t* frame) {
  const OpaqueSpanRecord& r = opaque_span;
  const uint8_t* texture = r.texture;
  const uint8_t* shade = r.shade_base + shade_offset;
  const uint32_t u_step = static_cast<uint32_t>(r.u_step), v_step = static_cast<uint32_t>(r.v_step);
  with_span_bits(r.xb, r.yb,
                 [=](auto xb, auto yb) { span_leftward(xb, yb, n, texture, shade, u, v, u_step, v_step, frame); });
}

void span_loop_worker(SpanMode mode, const uint8_t* texture, uint32_t u, int32_t count_shifted, uint32_t v,
                      uint8_t* frame) {
  const SpanBitsRecord bits = mode == SpanMode::translucent ? translucent_span_bits : masked_span_bits;
  const SpanParameterRecord& r = span_parameters;
  const uint8_t* shade_row = r.shade_row;
  const uint32_t u_step = static_cast<uint32_t>(r.u_step), v_step = static_cast<uint32_t>(r.v_step);
  // Shifting as unsigned keeps a large count positive: 0x00090000 gives 10 pixels and 0xFFFF0000
  // gives 65536. The low 16 bits are ignored, and at least one pixel is drawn.
  const int32_t pixels = static_cast<int32_t>(static_cast<uint32_t>(count_shifted) >> 16) + 1;
  // The mode is tested once, outside the pixel loops. Both modes share span_parameters and run
  // left to right, adding the steps, but each has its own texture bits.
  if (mode == SpanMode::translucent) {
    const Mixer mix;
    for (int32_t i = 0; i < pixels; ++i, ++frame, u += u_step, v += v_step) {
      uint8_t t = texture[span_texel(u, v, bits.xb, bits.yb)];
      if (t != TRANSPARENT) *frame = mix(*frame, shade_row[t]);
    }
    return;
  }
  for (int32_t i = 0; i < pixels; ++i, ++frame, u += u_step, v += v_step) {
    uint8_t t = texture[span_texel(u, v, bits.xb, bits.yb)];
    if (t != TRANSPARENT) *frame = shade_row[t];
  }
}

void draw_masked_span(const uint8_t* texture, uint32_t u, int32_t count_shifted, uint32_t v, uint8_t* frame) {
  span_loop_worker(SpanMode::masked, texture, u, count_shifted, v, frame);
}

void draw_slope_span(uint8_t* frame, const uint8_t* const* shade_entry, int32_t n, uint32_t u, uint32_t v) {
  const SlopeRecord& r = slope_span;
  const uint32_t u_numerator = static_cast<uint32_t>(r.u_numerator);
  const uint32_t v_numerator = static_cast<uint32_t>(r.v_numerator);
  // An arithmetic shift, which rounds down: 80 becomes 10 per pixel and -20 becomes -3.
  const int32_t depth_step = r.depth_step >> 3;
  const int32_t row_step = r.row_step;
  const uint8_t* texture = r.texture;
  // A local copy, so the record keeps its starting depth and a second call begins there again
  // unless the caller changes it.
  int32_t depth = r.depth;
  const SlopeSteps steps{row_step, depth_step, u_numerator, v_numerator};
  with_span_bits(r.xb, r.yb,
                 [=](auto xb, auto yb) { slope_pixels(xb, yb, steps, texture, frame, shade_entry, n, u, v, depth); });
}

void fill_slab_rows(int32_t width, uint32_t v, int32_t n, int32_t v_step, const uint8_t* column,
                    uint8_t* frame) {
  const uint8_t* shade_row = slab.shade_row;
  const int32_t pitch = slab.pitch;
  for (int32_t i = 0; i < n; ++i, frame += pitch, v += static_cast<uint32_t>(v_step)) {
    // v is 16.16 fixed point here, so it does not wrap at the tile height as in the column loops,
    // and v >> 16 must stay inside the column. width must not be negative, because the cast would
    // turn it into a huge size.
    std::memset(frame, shade_row[column[v >> 16]], static_cast<size_t>(width));
  }
}

void draw_stretch_column_translucent(int32_t n, uint32_t row_fraction, uint32_t column_fraction,
                                     const uint8_t* source, uint8_t* frame) {
  // With n = 5 four rows are drawn; n of 1 or less draws none.
  stepped_source_pixels<true, true>(stretch_column, n - 1, source, row_fraction, column_fraction, frame, frame_pitch);
}

void draw_stepped_row(int32_t n, const uint8_t* source, uint32_t row_fraction, uint8_t* frame_end) {
  // The first source pixel lands at frame_end - 1 and later ones go leftward. With step 64, a row
  // fraction step of 0x80000000 and a starting fraction of 0, the source moves 64, 65, 64, 65.
  stepped_source_pixels<false, false>(stepped_row, n, source, row_fraction, 0, frame_end - 1, -1);
}

void draw_stepped_row_two_way(int32_t n, const uint8_t* source, uint32_t row_fraction, uint32_t column_fraction,
                              uint8_t* frame_end) {
  stepped_source_pixels<false, false>(stepped_row_two_way, n, source, row_fraction, column_fraction, frame_end - 1,
                                      -1);
}

void draw_stepped_row_two_way_masked(int32_t n, const uint8_t* source, uint32_t row_fraction,
                                     uint32_t column_fraction, uint8_t* frame_end) {
  // Shares the walk of the opaque two-way form but reads its own record, so setting up one leaves
  // the other untouched.
  stepped_source_pixels<true, false>(stepped_row_two_way_masked, n, source, row_fraction, column_fraction,
                                     frame_end - 1, -1);
}

}  // namespace tolmar
