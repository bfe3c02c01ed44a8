/*
 * Sets up one view from an eye position and draws its opaque surfaces nearest first, one bunch of
 * walls at a time. `render_view` derives the view's state, lets the stereo set-up adjust it,
 * refreshes the tables that depend on the view's shape, resets the column limits and lists,
 * collects bunches from the eye's sector and draws them until no bunch or open column is left. The
 * steps share the globals defined below, so their order matters: stereo moves the eye and the
 * frame, and a pending mirror closes columns before the ordinary drawing loop. The helpers in
 * `render` narrow the column limits, keep the count of open columns and record occluders.
 */
#include "render_view.h"

#include <algorithm>
#include <cstring>

#include "game_clock.h"
#include "geometry.h"
#include "render_internal.h"
#include "render_settings.h"
#include "render_walls.h"
#include "tables.h"
#include "tiles.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

int32_t eye_x;
int32_t eye_y;
int32_t eye_z;
int16_t view_angle;
int16_t view_sector;
int32_t view_cos;
int32_t view_sin;
int32_t view_cos_ranged;
int32_t view_sin_ranged;
int32_t horizon_row;
int32_t view_top_edge_factor;
int32_t view_bottom_edge_factor;
int32_t view_visibility;
int32_t sky_view_visibility;
int32_t sprite_view_visibility;
int32_t flat_view_visibility;
uint8_t* view_origin;
uint8_t eye_below_ceiling;
uint8_t eye_above_floor;

int16_t column_top[MAX_VIEW_COLUMNS];
int16_t column_bottom[MAX_VIEW_COLUMNS];
int16_t open_column_count;

int16_t view_wall_index[MAX_VIEW_WALLS];
int16_t view_wall_sector[MAX_VIEW_WALLS];
int32_t view_wall_px1[MAX_VIEW_WALLS];
int32_t view_wall_py1[MAX_VIEW_WALLS];
int32_t view_wall_px2[MAX_VIEW_WALLS];
int32_t view_wall_py2[MAX_VIEW_WALLS];
int32_t view_wall_x1[MAX_VIEW_WALLS];
int32_t view_wall_x2[MAX_VIEW_WALLS];
int32_t view_wall_depth1[MAX_VIEW_WALLS];
int32_t view_wall_depth2[MAX_VIEW_WALLS];
int16_t view_wall_next[MAX_VIEW_WALLS];
int16_t view_wall_count;

int16_t bunch_first[MAX_BUNCHES];
int16_t bunch_last[MAX_BUNCHES];
uint8_t bunch_checked[MAX_BUNCHES];
int16_t bunch_count;

int16_t sector_scan_stack[SECTOR_SCAN_STACK_SIZE];
uint8_t sector_reached_bits[MAX_SECTORS / 8];

VisibleSprite visible_sprites[MAX_VISIBLE_SPRITES];
int32_t visible_sprite_count;

int16_t masked_walls[MAX_MASKED_WALLS];
int16_t masked_wall_count;

int32_t occluder_walls[MAX_OCCLUDERS];
uint8_t occluder_kinds[MAX_OCCLUDERS];
int32_t occluder_starts[MAX_OCCLUDERS];
int32_t occluder_count;
int16_t occluder_rows[MAX_OCCLUDER_ROWS];
int32_t occluder_rows_used;

int16_t column_angle[MAX_VIEW_COLUMNS];
int32_t voxel_distance_table[VOXEL_DISTANCE_ENTRIES];
int32_t voxel_distance_limit;
uint8_t voxel_tables_ready;

uint8_t mirror_pending;
int32_t mirror_x1;
int32_t mirror_x2;
int32_t mirror_y1;
int32_t mirror_y2;

namespace {

using render::mul_shr;

constexpr int64_t TWO_TO_32 = int64_t{1} << 32;
constexpr int32_t ATAN_LAST = 1279;
constexpr int32_t VOXEL_DISTANCE_PER_COLUMN = 2100;
// Saved occluder rows stop one short of the table's end.
constexpr int32_t OCCLUDER_ROWS_LIMIT = MAX_OCCLUDER_ROWS - 1;

// Fills both tables for rows on either side of the horizon at `row_table_centre`. The entry just
// before the centre would divide by zero, so its reciprocal is left alone and its distance uses
// 2^43. That is twice the 2^42 of the rows next to it, as if it lay half a row from the horizon.
// With `aspect_inverse` 65536 the divisor is 20971520, giving 419430 there and 209715 beside it.
void build_row_tables() {
  const int32_t entries = 2 * row_table_centre;
  const int64_t divisor = int64_t{320} * aspect_inverse;
  const int32_t unit_row = row_table_centre - 1;
  for (int32_t i = 0; i < entries; ++i) {
    if (i != unit_row) row_reciprocal[i] = static_cast<int32_t>((int64_t{1} << 28) / (i + 1 - row_table_centre));
    if (divisor == 0) {
      row_distance_scale[i] = INT32_MAX;
      continue;
    }
    int64_t magnitude = i == unit_row ? int64_t{1} << 43 : (int64_t{std::abs(row_reciprocal[i])} << 14);
    row_distance_scale[i] = static_cast<int32_t>(magnitude / divisor);
  }
}

// One column's angle from the view direction, read between two entries of
// the arctangent table; positions past the table's ends take its last entries.
int16_t interpolated_column_angle(int64_t position) {
  // The position is 16.16 fixed point: the high part picks the entry and the low 16 bits weigh it
  // against the next. Position 700.5 gives the mean of entries 700 and 701. The last entry is
  // returned unmixed, as nothing follows it to read.
  int64_t p = std::clamp<int64_t>(position >> 16, 0, ATAN_LAST);
  int32_t f = static_cast<int32_t>(position & 0xFFFF);
  int32_t a = atan_table[p];
  if (f == 0 || p == ATAN_LAST) return static_cast<int16_t>(a >> 6);
  int32_t b = atan_table[p + 1];
  return static_cast<int16_t>((a + (((b - a) * f) >> 16)) >> 6);
}

// Spreads the columns evenly over the arctangent table so that column `view_width` / 2 of an even
// width reads entry 640, the middle. At 640 columns and a range factor of 65536 the step is about
// half an entry, so the view spans roughly entries 480 to 800.
void build_column_angles() {
  const int32_t width = std::min(view_width, MAX_VIEW_COLUMNS);
  const int64_t step = (int64_t{view_range_factor} * 320 * static_cast<int64_t>(view_width_inverse)) >> 32;
  int64_t position = int64_t{640} * 65536 - (step * view_width) / 2;
  for (int32_t x = 0; x < width; ++x, position += step) column_angle[x] = interpolated_column_angle(position);
}

void build_voxel_tables() {
  // Starts at 1 because entry 0 would divide by zero. At the widest view, 1600 columns, entry 1 is
  // 1600 << 20 = 1677721600, which still fits in 32 bits.
  for (int32_t i = 1; i < VOXEL_DISTANCE_ENTRIES; ++i) {
    voxel_distance_table[i] = static_cast<int32_t>((int64_t{view_width} << 20) / i);
  }
  voxel_distance_limit = view_width * VOXEL_DISTANCE_PER_COLUMN;
  voxel_tables_ready = 1;
}

bool column_tables_stale() {
  return aspect_inverse != column_tables_aspect || view_width != column_tables_width ||
         view_range_factor != column_tables_range;
}

// The grey stereo pair: each page sees the view from one eye, shifted
// sideways, with the margin columns of the other side closed.
void set_up_stereo_view() {
  // The view is made 2 * m columns wider than the window, and the range factor grows in
  // proportion: a 640-column window with m = 20 becomes 680 columns and a factor of 69632. These
  // values are recomputed only when the margin changes.
  const int32_t m = stereo_view_margin;
  if (m != applied_stereo_margin) {
    applied_stereo_margin = m;
    const int32_t window = view_x2 - view_x1 + 1;
    view_width = window + 2 * m;
    view_half_width = view_width >> 1;
    view_width_inverse = divide_or_limit(TWO_TO_32, view_width);
    view_range_factor = divide_or_limit(int64_t{view_width} << 16, window);
    view_range_inverse = divide_or_limit(TWO_TO_32, view_range_factor);
    aspect_inverse = divide_or_limit(TWO_TO_32, aspect_yx);
    width_scale = static_cast<int32_t>(int64_t{view_width} * aspect_yx / 320);
    width_scale_inverse = divide_or_limit(int64_t{aspect_inverse} * 320, view_width);
  }
  // Page 0 closes the left margin and page 1 the right one; a pending mirror swaps the two, since
  // its picture is flipped afterwards.
  const bool left_closed = (active_page & 1) == mirror_pending;
  const int32_t first_open = left_closed ? view_x1 + 2 * m : view_x1;
  const int32_t last_open = left_closed ? view_x2 + 2 * m : view_x2;
  for (int32_t c = view_x1; c <= view_x2 + 2 * m && c < COLUMN_START_ENTRIES; ++c) {
    bool open = c >= first_open && c <= last_open;
    column_top_start[c] = static_cast<int16_t>(open ? view_y1 : 1);
    column_bottom_start[c] = static_cast<int16_t>(open ? view_y2 + 1 : 0);
  }
  // With the left margin closed, the origin moves left by the same 2 * m columns, so the first
  // open column still lands on the window's first pixel.
  view_origin_offset = int64_t{view_y1} * frame_bytes_per_line + view_x1 - (left_closed ? 2 * m : 0);
  // The eye moves at right angles to the view direction. At a sine or cosine of 16384 the shift is
  // 16384 * 23040 >> 24, about 22 map units.
  const int32_t d = left_closed ? STEREO_EYE_OFFSET : -STEREO_EYE_OFFSET;
  eye_x += mul_shr(view_sin, d, 24);
  eye_y -= mul_shr(view_cos, d, 24);
  frame_pixels = frame_memory + (active_page & 1) * STEREO_PAGE_BYTES;
}

void set_up_view_state(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t sector) {
  eye_x = x;
  eye_y = y;
  eye_z = z;
  view_angle = static_cast<int16_t>(angle & (FULL_TURN - 1));
  view_sector = sector;
  // The horizon offset scales with the view's width: at a `width_scale` of 131072, horizon 110
  // puts the row 20 below the middle.
  horizon_row = (view_height >> 1) + mul_shr(horizon - 100, width_scale, 16);
  view_top_edge_factor = static_cast<int32_t>(-(int64_t{horizon_row} * width_scale_inverse));
  view_bottom_edge_factor = static_cast<int32_t>(int64_t{view_height - horizon_row} * width_scale_inverse);
  const int32_t k = mul_shr(view_range_inverse, width_scale, 16);
  // The visibilities form a chain: the sprite value is derived from the wall value and the flat
  // value from the sprite value, so their order must stay.
  sky_view_visibility = mul_shr(sky_distance_shading, k, 16);
  view_visibility = mul_shr(distance_shading, k, 16);
  sprite_view_visibility = mul_shr(view_visibility, aspect_inverse, 16);
  flat_view_visibility = mul_shr(sprite_view_visibility, 320, 8);
  view_clock = game_clock;
  view_cos = sine_by_angle[(view_angle + 512) & (FULL_TURN - 1)];
  view_sin = sine_by_angle[view_angle];
  view_cos_ranged = mul_shr(view_range_factor, view_cos, 16);
  view_sin_ranged = mul_shr(view_range_factor, view_sin, 16);
}

// Every column starts from the view window's limits, kept inside the view's rows.
void start_column_limits() {
  // The start limits are frame rows and the column limits are view rows, hence the subtraction. A
  // stereo margin column starts as 1 and 0 and stays closed: with `view_y1` 5 it becomes top 0,
  // bottom -5.
  for (int32_t x = 0; x < view_width; ++x) {
    int32_t top = column_top_start[view_x1 + x] - view_y1;
    int32_t bottom = column_bottom_start[view_x1 + x] - view_y1;
    column_top[x] = static_cast<int16_t>(std::max(top, 0));
    column_bottom[x] = static_cast<int16_t>(std::min(bottom, view_height));
  }
  open_column_count = static_cast<int16_t>(view_width);
}

void clear_view_lists() {
  view_wall_count = 0;
  bunch_count = 0;
  masked_wall_count = 0;
  occluder_count = 0;
  occluder_rows_used = 0;
  visible_sprite_count = 0;
}

// The eye's sector: given, or the one that holds the eye, or else the hint.
int16_t start_sector(int16_t sector) {
  // A sector of 1029 means sector 5 without a search. Smaller values are searched from, and kept
  // when no sector holds the eye.
  if (sector >= VIEW_SECTOR_GIVEN) return static_cast<int16_t>(sector - VIEW_SECTOR_GIVEN);
  int16_t found = sector;
  find_sector_of_point(eye_x, eye_y, &found);
  return found < 0 ? sector : found;
}

// The last bunch fills the gap, so the list's order is not kept. That does no harm, because
// `nearest_bunch` compares the bunches afresh each time.
void remove_bunch(int32_t b) {
  --bunch_count;
  bunch_first[b] = bunch_first[bunch_count];
  bunch_last[b] = bunch_last[bunch_count];
}

// The mirror's columns are those of its sector's portals; everything beside
// them is closed before the first bunch, the mirror's own, is drawn.
void prepare_mirror_view() {
  // Cleared here so that the following view is an ordinary one; `set_up_stereo_view` has already
  // read it by now.
  mirror_pending = 0;
  // The extent starts inside out so that the first portal sets both ends. If no portal is found,
  // the two calls below close the whole of a view wider than one column.
  mirror_x1 = view_width - 1;
  mirror_x2 = 0;
  for (int32_t z = view_wall_count - 1; z >= 0; --z) {
    if (walls[view_wall_index[z]].other_sector < 0) continue;
    mirror_x1 = std::min(mirror_x1, view_wall_x1[z]);
    mirror_x2 = std::max(mirror_x2, view_wall_x2[z]);
  }
  render::close_columns(0, mirror_x1 - 1);
  render::close_columns(mirror_x2 + 1, view_width - 1);
  if (bunch_count > 0) {
    draw_bunch_surfaces(0);
    remove_bunch(0);
  }
  // Read after the mirror's own bunch is drawn, when the limits at the two end columns show the
  // rows it left open.
  mirror_y1 = std::min(column_top[mirror_x1], column_top[mirror_x2]);
  mirror_y2 = std::max(column_bottom[mirror_x1], column_bottom[mirror_x2]);
}

// The nearest waiting bunch, by comparing pairs: a bunch found behind the
// candidate stays checked until a nearer one replaces the candidate.
int32_t nearest_bunch() {
  // Needs at least one waiting bunch, which `draw_bunches` ensures. A bunch that cannot be ordered
  // against the candidate stays unchecked and is tried again when the candidate changes. If bunch
  // 1 shares no column with 0 but 2 is in front of 0, the second loop compares 1 with 2.
  std::memset(bunch_checked, 0, static_cast<size_t>(bunch_count));
  bunch_checked[0] = 1;
  int32_t closest = 0;
  for (int32_t i = 1; i < bunch_count; ++i) {
    int32_t r = bunch_in_front(i, closest);
    if (r < 0) continue;
    bunch_checked[i] = 1;
    if (r == 0) {
      bunch_checked[closest] = 1;
      closest = i;
    }
  }
  for (int32_t i = 0; i < bunch_count; ++i) {
    if (bunch_checked[i]) continue;
    int32_t r = bunch_in_front(i, closest);
    if (r < 0) continue;
    bunch_checked[i] = 1;
    if (r == 0) {
      bunch_checked[closest] = 1;
      closest = i;
      // Bunch 0 is checked from the start, so resuming at 1 skips nothing. Every restart marks
      // another bunch as checked, so the loop ends.
      i = 0;  // the pass starts again at 1
    }
  }
  return closest;
}

void draw_bunches() {
  // Once no column is open, the bunches still waiting are hidden and are left undrawn; the next
  // view clears them.
  while (bunch_count > 0 && open_column_count > 0) {
    int32_t closest = nearest_bunch();
    draw_bunch_surfaces(closest);
    remove_bunch(closest);
  }
}

}  // namespace

namespace render {

namespace {

// Moves a limit of every open column inward; a column whose top passes its
// bottom is no longer open.
template <class Move>
void narrow_columns(int32_t x1, int32_t x2, const int16_t* rows, Move move) {
  // `rows` is indexed by view column, not from x1. Skipping closed columns keeps
  // `open_column_count` from dropping twice for one column. With bottom 50, a top moved to 50
  // leaves the column open but without rows; 51 closes it.
  for (int32_t x = x1; x <= x2; ++x) {
    if (column_top[x] > column_bottom[x]) continue;
    move(x, rows[x]);
    if (column_top[x] > column_bottom[x]) --open_column_count;
  }
}

}  // namespace

bool column_has_rows(int32_t x) { return column_top[x] < column_bottom[x]; }

bool columns_have_rows(int32_t x1, int32_t x2) {
  if (column_has_rows(x2)) return true;
  for (int32_t x = x1; x < x2; ++x)
    if (column_has_rows(x)) return true;
  return false;
}

// An empty range, such as 0 to -1 for a mirror at the left edge, does nothing.
void close_columns(int32_t x1, int32_t x2) {
  for (int32_t x = x1; x <= x2; ++x) {
    if (column_top[x] > column_bottom[x]) continue;
    column_top[x] = 1;
    column_bottom[x] = 0;
    --open_column_count;
  }
}

void raise_column_tops(int32_t x1, int32_t x2, const int16_t* rows) {
  narrow_columns(x1, x2, rows, [](int32_t x, int16_t row) {
    if (row > column_top[x]) column_top[x] = row;
  });
}

void lower_column_bottoms(int32_t x1, int32_t x2, const int16_t* rows) {
  narrow_columns(x1, x2, rows, [](int32_t x, int16_t row) {
    if (row < column_bottom[x]) column_bottom[x] = row;
  });
}

// When the list is full the record is dropped. No rows are saved for this kind, so its start is
// just 0.
void add_whole_occluder(int32_t view_wall) {
  if (occluder_count >= MAX_OCCLUDERS) return;
  occluder_walls[occluder_count] = view_wall;
  occluder_kinds[occluder_count] = OCCLUDER_WHOLE;
  occluder_starts[occluder_count] = 0;
  ++occluder_count;
}

// Copies the column limits as they stand at this call; later narrowing does not change the copy. A
// wall over columns 100 to 139 saved at offset 500 fills 500 to 539, so column 110 is at 510. If
// the record or its rows do not fit, neither is stored.
void save_row_occluder(int32_t view_wall, uint8_t kind) {
  const int32_t x1 = view_wall_x1[view_wall], x2 = view_wall_x2[view_wall];
  const int32_t n = x2 - x1 + 1;
  if (occluder_count >= MAX_OCCLUDERS || occluder_rows_used + n > OCCLUDER_ROWS_LIMIT) return;
  const int16_t* source = kind == OCCLUDER_ABOVE ? column_top : column_bottom;
  std::memcpy(&occluder_rows[occluder_rows_used], &source[x1], static_cast<size_t>(n) * sizeof(int16_t));
  occluder_walls[occluder_count] = view_wall;
  occluder_kinds[occluder_count] = kind;
  occluder_starts[occluder_count] = occluder_rows_used;
  ++occluder_count;
  occluder_rows_used += n;
}

// One bit per sector: sector 21 is bit 5 of byte 2. The number is not checked, so it must be a
// valid sector.
bool sector_reached(int32_t sector) { return (sector_reached_bits[sector >> 3] >> (sector & 7)) & 1; }

}  // namespace render

void update_column_tables() {
  // While the row tables are not allocated, the recorded aspect stays as it was, so a later view
  // tries again.
  if (aspect_inverse != column_tables_aspect && row_reciprocal && row_distance_scale) {
    build_row_tables();
    column_tables_aspect = aspect_inverse;
  }
  if (view_width != column_tables_width || view_range_factor != column_tables_range) {
    build_column_angles();
    build_voxel_tables();
    column_tables_width = view_width;
    column_tables_range = view_range_factor;
  }
}

void render_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t sector) {
  set_up_view_state(x, y, z, angle, horizon, sector);
  if (video_option == 6) set_up_stereo_view();
  // A view that cannot be drawn into (no frame, no window, or wider or
  // taller than the renderer's tables) draws nothing.
  if (!frame_pixels || view_width < 1 || view_height < 1 || view_width > MAX_VIEW_COLUMNS ||
      view_height > MAX_VIEW_ROWS || !row_distance_scale) {
    // Emptied so that a masked pass after this view does not draw the previous view's sprites and
    // walls.
    clear_view_lists();
    return;
  }
  if (column_tables_stale()) update_column_tables();
  // Computed after the stereo set-up, which may have changed both the frame and the offset.
  view_origin = frame_pixels + view_origin_offset;
  std::memset(sector_reached_bits, 0, static_cast<size_t>((sector_count + 7) / 8));
  start_column_limits();
  clear_view_lists();
  // Looked up after any stereo shift, so a searched sector is the one around the moved eye.
  int16_t start = start_sector(view_sector);
  if (start < 0 || start >= sector_count) return;
  int32_t ceiling_z = 0, floor_z = 0;
  ceiling_and_floor_z_at(start, eye_x, eye_y, &ceiling_z, &floor_z);
  // z grows downward, so a larger eye z than the ceiling's means the eye is under it.
  eye_below_ceiling = eye_z >= ceiling_z;
  eye_above_floor = eye_z <= floor_z;
  collect_sector_bunches(start);
  if (mirror_pending) prepare_mirror_view();
  draw_bunches();
}

}  // namespace tolmar
