#include "scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/mapfile.h"
#include "engine/render_masked.h"
#include "engine/render_settings.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "runtime/grp.h"
#include "runtime/rt.h"

namespace viewscene {

namespace {

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool open_data(const std::string& path) {
  if (is_folder(path)) {
    if (::chdir(path.c_str()) != 0) return false;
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

void set_level_sky(int32_t tiles_log2) {
  tolmar::sky_kind = 0;
  tolmar::sky_tiles_log2 = static_cast<int16_t>(tiles_log2);
  for (int32_t i = 0; i < tolmar::SKY_POSITIONS; ++i) {
    tolmar::sky_tile_offsets[i] = static_cast<int16_t>(i < (1 << tiles_log2) ? i : 0);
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
  tolmar::draw_masked_pass();
}

void render_opaque(const Eye& eye) {
  tolmar::render_view(eye.x, eye.y, eye.z, eye.angle, eye.horizon, eye.sector);
}

uint64_t frame_hash() {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < tolmar::frame_height; ++y) {
    const uint8_t* row = tolmar::frame_pixels + tolmar::row_offset[y];
    for (int32_t x = 0; x < tolmar::frame_width; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

}  // namespace viewscene
