/*
 * Runs the engine's column, span, slab and stepped-row loops on a small byte frame and compares
 * the pixels with values listed by hand, worked out by plain arithmetic or drawn by a simpler
 * loop. The fixture builds the frame, a shade row and a mixing table anew for each test. The loops
 * take shifts, texture sizes, shading and steps from engine-wide state, so a test has to call the
 * matching setter or fill the shared struct before it draws. Texture coordinates are mostly 32-bit
 * fractions whose top bits pick the texel, so wrapping round is part of the expected result.
 */
#include "engine/pixel_loops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/engine_math.h"
#include "engine/tables.h"

using namespace tolmar;

namespace {

constexpr int32_t PITCH = 16;
constexpr uint8_t BACKGROUND = 0xee;
constexpr uint8_t T = 255;  // transparent texel

// A 16 x 16 frame with a margin, so that a loop writing one pixel too many
// is seen.
class PixelLoops : public ::testing::Test {
 protected:
  // The frame pitch, the table pointer and the mixing order live outside the fixture, so they are
  // set again here; otherwise a test that reversed the order would affect the next one.
  void SetUp() override {
    buffer_.assign(PITCH * 20, BACKGROUND);
    set_frame_pitch(PITCH);
    // Shading that changes every colour, so that an unshaded write shows.
    for (int32_t c = 0; c < 256; ++c) shade_[c] = static_cast<uint8_t>(c ^ 0x40);
    // An asymmetric mix, so that the two orders differ.
    table_.resize(65536);
    // The first index is the high byte. The weights 3 and 7 make swapped operands give different
    // bytes, except where they happen to agree modulo 256.
    for (int32_t a = 0; a < 256; ++a)
      for (int32_t b = 0; b < 256; ++b) table_[a * 256 + b] = static_cast<uint8_t>(a * 3 + b * 7 + 1);
    set_loop_translucency_table(table_.data());
    set_translucency_order();
  }

  // Row 0 is the third row of the buffer, which leaves two spare rows above and two below the 16
  // used. There is no spare column: a write left of x = 0 lands at the end of the row above.
  uint8_t* at(int32_t x, int32_t y) { return &buffer_[(y + 2) * PITCH + x]; }
  uint8_t px(int32_t x, int32_t y) { return *at(x, y); }
  // Follows the order in force at the time of the call, so the order must be set before both the
  // draw and this.
  uint8_t mix(uint8_t old_colour, uint8_t new_colour) const {
    return translucency_reversed ? table_[new_colour * 256 + old_colour] : table_[old_colour * 256 + new_colour];
  }
  // Counts the whole buffer, margins included. A pixel written with the background's own value is
  // not counted: texel 0xae would shade to 0xee and be missed, so the test textures have to avoid
  // it.
  int32_t changed() const {
    int32_t n = 0;
    for (uint8_t b : buffer_) n += b != BACKGROUND;
    return n;
  }

  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> table_;
  uint8_t shade_[256];
};

}  // namespace

TEST_F(PixelLoops, ColumnTakesTheCountMinusOneAndWrapsAtTheRoundedHeight) {
  // A 4-row texture: shift 30, so rows repeat every 4 steps of 1 << 30.
  const uint8_t column[4] = {10, 11, 12, 13};
  set_column_shift(30);
  // The top two bits of v pick the row. Starting at 2, the six rows drawn read texels 2, 3, 0, 1,
  // 2, 3.
  uint32_t v = draw_column(1 << 30, shade_, 5, 2u << 30, column, at(3, 0));
  const uint8_t want[6] = {12, 13, 10, 11, 12, 13};
  for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(px(3, r), shade_[want[r]]) << r;
  // The returned coordinate has moved on past the last row. 2 + 6 = 8 steps of 2^30 are two full
  // turns, so both sides come to 0.
  EXPECT_EQ(v, (2u << 30) + 6u * (1u << 30));
  EXPECT_EQ(changed(), 6);

  // Count 0 is one row.
  buffer_.assign(buffer_.size(), BACKGROUND);
  draw_column(1 << 30, shade_, 0, 0, column, at(0, 0));
  EXPECT_EQ(changed(), 1);
}

TEST_F(PixelLoops, MaskedColumnsSkipTransparentTexels) {
  const uint8_t column[4] = {1, T, 3, T};
  set_masked_column_shift(30);
  draw_masked_column(1 << 30, shade_, 3, 0, column, at(0, 0));
  EXPECT_EQ(px(0, 0), shade_[1]);
  EXPECT_EQ(px(0, 1), BACKGROUND);
  EXPECT_EQ(px(0, 2), shade_[3]);
  EXPECT_EQ(px(0, 3), BACKGROUND);

  // Four columns where only some are transparent at a row.
  const uint8_t c0[2] = {5, 6}, c1[2] = {T, 7}, c2[2] = {8, T}, c3[2] = {T, T};
  const uint8_t* cols[4] = {c0, c1, c2, c3};
  uint8_t shade_b[256];
  for (int32_t c = 0; c < 256; ++c) shade_b[c] = static_cast<uint8_t>(c + 100);
  for (int32_t i = 0; i < 4; ++i) {
    four_columns.column[i] = cols[i];
    four_columns.v[i] = 0;
    // With a shift of 31 only the top bit picks the texel, so this step alternates between the two
    // rows.
    four_columns.v_step[i] = 1 << 31;
    // Column 2 gets another shade row, which shows that shading is looked up per column: texel 8
    // becomes 108 there, not 72.
    four_columns.shade_row[i] = i == 2 ? shade_b : shade_;
  }
  set_masked_column_shift(31);
  // The count here is the number of rows itself, unlike the single-column loops, which take one
  // less.
  draw_four_masked_columns(2, at(4, 5));
  EXPECT_EQ(px(4, 5), shade_[5]);
  EXPECT_EQ(px(5, 5), BACKGROUND);
  EXPECT_EQ(px(6, 5), shade_b[8]);
  EXPECT_EQ(px(7, 5), BACKGROUND);
  EXPECT_EQ(px(4, 6), shade_[6]);
  EXPECT_EQ(px(5, 6), shade_[7]);
  EXPECT_EQ(px(6, 6), BACKGROUND);
  EXPECT_EQ(px(7, 6), BACKGROUND);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(four_columns.v[i], 0u) << "two steps of 2^31 wrap to 0";
}

TEST_F(PixelLoops, FourOpaqueColumnsEachWithItsOwnStep) {
  uint8_t tex[4][8];
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t r = 0; r < 8; ++r) tex[i][r] = static_cast<uint8_t>(i * 16 + r);
  set_column_shift(29);
  for (int32_t i = 0; i < 4; ++i) {
    four_columns.column[i] = tex[i];
    four_columns.v[i] = static_cast<uint32_t>(i) << 29;
    // Column 0 reads texels 0, 0, 1 and column 3 reads 3, 5, 7, so a step shared between columns
    // would show.
    four_columns.v_step[i] = (i + 1) << 28;  // i + 1 half rows per row
    four_columns.shade_row[i] = shade_;
  }
  draw_four_columns(3, at(0, 0));
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t r = 0; r < 3; ++r) {
      uint32_t v = (static_cast<uint32_t>(i) << 29) + static_cast<uint32_t>(r * (i + 1)) * (1u << 28);
      EXPECT_EQ(px(i, r), shade_[tex[i][v >> 29]]) << i << "," << r;
    }
    // Column 3 ends at 6 + 12 = 18 units of 2^28, which wraps to 2; the unsigned arithmetic here
    // wraps in the same way.
    EXPECT_EQ(four_columns.v[i], (static_cast<uint32_t>(i) << 29) + 3u * (i + 1) * (1u << 28));
  }
  EXPECT_EQ(changed(), 12);
}

TEST_F(PixelLoops, TranslucentColumnMixesInBothOrders) {
  const uint8_t column[2] = {20, T};
  set_translucent_column_shift(31);
  for (int32_t reversed = 0; reversed < 2; ++reversed) {
    buffer_.assign(buffer_.size(), BACKGROUND);
    reversed ? set_translucency_reversed() : set_translucency_order();
    uint32_t v = draw_translucent_masked_column(1 << 31, shade_, 3, 0, column, at(1, 0));
    EXPECT_EQ(v, 0u);
    // Worked out from the table directly, not through mix(). Texel 20 shades to 84; over the
    // background 238 the normal order gives 3 * 238 + 7 * 84 + 1 = 1303, stored as 23, and the
    // reversed order gives 127.
    uint8_t want = reversed ? table_[shade_[20] * 256 + BACKGROUND] : table_[BACKGROUND * 256 + shade_[20]];
    EXPECT_EQ(px(1, 0), want);
    EXPECT_EQ(px(1, 1), BACKGROUND);
    EXPECT_EQ(px(1, 2), want);
    EXPECT_EQ(px(1, 3), BACKGROUND);
  }
}

TEST_F(PixelLoops, TranslucentPairEqualsTwoSingleColumns) {
  std::mt19937 rng(5);
  uint8_t left[16], right[16], shade_r[256];
  for (auto& t : left) t = static_cast<uint8_t>(rng() % 4 == 0 ? T : rng());
  for (auto& t : right) t = static_cast<uint8_t>(rng() % 4 == 0 ? T : rng());
  for (int32_t c = 0; c < 256; ++c) shade_r[c] = static_cast<uint8_t>(255 - c);
  // A varied frame makes each mix depend on the pixel already there, so reading the old colour
  // from the wrong place shows up.
  for (int32_t i = 0; i < PITCH * 20; ++i) buffer_[i] = static_cast<uint8_t>(rng());
  std::vector<uint8_t> start = buffer_;

  set_translucency_reversed();
  set_translucent_column_shift(28);
  // The single loop takes 9 for ten rows, while the pair loop below takes 10 for the same ten.
  draw_translucent_masked_column(3 << 26, shade_, 9, 5u << 27, left, at(6, 1));
  draw_translucent_masked_column(5 << 26, shade_r, 9, 1u << 28, right, at(7, 1));
  std::vector<uint8_t> singles = buffer_;

  // The pair must mix over the same old pixels as the single columns did, not over their result.
  buffer_ = start;
  setup_translucent_column_pair(28, shade_, shade_r);
  draw_two_translucent_columns(5u << 27, 3 << 26, left, 1u << 28, 5 << 26, right, 10, at(6, 1));
  EXPECT_EQ(buffer_, singles);
  EXPECT_EQ(translucent_pair.left_v, (5u << 27) + 10u * (3u << 26));
  EXPECT_EQ(translucent_pair.right_v, (1u << 28) + 10u * (5u << 26));
}

TEST_F(PixelLoops, OpaqueSpanRunsLeftwardThroughTheShadeOffset) {
  // A 4 x 2 texture, column-major: texel (x, y) at x * 2 + y.
  const uint8_t tex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  uint8_t shades[512];
  // The first 256 entries are all 0, so a loop that ignored the offset of 256 would write 0
  // instead of texel + 50.
  for (int32_t i = 0; i < 512; ++i) shades[i] = static_cast<uint8_t>(i < 256 ? 0 : i - 256 + 50);
  set_span_texture(2, 1, tex);
  set_span_shade_base(shades);
  set_span_steps(1 << 30, 1 << 31);  // one column and one row per pixel
  // The pixel at x = 9 is drawn first, from column 3, row 1, which is texel 7. Both steps are then
  // subtracted, giving texels 4, 3 and 0 towards the left.
  draw_span_leftward(3, 256, 1u << 31, 3u << 30, at(9, 4));
  // Right end at column 3, row 1; leftward the column and the row go down.
  const uint8_t want[4] = {2 * 0 + 0, 2 * 1 + 1, 2 * 2 + 0, 2 * 3 + 1};
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(px(6 + k, 4), want[k] + 50) << k;
  EXPECT_EQ(changed(), 4);

  // No row bits: the texel is the column alone; a count of 0 is one pixel.
  buffer_.assign(buffer_.size(), BACKGROUND);
  set_span_texture(3, 0, tex);
  // All the row bits are set on purpose: with a row size of 0 bits they must not leak into the
  // texel index.
  draw_span_leftward(0, 256, 0xffffffffu, 5u << 29, at(0, 0));
  EXPECT_EQ(px(0, 0), 5 + 50);
  EXPECT_EQ(changed(), 1);
}

TEST_F(PixelLoops, MaskedAndTranslucentSpansRunRightward) {
  const uint8_t tex[4] = {9, T, 11, 12};  // 4 x 1
  span_parameters = {shade_, 1 << 30, 0};
  set_masked_span_bits(2, 0);
  set_translucent_span_bits(2, 0);
  // The count sits in the upper 16 bits, again one less than the pixels covered: 3 << 16 covers
  // four, one of them transparent.
  draw_masked_span(tex, 0, 3 << 16, 0, at(2, 3));
  EXPECT_EQ(px(2, 3), shade_[9]);
  EXPECT_EQ(px(3, 3), BACKGROUND);
  EXPECT_EQ(px(4, 3), shade_[11]);
  EXPECT_EQ(px(5, 3), shade_[12]);
  EXPECT_EQ(changed(), 3);

  buffer_.assign(buffer_.size(), BACKGROUND);
  set_translucency_reversed();
  span_loop_worker(SpanMode::translucent, tex, 2u << 30, 1 << 16, 0, at(0, 0));
  EXPECT_EQ(px(0, 0), mix(BACKGROUND, shade_[11]));
  EXPECT_EQ(px(1, 0), mix(BACKGROUND, shade_[12]));
  EXPECT_EQ(changed(), 2);
}

TEST_F(PixelLoops, SlopeSpanStepsItsShadeEntriesUpward) {
  // Reciprocals come from the engine's table.
  load_tables_file();
  uint8_t tex[16];
  for (int32_t i = 0; i < 16; ++i) tex[i] = static_cast<uint8_t>(i + 1);
  uint8_t rows[3][256];
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 256; ++c) rows[r][c] = static_cast<uint8_t>(100 * r + c);
  const uint8_t* entries[3] = {rows[0], rows[1], rows[2]};
  // The negative pitch makes the span climb the frame, from y = 10 to y = 8.
  setup_slope_span(2 | 2 << 8, tex, -PITCH);
  slope_span.u_numerator = 3;
  slope_span.v_numerator = -5;
  slope_span.depth = 1 << 20;
  slope_span.depth_step = -(1 << 14);
  const uint32_t u = 0x12345678, v = 0x9abcdef0;
  // The pointer starts at the last shade entry and the loop walks back, so the pixels use rows 2,
  // 1 and 0 in turn.
  draw_slope_span(at(5, 10), &entries[2], 3, u, v);
  int32_t depth = 1 << 20;
  for (int32_t k = 0; k < 3; ++k) {
    // Each pixel moves the depth by an eighth of depth_step, here -2048, so the lookups are at
    // 16384, 16352 and 16320.
    uint32_t r = static_cast<uint32_t>(reciprocal_lookup(depth >> 6));
    // Unsigned multiplication wraps modulo 2^32, which also gives the right result for the
    // negative numerator.
    uint32_t uu = u + r * 3u, vv = v + r * static_cast<uint32_t>(-5);
    uint32_t texel = ((uu >> 30) << 2) | (vv >> 30);
    EXPECT_EQ(px(5, 10 - k), rows[2 - k][tex[texel]]) << k;
    depth += (-(1 << 14)) >> 3;
  }
  EXPECT_EQ(changed(), 3);
}

TEST_F(PixelLoops, SlabRowsFillTheirWidth) {
  const uint8_t column[3] = {4, 5, 6};
  set_slab_pitch_and_shade(PITCH, shade_);
  // Start and step are both 1.0 in 16.16, so the two rows show texels 5 and 6 and texel 4 is not
  // used.
  fill_slab_rows(3, 1 << 16, 2, 1 << 16, column, at(2, 0));
  for (int32_t x = 2; x < 5; ++x) {
    EXPECT_EQ(px(x, 0), shade_[5]);
    EXPECT_EQ(px(x, 1), shade_[6]);
  }
  EXPECT_EQ(changed(), 6);
}

// The stepped loops walk column-major pixels by whole texels and carries;
// they must pick the texel of the exact 16.16 position at every pixel.
TEST_F(PixelLoops, SteppedSourcesFollowTheExactTexturePosition) {
  constexpr int32_t W = 23, H = 17;
  std::vector<uint8_t> tile(W * H);
  // The remainder stays below 254, so the transparent value 255 does not occur and each position
  // must be drawn.
  for (int32_t i = 0; i < W * H; ++i) tile[i] = static_cast<uint8_t>(i % 254);
  std::mt19937 rng(11);
  for (int32_t trial = 0; trial < 200; ++trial) {
    int32_t n = 1 + static_cast<int32_t>(rng() % 12);
    int64_t da = static_cast<int64_t>(rng() % 200000) - 100000, db = static_cast<int64_t>(rng() % 200000) - 100000;
    // A start that keeps every position inside the tile.
    int64_t a = (da < 0 ? -da * (n - 1) : 0) + static_cast<int64_t>(rng() % 4096);
    int64_t b = (db < 0 ? -db * (n - 1) : 0) + static_cast<int64_t>(rng() % 4096);
    if (a + da * (n - 1) >= W * 65536LL || b + db * (n - 1) >= H * 65536LL || a >= W * 65536LL ||
        b >= H * 65536LL)
      continue;
    // The shifts round down, so the fractions are never negative and a carry only ever adds. For
    // da = -40000 the whole part is -1 column and the fraction 25536 / 65536, together about
    // -0.61.
    int32_t step = static_cast<int32_t>((da >> 16) * H + (db >> 16));
    // Each fraction fills the top half of 32 bits, so overflow of the addition means that a texel
    // border was crossed: one byte on for a row, H bytes for a column.
    uint32_t row_fs = static_cast<uint32_t>(db & 0xffff) << 16, column_fs = static_cast<uint32_t>(da & 0xffff) << 16;
    uint32_t row_f = static_cast<uint32_t>(b & 0xffff) << 16, column_f = static_cast<uint32_t>(a & 0xffff) << 16;
    const uint8_t* source = tile.data() + (a >> 16) * H + (b >> 16);

    std::vector<uint8_t> want(buffer_.size(), BACKGROUND);
    for (int32_t k = 0; k < n; ++k) {
      int64_t ak = a + k * da, bk = b + k * db;
      // The loop is given x = 13 but writes x = 12 first, then goes left; the longest run of 12
      // ends at x = 1.
      want[2 * PITCH + 12 - k] = shade_[tile[(ak >> 16) * H + (bk >> 16)]];
    }
    buffer_.assign(buffer_.size(), BACKGROUND);
    setup_stepped_row_two_way(shade_, step, H, row_fs, column_fs);
    draw_stepped_row_two_way(n, source, row_f, column_f, at(13, 0));
    ASSERT_EQ(buffer_, want) << "stepped row, trial " << trial;

    want.assign(buffer_.size(), BACKGROUND);
    for (int32_t k = 0; k < n; ++k) {
      int64_t ak = a + k * da, bk = b + k * db;
      want[(k + 2) * PITCH + 2] = mix(BACKGROUND, shade_[tile[(ak >> 16) * H + (bk >> 16)]]);
    }
    buffer_.assign(buffer_.size(), BACKGROUND);
    setup_stretch_column_translucent(shade_, step, H, row_fs, column_fs);
    // This count is one more than the rows drawn: n + 1 gives n pixels.
    draw_stretch_column_translucent(n + 1, row_f, column_f, source, at(2, 0));
    ASSERT_EQ(buffer_, want) << "stretch column, trial " << trial;
  }
}

TEST_F(PixelLoops, OneWayAndMaskedSteppedRows) {
  const uint8_t tile[6] = {1, 2, T, 4, 5, 6};  // one column of 6 rows
  setup_stepped_row(shade_, 0, 1u << 31);     // half a row per pixel
  // Starts at row 2 plus a half. The one-way loop has no transparency, so texel 255 is shaded and
  // written like any other.
  draw_stepped_row(4, tile + 2, 1u << 31, at(10, 1));
  // Right to left: rows 2.5, 3, 3.5, 4.
  EXPECT_EQ(px(9, 1), shade_[T]);
  EXPECT_EQ(px(8, 1), shade_[4]);
  EXPECT_EQ(px(7, 1), shade_[4]);
  EXPECT_EQ(px(6, 1), shade_[5]);
  EXPECT_EQ(changed(), 4);

  buffer_.assign(buffer_.size(), BACKGROUND);
  setup_stepped_row_two_way_masked(shade_, 1, 0, 0, 0);
  // The whole step is one texel and the fractions are 0, so it reads 2, T, 4; the pixel under T
  // keeps the background while the position still moves on.
  draw_stepped_row_two_way_masked(3, tile + 1, 0, 0, at(3, 0));
  EXPECT_EQ(px(2, 0), shade_[2]);
  EXPECT_EQ(px(1, 0), BACKGROUND);
  EXPECT_EQ(px(0, 0), shade_[4]);
  EXPECT_EQ(changed(), 2);
}
