#include "voxels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render_internal.h"
#include "render_masked.h"
#include "render_walls.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "view_window.h"
#include "world.h"

namespace tolmar {

uint8_t* voxel_levels[MAX_VOXEL_MODELS][VOXEL_LEVELS];
uint8_t voxel_level_lock[MAX_VOXEL_MODELS][VOXEL_LEVELS];

namespace {

using render::wrap_add;
using render::wrap_mul;

constexpr int32_t Z_PIVOT_AT = 20;

int32_t level_bytes[MAX_VOXEL_MODELS][VOXEL_LEVELS];

bool model_valid(int32_t model) { return model >= 0 && model < MAX_VOXEL_MODELS; }

// Where each level of a checked file lies.
struct LevelSpan {
  size_t at;
  int32_t bytes;
};

// The levels of a model file: level 0, then more while the bytes taken stay
// before the palette; each must lie before the palette and hold its header
// with sizes above 0. Null on success, else what is wrong.
const char* find_levels(const std::vector<uint8_t>& file, std::vector<LevelSpan>& levels) {
  if (file.size() < VOXEL_PALETTE_BYTES + 4) return "it is too short";
  const size_t end = file.size() - VOXEL_PALETTE_BYTES;
  size_t at = 0;
  while (levels.size() < VOXEL_LEVELS && (levels.empty() || at < end)) {
    if (end - at < 4) return "a level's size runs into the palette";
    const int32_t n = read_le32(&file[at]);
    at += 4;
    if (n < VOXEL_LEVEL_HEADER_BYTES || static_cast<size_t>(n) > end - at) return "a level's size is out of range";
    for (int32_t k = 0; k < 3; ++k)
      if (read_le32(&file[at + 4 * k]) <= 0) return "a level's dimensions are not positive";
    levels.push_back({at, n});
    at += static_cast<size_t>(n);
  }
  return nullptr;
}

bool read_group_file(const char* name, std::vector<uint8_t>& bytes) {
  const int32_t handle = group_open_file(name, 0);
  if (handle < 0) return false;
  const int32_t length = group_file_length(handle);
  bool ok = length >= 0 && length <= cachesize;
  if (ok) {
    bytes.resize(static_cast<size_t>(length));
    ok = group_read(handle, bytes.data(), length) == length;
  }
  group_close_file(handle);
  return ok;
}

void drop_level(int32_t model, int32_t k) {
  if (voxel_levels[model][k]) cache_remove_object(voxel_levels[model][k]);
  voxel_levels[model][k] = nullptr;
  level_bytes[model][k] = 0;
}

}  // namespace

void reset_voxel_levels() {
  for (int32_t m = 0; m < MAX_VOXEL_MODELS; ++m) {
    for (int32_t k = 0; k < VOXEL_LEVELS; ++k) {
      voxel_levels[m][k] = nullptr;
      voxel_level_lock[m][k] = VOXEL_LEVEL_LOCK;
      level_bytes[m][k] = 0;
    }
  }
}

void load_voxel_model(int32_t model, const char* file_name) {
  if (!model_valid(model) || !file_name) return;
  std::vector<uint8_t> file;
  if (!read_group_file(file_name, file)) return;
  std::vector<LevelSpan> levels;
  if (const char* fault = find_levels(file, levels)) {
    std::printf("Voxel model %s refused: %s\n", file_name, fault);
    return;
  }
  for (int32_t k = 0; k < VOXEL_LEVELS; ++k) drop_level(model, k);
  for (size_t k = 0; k < levels.size(); ++k) {
    voxel_level_lock[model][k] = VOXEL_LEVEL_LOCK;
    cache_allocate(&voxel_levels[model][k], static_cast<uint32_t>(levels[k].bytes), &voxel_level_lock[model][k]);
    std::memcpy(voxel_levels[model][k], &file[levels[k].at], static_cast<size_t>(levels[k].bytes));
    level_bytes[model][k] = levels[k].bytes;
  }
}

int32_t voxel_level_bytes(int32_t model, int32_t level) {
  if (!model_valid(model) || level < 0 || level >= VOXEL_LEVELS || !voxel_levels[model][level]) return 0;
  return level_bytes[model][level];
}

bool voxel_model_z_pivot(int32_t model, int32_t& pivot) {
  if (voxel_level_bytes(model, 0) < VOXEL_LEVEL_HEADER_BYTES) return false;
  pivot = read_le32(voxel_levels[model][0] + Z_PIVOT_AT);
  return true;
}

int32_t voxel_detail_level(int32_t distance, int32_t xrepeat, int32_t yrepeat) {
  const int32_t k = wrap_mul(std::min(xrepeat, yrepeat) << 18, 5);
  int32_t level = 0;
  while (level < VOXEL_LEVELS - 1 && distance >= (k >> (6 - level))) ++level;
  return level;
}

void draw_voxel_model(int32_t x, int32_t y, int32_t, int32_t, int32_t xrepeat, int32_t yrepeat, int32_t model,
                      int32_t, int32_t, const int32_t*, const int32_t*) {
  if (!model_valid(model)) return;
  const int64_t along = (int64_t{view_cos} * wrap_add(x, -eye_x) + int64_t{view_sin} * wrap_add(y, -eye_y)) >> 6;
  const int32_t distance = static_cast<int32_t>(along < 0 ? -along : along);
  const int32_t level = voxel_detail_level(distance, xrepeat, yrepeat);
  if (!voxel_levels[model][level]) return;
  // Nothing in the game loads a model, so a present level has no drawing
  // of its own here: it draws nothing either.
}

namespace render {

namespace {

// The rows a model may use, per view column, cut at the nearer walls; false
// when a wall hides it whole or no rows are left.
bool voxel_rows(const SpriteJob& job, int32_t* tops, int32_t* bottoms) {
  const int32_t last = view_width - 1;
  for (int32_t x = 0; x <= last; ++x) {
    tops[x] = column_top_start[view_x1 + x] - view_y1;
    bottoms[x] = column_bottom_start[view_x1 + x] - view_y1;
  }
  const int32_t d = job.depth;
  for (int32_t i = occluder_count - 1; i >= 0; --i) {
    const int32_t j = occluder_walls[i];
    if (view_wall_x1[j] > last || view_wall_x2[j] < 0) continue;
    const bool beyond1 = d > view_wall_depth1[j], beyond2 = d > view_wall_depth2[j];
    if (!beyond1 && !beyond2) continue;
    if (sprite_in_front_of_wall(job.sprite, view_wall_index[j]) && (!beyond1 || !beyond2)) continue;
    const int32_t a = std::max(view_wall_x1[j], 0), b = std::min(view_wall_x2[j], last);
    if (occluder_kinds[i] == OCCLUDER_WHOLE && a == 0 && b == last) return false;
    apply_occluder(i, a, b, tops, bottoms);
  }
  return any_rows_between(0, last, tops, bottoms);
}

// The model stands on its pivot and the picture's offset: the copy's z is
// lowered by both.
void lower_to_pivot(VisibleSprite& s) {
  int32_t pivot = 0;
  if (!(s.cstat & SPRITE_CENTRED) && voxel_model_z_pivot(s.picnum, pivot)) {
    s.z = wrap_add(s.z, -static_cast<int32_t>((int64_t{pivot} * s.yrepeat) >> 6));
  }
  int32_t offset = 0;
  if (s.owner_sprite >= 0 && s.owner_sprite < MAX_SPRITES) {
    offset = anim_offset_y(tile_anim[picture_tile(sprites[s.owner_sprite].picnum)]);
  }
  s.z = wrap_add(s.z, -wrap_mul(wrap_mul(offset + s.offset_y, s.yrepeat), 4));
}

}  // namespace

bool draw_voxel_sprite(const SpriteJob& job) {
  // The row arrays of the model share the per-column work arrays.
  int32_t* tops = wall_texture_column;
  int32_t* bottoms = wall_column_scale;
  if (!voxel_rows(job, tops, bottoms)) return false;
  VisibleSprite& s = job.sprite;
  lower_to_pivot(s);
  surface_visibility = with_falloff(view_visibility, sectors[s.sector_index].shade_falloff);
  draw_voxel_model(s.x, s.y, s.z, static_cast<uint16_t>(s.ang + 1536), s.xrepeat, s.yrepeat, s.picnum & 255, s.shade,
                   s.remap, tops, bottoms);
  return true;
}

}  // namespace render

}  // namespace tolmar
