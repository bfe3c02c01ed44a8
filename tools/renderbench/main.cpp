// Times the 3D view along a fixed path of views through the sample level and
// the large map, at 320 x 200, 1280 x 800 and 1600 x 1200, on one core: the
// opaque pass alone and the whole view with its masked pass (sprites and
// see-through walls). Each figure is printed beside the time of filling one
// frame with memset (the best of many), measured in the same run, and their
// ratio: the cost of a view in frame fills.
//
//   tolmar_renderbench [ARCHIVE] [REPEATS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/video.h"
#include "runtime/grp.h"
#include "bench_clock.h"
#include "scene.h"

namespace {

using benchclock::Clock;
using benchclock::fill_milliseconds;
using benchclock::milliseconds;

constexpr int32_t VIEWS_PER_PATH = 120;
constexpr int32_t EYE_HEIGHT = 9728;

struct Point {
  int32_t x, y;
};

struct Route {
  const char* map;
  std::vector<Point> waypoints;
};

// Through the hall, up the ramp and across the upper room's dais; through the
// town from its middle to one corner and across to the other.
const Route ROUTES[] = {
    {"LEVEL1.MAP", {{1024, 2048}, {11000, 2048}, {3000, 1000}}},
    {"TLARGE.MAP", {{13824, 10752}, {1500, 1500}, {25000, 19000}}},
};

struct Size {
  int32_t width, height;
};
const Size SIZES[] = {{320, 200}, {1280, 800}, {1600, 1200}};

Point along(const std::vector<Point>& w, double f) {
  double legs = static_cast<double>(w.size() - 1);
  size_t leg = std::min(static_cast<size_t>(f * legs), w.size() - 2);
  double t = f * legs - static_cast<double>(leg);
  return {static_cast<int32_t>(w[leg].x + (w[leg + 1].x - w[leg].x) * t),
          static_cast<int32_t>(w[leg].y + (w[leg + 1].y - w[leg].y) * t)};
}

// Views along the route, turning twice around on the way; points outside
// every sector keep the last good place.
std::vector<viewscene::Eye> path_views(const Route& route, const viewscene::Eye& start) {
  std::vector<viewscene::Eye> views;
  viewscene::Eye eye = start;
  for (int32_t i = 0; i < VIEWS_PER_PATH; ++i) {
    Point p = along(route.waypoints, static_cast<double>(i) / (VIEWS_PER_PATH - 1));
    int16_t sector = eye.sector;
    tolmar::find_sector_of_point(p.x, p.y, &sector);
    if (sector >= 0) {
      int32_t ceiling = 0, floor = 0;
      tolmar::ceiling_and_floor_z_at(sector, p.x, p.y, &ceiling, &floor);
      eye.x = p.x;
      eye.y = p.y;
      eye.sector = sector;
      eye.z = floor - EYE_HEIGHT > ceiling ? floor - EYE_HEIGHT : (ceiling + floor) / 2;
    }
    eye.angle = (start.angle + i * 4096 / VIEWS_PER_PATH) & 2047;
    views.push_back(eye);
  }
  return views;
}



using Renderer = void (*)(const viewscene::Eye&);

// The best of the repeats of the mean time per view of the path.
double path_milliseconds(const std::vector<viewscene::Eye>& views, int32_t repeats, Renderer render) {
  for (const viewscene::Eye& e : views) render(e);  // tiles read in, tables built
  double best = 1e9;
  for (int32_t r = 0; r < repeats; ++r) {
    auto t0 = Clock::now();
    for (const viewscene::Eye& e : views) render(e);
    best = std::min(best, milliseconds(Clock::now() - t0) / static_cast<double>(views.size()));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string archive = argc > 1 ? argv[1] : "TOLMAR.GRP";
  const int32_t repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  benchclock::stay_on_one_core();
  if (!viewscene::open_data(archive)) {
    std::fprintf(stderr, "tolmar_renderbench: cannot open %s\n", archive.c_str());
    return 1;
  }
  if (!viewscene::start_engine_with_frame(SIZES[0].width, SIZES[0].height)) return 1;
  viewscene::set_level_sky(2);
  std::printf("%-11s %-10s %-8s %10s %12s %8s\n", "map", "frame", "passes", "ms/view", "ms/fill", "fills");
  for (const Size& size : SIZES) {
    if (tolmar::set_video_mode(1, size.width, size.height) != 0) return 1;
    const double fill = fill_milliseconds(static_cast<size_t>(size.width) * size.height);
    for (const Route& route : ROUTES) {
      auto start = viewscene::load_map_start(route.map);
      if (!start) return 1;
      const std::vector<viewscene::Eye> views = path_views(route, *start);
      const struct {
        const char* name;
        Renderer render;
      } passes[] = {{"opaque", viewscene::render_opaque}, {"+masked", viewscene::render}};
      for (const auto& pass : passes) {
        const double view = path_milliseconds(views, repeats, pass.render);
        std::printf("%-11s %4dx%-5d %-8s %10.3f %12.4f %8.1f\n", route.map, size.width, size.height, pass.name, view,
                    fill, view / fill);
      }
    }
  }
  tolmar::group_close_archives();
  return 0;
}
