// Renders one view of a map into a frame and writes it as a PCX picture and
// as raw bytes (the frame's rows, top first), then prints the frame's hash:
// a developer's and the tests' tool for looking at any view. Not installed.
//
//   tolmar_view [--sky-tiles N] [--one-piece-sky] [--sky-scale S] [--horizon H] [--rise R] [--clock C]
//               [--opaque | --mirror WALL | --tile WxH | --map ZOOM]
//               FOLDER|ARCHIVE MAP WxH OUTPUT [X Y Z ANGLE HORIZON [SECTOR]]
//
// Without an eye the map's start is used, looking level unless "--horizon"
// says otherwise; "--rise" lifts the start's eye by R units (where a
// standing player's first step takes it). OUTPUT gets ".pcx" and ".raw".
// The sky is set as a level sets it, with 2^N pieces around the turn
// ("--sky-tiles", 2 by default: the sample maps' four), each position its
// own piece or, with "--one-piece-sky", all the first one; "--sky-scale"
// sets its height (65536, the default, puts its middle row on the horizon).
// The view is drawn as the game draws it, both passes; "--opaque" leaves out
// the masked pass (sprites and see-through walls). "--mirror" draws only the
// reflection in the mirror wall, "--tile" renders the view into a tile of
// that size (a view of H columns by W rows) and shows it upright in the
// frame's corner, and "--map" draws the textured overhead map at the zoom
// with the solid walls as lines.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "engine/screen_capture.h"
#include "engine/video.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "scene.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tolmar_view [--sky-tiles N] [--clock C] [--opaque | --mirror WALL | --tile WxH | "
               "--map ZOOM] FOLDER|ARCHIVE MAP WxH OUTPUT [X Y Z ANGLE HORIZON [SECTOR]]\n");
  return 2;
}

bool read_int(const char* text, int32_t& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool read_size(const std::string& text, int32_t& w, int32_t& h) {
  size_t x = text.find('x');
  return x != std::string::npos && read_int(text.substr(0, x).c_str(), w) && read_int(text.substr(x + 1).c_str(), h);
}

bool write_raw(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (int32_t y = 0; y < tolmar::frame_height && ok; ++y) {
    ok = std::fwrite(tolmar::frame_pixels + tolmar::row_offset[y], 1, static_cast<size_t>(tolmar::frame_width), f) ==
         static_cast<size_t>(tolmar::frame_width);
  }
  return std::fclose(f) == 0 && ok;
}

bool write_pcx(const std::string& path) {
  int32_t fd = tolmar::rt_open(path.c_str(), tolmar::RT_WRITE | tolmar::RT_CREATE | tolmar::RT_TRUNCATE);
  if (fd < 0) return false;
  bool ok = tolmar::write_frame_pcx(fd) == 0;
  tolmar::rt_close(fd);
  return ok;
}

enum class Picture { view, opaque, mirror, tile, map };

struct Options {
  int32_t sky_tiles = 2;
  bool one_piece_sky = false;
  int32_t sky_scale = 65536;
  int32_t horizon = -1;
  int32_t rise = 0;
  int32_t clock = 0;
  Picture picture = Picture::view;
  int32_t mirror_wall = -1;
  int32_t tile_w = 0, tile_h = 0;
  int32_t zoom = 0;
  std::vector<std::string> positional;
};

// One of the pictures besides the plain view, with its argument.
bool parse_picture(const char* name, const char* value, Options& o) {
  if (o.picture != Picture::view) return false;
  if (std::strcmp(name, "--mirror") == 0) {
    o.picture = Picture::mirror;
    return read_int(value, o.mirror_wall);
  }
  if (std::strcmp(name, "--tile") == 0) {
    o.picture = Picture::tile;
    return read_size(value, o.tile_w, o.tile_h);
  }
  o.picture = Picture::map;
  return read_int(value, o.zoom);
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sky-tiles") == 0 && i + 1 < argc) {
      if (!read_int(argv[++i], o.sky_tiles) || o.sky_tiles < 0 || o.sky_tiles > 8) return false;
    } else if (std::strcmp(argv[i], "--one-piece-sky") == 0) {
      o.one_piece_sky = true;
    } else if (std::strcmp(argv[i], "--sky-scale") == 0 && i + 1 < argc) {
      if (!read_int(argv[++i], o.sky_scale)) return false;
    } else if (std::strcmp(argv[i], "--horizon") == 0 && i + 1 < argc) {
      if (!read_int(argv[++i], o.horizon)) return false;
    } else if (std::strcmp(argv[i], "--rise") == 0 && i + 1 < argc) {
      if (!read_int(argv[++i], o.rise)) return false;
    } else if (std::strcmp(argv[i], "--clock") == 0 && i + 1 < argc) {
      if (!read_int(argv[++i], o.clock)) return false;
    } else if (std::strcmp(argv[i], "--opaque") == 0) {
      if (o.picture != Picture::view) return false;
      o.picture = Picture::opaque;
    } else if ((std::strcmp(argv[i], "--mirror") == 0 || std::strcmp(argv[i], "--tile") == 0 ||
                std::strcmp(argv[i], "--map") == 0) &&
               i + 1 < argc) {
      if (!parse_picture(argv[i], argv[i + 1], o)) return false;
      ++i;
    } else {
      o.positional.emplace_back(argv[i]);
    }
  }
  size_t n = o.positional.size();
  return n == 4 || n == 9 || n == 10;
}

bool read_eye(const std::vector<std::string>& p, viewscene::Eye& eye) {
  int32_t sector = eye.sector;
  bool ok = read_int(p[4].c_str(), eye.x) && read_int(p[5].c_str(), eye.y) && read_int(p[6].c_str(), eye.z) &&
            read_int(p[7].c_str(), eye.angle) && read_int(p[8].c_str(), eye.horizon);
  if (ok && p.size() == 10) ok = read_int(p[9].c_str(), sector);
  eye.sector = static_cast<int16_t>(sector);
  return ok;
}

bool draw_picture(const Options& o, const viewscene::Eye& eye) {
  switch (o.picture) {
    case Picture::opaque:
      viewscene::render_opaque(eye);
      return true;
    case Picture::mirror:
      if (viewscene::render_mirror(eye, static_cast<int16_t>(o.mirror_wall))) return true;
      std::fprintf(stderr, "tolmar_view: wall %d is no mirror\n", o.mirror_wall);
      return false;
    case Picture::tile:
      if (viewscene::render_into_tile(eye, o.tile_w, o.tile_h)) return true;
      std::fprintf(stderr, "tolmar_view: no %d x %d tile view in this frame\n", o.tile_w, o.tile_h);
      return false;
    case Picture::map:
      viewscene::render_overhead_map(eye, o.zoom);
      return true;
    case Picture::view:
      break;
  }
  viewscene::render(eye);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int32_t width = 0, height = 0;
  if (!parse(argc, argv, o) || !read_size(o.positional[2], width, height)) return usage();
  const std::string output = std::filesystem::absolute(o.positional[3]).string();
  if (!viewscene::open_data(o.positional[0])) {
    std::fprintf(stderr, "tolmar_view: cannot open %s\n", o.positional[0].c_str());
    return 1;
  }
  if (!viewscene::start_engine_with_frame(width, height)) return 1;
  viewscene::set_level_sky(o.sky_tiles, o.one_piece_sky, o.sky_scale);
  auto eye = viewscene::load_map_start(o.positional[1]);
  if (!eye) return 1;
  if (o.horizon >= 0) eye->horizon = o.horizon;
  eye->z -= o.rise;
  if (o.positional.size() > 4 && !read_eye(o.positional, *eye)) return usage();
  tolmar::game_clock = o.clock;
  if (!draw_picture(o, *eye)) return 1;
  if (!write_pcx(output + ".pcx") || !write_raw(output + ".raw")) {
    std::fprintf(stderr, "tolmar_view: cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("view %016" PRIx64 "\n", viewscene::frame_hash());
  tolmar::group_close_archives();
  return 0;
}
