// Translucent masked columns: each texel that is not colour 255 is mixed with
// the frame's pixel through the translucency table. Adjacent columns go in
// pairs through one loop over their shared rows.
#include <algorithm>

#include "engine_seams.h"
#include "pixel_loops.h"
#include "render_internal.h"
#include "render_masked.h"
#include "render_walls.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

namespace {

using render::ColumnJob;
using render::ColumnMode;
using render::ColumnSource;

// The surface's tile, pinned and read in for a run of columns; a column
// drawn on its own sets it up for itself.
ColumnSource source;

bool load_source() {
  const int32_t tile = surface_tile;
  render::pin_tile(tile);
  const uint8_t* pixels = render::tile_has_pixels(tile) ? render::loaded_tile_pixels(tile) : nullptr;
  const uint8_t* shades = render::shade_set(surface_remap);
  if (!pixels || !shades || !loop_translucency_table) return false;
  source = render::column_source(tile, pixels, shades);
  set_translucent_column_shift(std::clamp<int32_t>(surface_row_shift, 0, 32));
  return true;
}

// Keeps the tile set up for the calls inside it; a call from outside a run
// sets it up and drops it again.
class SourceScope {
 public:
  SourceScope() : outer_(source.pixels != nullptr) { ready_ = outer_ || load_source(); }
  ~SourceScope() {
    if (!outer_) source = {};
  }
  bool ready() const { return ready_; }

 private:
  bool outer_;
  bool ready_;
};

bool window_column_closed(int32_t x) { return column_top_start[view_x1 + x] > column_bottom_start[view_x1 + x]; }

bool prepare(int32_t x, ColumnJob& job) {
  if (x < 0 || x >= view_width) return false;
  if (!render::prepare_column(source, render::window_limits(), x, wall_top_row, wall_bottom_row, wall_column_scale,
                              wall_texture_column, job)) {
    return false;
  }
  job.shade = render::column_shade_row(source, wall_column_scale[x]);
  return true;
}

void draw_prepared(ColumnJob& job, int32_t x) { render::draw_column_rows(job, ColumnMode::translucent, x, job.ya, job.yb); }

// Both columns over their shared rows in one loop; the rows only one of them
// has, singly.
void draw_both(ColumnJob& left, ColumnJob& right, int32_t x) {
  ColumnJob* jobs[2] = {&left, &right};
  const int32_t shared_top = std::max(left.ya, right.ya), shared_bottom = std::min(left.yb, right.yb);
  if (left.bounded || right.bounded || shared_top > shared_bottom) {
    draw_prepared(left, x);
    draw_prepared(right, x + 1);
    return;
  }
  for (int32_t i = 0; i < 2; ++i) render::draw_column_rows(*jobs[i], ColumnMode::translucent, x + i, jobs[i]->ya, shared_top - 1);
  setup_translucent_column_pair(translucent_column_shift, left.shade, right.shade);
  draw_two_translucent_columns(left.v, left.step, left.column, right.v, right.step, right.column,
                               shared_bottom - shared_top + 1, view_origin + row_offset[shared_top] + x);
  left.v = translucent_pair.left_v;
  right.v = translucent_pair.right_v;
  for (int32_t i = 0; i < 2; ++i) render::draw_column_rows(*jobs[i], ColumnMode::translucent, x + i, shared_bottom + 1, jobs[i]->yb);
}

}  // namespace

void draw_translucent_column(int32_t x) {
  const SourceScope scope;
  ColumnJob job;
  if (scope.ready() && prepare(x, job)) draw_prepared(job, x);
}

void draw_translucent_column_pair(int32_t x) {
  if (x < 0 || x >= view_width) return;
  const SourceScope scope;
  if (!scope.ready()) return;
  if (x == view_width - 1) {
    draw_translucent_column(x);
    return;
  }
  ColumnJob left, right;
  const bool has_left = prepare(x, left), has_right = prepare(x + 1, right);
  if (!has_left || !has_right) {
    if (has_left) draw_prepared(left, x);
    if (has_right) draw_prepared(right, x + 1);
    return;
  }
  draw_both(left, right, x);
  sample_and_send_input_seam();
}

void draw_translucent_columns(int32_t x1, int32_t x2) {
  if (!loop_translucency_table) {
    draw_masked_columns(x1, x2, wall_top_row, wall_bottom_row, wall_column_scale, wall_texture_column);
    return;
  }
  source = {};
  const SourceScope scope;
  if (!scope.ready()) return;
  int32_t x = x1;
  while (x <= x2 && window_column_closed(x)) ++x;
  if (x <= x2 && (x & 1) != 0) draw_translucent_column(x++);
  for (; x < x2; x += 2) draw_translucent_column_pair(x);
  for (; x <= x2; ++x) draw_translucent_column(x);
  sample_and_send_input_seam();
}

}  // namespace tolmar
