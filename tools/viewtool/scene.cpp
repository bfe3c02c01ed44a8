/*
 * Drives the engine without a window, from opening the data to drawing one picture and hashing it.
 * The work goes through the engine's global state, so the order of calls matters: data first, then
 * the engine and its frame, then sky and map, then a drawing call, and the hash last. The drawing
 * functions take an eye and leave their result in the shared frame, each replacing what the one
 * before drew. Failures come back as false or an empty value, some with a message on standard
 * error.
 */
#include "scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "engine/automap_bits.h"
#include "engine/engine_startup.h"
#include "engine/mapfile.h"
#include "engine/overhead_map.h"
#include "engine/render_masked.h"
#include "engine/render_settings.h"
#include "engine/tables.h"
#include "engine/render_targets.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "runtime/grp.h"
#include "runtime/rt.h"

namespace viewscene {

namespace {

bool is_folder(const std::string& path) {
  // A path that cannot be examined counts as no folder, so open_data goes on to try it as an
  // archive.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool open_data(const std::string& path) {
  if (is_folder(path)) {
    // Relative paths mean something else from here on, so a caller must make its own absolute
    // beforehand.
    if (::chdir(path.c_str()) != 0) return false;
    // A folder without the archive is fine, and a refused archive only gives a message: the loose
    // files may be enough.
    if (tolmar::runtime_file_exists("TOLMAR.GRP") && tolmar::group_add_archive("TOLMAR.GRP") < 0) {
      std::fprintf(stderr, "TOLMAR.GRP refused\n");
    }
    return true;
  }
  return tolmar::group_add_archive(path.c_str()) >= 0;
}

bool start_engine_with_frame(int32_t width, int32_t height) {
  // A restart: the frame goes too, so that the mode is set up afresh (and
  // with it the view's aspect, which start-up leaves to the first mode).
  tolmar::shutdown_engine();
  if (tolmar::start_engine() != 0) {
    std::fprintf(stderr, "palette.dat is missing or refused\n");
    return false;
  }
  if (tolmar::load_art_files("tiles000.art") != 0) {
    std::fprintf(stderr, "the art files cannot be read\n");
    return false;
  }
  if (tolmar::set_video_mode(1, width, height) != 0) {
    std::fprintf(stderr, "no %d x %d frame\n", width, height);
    return false;
  }
  return true;
}

void set_level_sky(int32_t tiles_log2, bool one_piece, int32_t y_scale) {
  tolmar::sky_kind = 0;
  tolmar::sky_tiles_log2 = static_cast<int16_t>(tiles_log2);
  tolmar::sky_y_scale = y_scale;
  for (int32_t i = 0; i < tolmar::SKY_POSITIONS; ++i) {
    // With tiles_log2 = 2 positions 0 to 3 get offsets 0, 1, 2, 3 and the rest get 0.
    tolmar::sky_tile_offsets[i] = static_cast<int16_t>(i < (1 << tiles_log2) && !one_piece ? i : 0);
  }
}

std::optional<Eye> load_map_start(const std::string& name) {
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  Eye eye;
  int16_t angle = 0;
  if (tolmar::load_map(buffer.data(), &eye.x, &eye.y, &eye.z, &angle, &eye.sector) != 0) {
    std::fprintf(stderr, "map %s cannot be loaded\n", name.c_str());
    return std::nullopt;
  }
  eye.angle = angle;
  return eye;
}

void render(const Eye& eye) {
  render_opaque(eye);
  // The pass takes no eye: it works from what the preceding render_view left behind, so it cannot
  // run first or alone.
  tolmar::draw_masked_pass();
}

void render_opaque(const Eye& eye) {
  tolmar::render_view(eye.x, eye.y, eye.z, eye.angle, eye.horizon, eye.sector);
}

bool render_mirror(const Eye& eye, int16_t wall) {
  // The range is tested before the wall is read, and a wall without a far sector has nothing to
  // draw the reflection through.
  if (wall < 0 || wall >= tolmar::wall_count_total || tolmar::walls[wall].other_sector < 0) return false;
  const int16_t sector = tolmar::walls[wall].other_sector;
  int32_t x = 0, y = 0;
  int16_t angle = 0;
  tolmar::reflect_view_in_wall(eye.x, eye.y, eye.z, eye.angle, eye.horizon, wall, sector, &x, &y, &angle);
  if (!tolmar::mirror_pending) return false;
  // Reflection in an upright wall changes only position and direction, so height and horizon stay
  // the eye's own.
  tolmar::render_view(x, y, eye.z, angle, eye.horizon, static_cast<int16_t>(sector + tolmar::VIEW_SECTOR_GIVEN));
  tolmar::draw_masked_pass();
  tolmar::finish_mirror();
  return true;
}

bool render_into_tile(const Eye& eye, int32_t w, int32_t h) {
  // The last tile, the one the game keeps for pictures it renders itself.
  constexpr int16_t TILE = tolmar::MAX_TILES - 1;
  if (w < 1 || h < 1 || !tolmar::make_fixed_tile(TILE, w, h)) return false;
  if (tolmar::redirect_view_to_tile(TILE, w, h) != 0) {
    tolmar::restore_view_from_tile();
    return false;
  }
  render(eye);
  // Must come before the clearing and copying below, which are meant for the frame and not the
  // tile.
  tolmar::restore_view_from_tile();
  tolmar::clear_all_pages(0);
  const uint8_t* pixels = tolmar::tile_pixels[TILE];
  for (int32_t y = 0; y < w; ++y) {
    // The tile holds w rows of h pixels: with h = 160, row 2, column 5 is byte 325.
    for (int32_t x = 0; x < h; ++x) tolmar::frame_pixels[tolmar::row_offset[y] + x] = pixels[y * h + x];
  }
  return true;
}

void render_overhead_map(const Eye& eye, int32_t zoom) {
  constexpr int32_t LINE_COLOUR = 24;
  std::fill(std::begin(tolmar::automap_sectors_seen), std::end(tolmar::automap_sectors_seen), 0xFF);
  tolmar::clear_view_window(0);
  tolmar::draw_textured_map(eye.x, eye.y, zoom, eye.angle);
  // Lines take map positions relative to the centre, through the same turn.
  const int32_t c = tolmar::sine_by_angle[(-eye.angle - 512) & 2047];
  // The mask wraps negative angles into the 2048-step turn: angle 512 reads entry 1536 here.
  const int32_t s = tolmar::sine_by_angle[(-eye.angle) & 2047];
  auto at = [&](const tolmar::Wall& w, int32_t& sx, int32_t& sy) {
    const int64_t dx = w.x - eye.x, dy = w.y - eye.y, a = int64_t{zoom} * c, b = int64_t{zoom} * s;
    // Shifting by 11 gives half the width in 4096ths of a pixel: 320 becomes 655360, or 160 *
    // 4096. The products are 64-bit because zoom, sine and distance together can exceed 32 bits.
    sx = (tolmar::frame_width << 11) + static_cast<int32_t>((b * dx - a * dy) >> 16);
    sy = (tolmar::frame_height << 11) +
         static_cast<int32_t>((((b * tolmar::aspect_yx) >> 16) * dy + ((a * tolmar::aspect_yx) >> 16) * dx) >> 16);
  };
  for (int32_t i = 0; i < tolmar::wall_count_total; ++i) {
    const tolmar::Wall& w = tolmar::walls[i];
    // Portals are left out, and a next_point outside the wall array is skipped before it is used
    // as an index.
    if (w.other_sector >= 0 || w.next_point < 0 || w.next_point >= tolmar::wall_count_total) continue;
    int32_t x1, y1, x2, y2;
    at(w, x1, y1);
    at(tolmar::walls[w.next_point], x2, y2);
    tolmar::draw_frame_line(x1, y1, x2, y2, LINE_COLOUR);
  }
}

uint64_t frame_hash() {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < tolmar::frame_height; ++y) {
    // Going through row_offset keeps bytes beyond the frame's width out of the hash.
    const uint8_t* row = tolmar::frame_pixels + tolmar::row_offset[y];
    for (int32_t x = 0; x < tolmar::frame_width; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

}  // namespace viewscene
