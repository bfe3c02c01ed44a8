/*
 * Draws pictures out of shaded shapes and text and turns them into palette tiles. A pixel holds
 * either a ramp and a brightness or a fixed palette index, and ramp colours are looked up only in
 * finish. Shapes and text all end in Canvas::set, which clips to the canvas and lets the nearer
 * pixel win by depth; set_index and paste clip too but ignore the depth already there. shade,
 * lighten, grain, outline and creases change the brightness of what is already drawn, so they come
 * after the shapes and before finish.
 */
#include "art_canvas.h"

#include <algorithm>
#include <cmath>

namespace sampledata::art {

namespace {

// Not quite a unit vector, so light_of divides by its length. Y grows downward, which makes the
// negative y point up.
constexpr double LIGHT_X = -0.5, LIGHT_Y = -0.62, LIGHT_Z = 0.6;  // from the upper left, toward the viewer
constexpr double SHADING_CONTRAST = 0.42;
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Expects a unit normal; a surface turned away from the light gets 0, not a negative value.
double light_of(double nx, double ny, double nz) {
  double len = std::sqrt(LIGHT_X * LIGHT_X + LIGHT_Y * LIGHT_Y + LIGHT_Z * LIGHT_Z);
  return std::max(0.0, (nx * LIGHT_X + ny * LIGHT_Y + nz * LIGHT_Z) / len);
}

// Light of 0.55 leaves the ink's level as it is. Full light adds 0.42 * 0.45 = 0.189 and none
// takes away 0.231; set clamps the result.
double shaded(const Ink& ink, Shading shading, double u, double v) {
  if (shading == Shading::flat) return ink.level;
  return ink.level + SHADING_CONTRAST * (shading_light(shading, u, v) - 0.55);
}

// The columns a glyph uses, so that text is proportional.
void glyph_columns(const char* rows, int& first, int& last) {
  first = 5;
  last = -1;
  int col = 0;
  for (const char* p = rows; *p; ++p) {
    if (*p == '/') {
      col = 0;
      continue;
    }
    if (*p == '#') first = std::min(first, col), last = std::max(last, col);
    ++col;
  }
}

}  // namespace

// Takes a place on the shape, -1 to 1 each way from its middle, and builds the normal there. A rod
// curves only across its length, so rod_x ignores u and rod_y ignores v. The clamp keeps the
// square roots of the rods from going negative.
double shading_light(Shading shading, double u, double v) {
  u = std::clamp(u, -1.0, 1.0);
  v = std::clamp(v, -1.0, 1.0);
  switch (shading) {
    case Shading::ball: {
      // Negative in the corners outside the circle, which polygons can reach; the normal then lies
      // flat in the picture.
      double z2 = 1 - u * u - v * v;
      return light_of(u, v, std::sqrt(std::max(0.0, z2)));
    }
    case Shading::rod_x:
      return light_of(0, v, std::sqrt(1 - v * v));
    case Shading::rod_y:
      return light_of(u, 0, std::sqrt(1 - u * u));
    case Shading::flat:
      break;
  }
  return 0.55;
}

Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

// Smaller depth is nearer, and at equal depth the later pixel wins. Storing no depth below -1e30
// means that a caller passing one far below it can overwrite whatever is there, however often.
void Canvas::set(int x, int y, Ramp ramp, double level, double depth, int part) {
  if (!inside(x, y)) return;
  Pixel& p = px(x, y);
  if (depth > p.depth) return;
  p.ramp = static_cast<int8_t>(ramp);
  p.level = static_cast<float>(std::clamp(level, 0.0, 1.0));
  p.depth = static_cast<float>(std::max(depth, -1e30));
  p.part = static_cast<int16_t>(part);
}

// Writing CLEAR here makes the pixel transparent but still gives it the nearest depth, so ordinary
// shapes drawn later stay behind it; clear() resets the whole pixel instead.
void Canvas::set_index(int x, int y, uint8_t index) {
  if (!inside(x, y)) return;
  Pixel& p = px(x, y);
  p.ramp = index == CLEAR ? -1 : -2;
  p.index = index;
  p.depth = -1e30f;
}

void Canvas::clear(int x, int y) {
  if (inside(x, y)) px(x, y) = Pixel{};
}

bool Canvas::opaque(int x, int y) const { return inside(x, y) && px(x, y).ramp != -1; }

// Pixels with a fixed index, transparent ones and places off the canvas have no ramp and answer
// grey.
Ramp Canvas::ramp_at(int x, int y) const {
  int8_t r = inside(x, y) ? px(x, y).ramp : -1;
  return r >= 0 ? static_cast<Ramp>(r) : Ramp::grey;
}

double Canvas::level_at(int x, int y) const { return inside(x, y) ? px(x, y).level : 0; }

void Canvas::shade(int x, int y, double k) {
  if (inside(x, y) && px(x, y).ramp >= 0) px(x, y).level = static_cast<float>(std::clamp(px(x, y).level * k, 0.0, 1.0));
}

void Canvas::lighten(int x, int y, double d) {
  if (inside(x, y) && px(x, y).ramp >= 0) px(x, y).level = static_cast<float>(std::clamp(px(x, y).level + d, 0.0, 1.0));
}

// Fills pixels whose centre lies in the half-open rectangle: 2 to 5 covers columns 2, 3 and 4, so
// rectangles sharing an edge neither overlap nor leave a gap.
void Canvas::fill_rect(double x0, double y0, double x1, double y1, Ink ink) {
  for (int y = std::max(0, static_cast<int>(std::ceil(y0 - 0.5))); y < height_ && y + 0.5 < y1; ++y) {
    for (int x = std::max(0, static_cast<int>(std::ceil(x0 - 0.5))); x < width_ && x + 0.5 < x1; ++x) {
      set(x, y, ink.ramp, ink.level);
    }
  }
}

// Both corners are included. Each pixel is compared with the nearer of the top and left edges and
// the nearer of the bottom and right ones; ties, as in the top right corner, go to the top side.
void Canvas::panel(int x0, int y0, int x1, int y1, Ink ink, int bevel, bool sunken) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int from_top = std::min(y - y0, x - x0), from_bottom = std::min(y1 - y, x1 - x);
      double level = ink.level;
      if (from_top < bevel && from_top <= from_bottom) level += sunken ? -0.2 : 0.18;
      else if (from_bottom < bevel) level += sunken ? 0.14 : -0.22;
      set(x, y, ink.ramp, level);
    }
  }
}

void Canvas::fill_ellipse(double cx, double cy, double rx, double ry, Ink ink, Shading shading) {
  if (rx <= 0 || ry <= 0) return;
  // The extra pixel on each side makes up for the cast, which cuts toward zero; the test inside
  // decides what is drawn.
  for (int y = std::max(0, static_cast<int>(cy - ry - 1)); y <= std::min(height_ - 1, static_cast<int>(cy + ry + 1)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - rx - 1)); x <= std::min(width_ - 1, static_cast<int>(cx + rx + 1)); ++x) {
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v < 1) set(x, y, ink.ramp, shaded(ink, shading, u, v));
    }
  }
}

// Lit as a round tube bent into a circle, whatever shading the other shapes use.
void Canvas::ring(double cx, double cy, double r_in, double r_out, Ink ink) {
  for (int y = std::max(0, static_cast<int>(cy - r_out - 1)); y <= std::min(height_ - 1, static_cast<int>(cy + r_out + 1)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - r_out - 1)); x <= std::min(width_ - 1, static_cast<int>(cx + r_out + 1)); ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d >= r_in && d < r_out) {
        // Runs from -1 at the inner edge to 1 at the outer, so the normal points to the centre
        // inside and away from it outside. With radii 4 and 8, a distance of 6 gives 0, facing the
        // viewer.
        double t = (d - r_in) / std::max(0.5, r_out - r_in) * 2 - 1;
        double light = shading_light(Shading::ball, t * (x + 0.5 - cx) / std::max(d, 0.001), t * (y + 0.5 - cy) / std::max(d, 0.001));
        set(x, y, ink.ramp, ink.level + SHADING_CONTRAST * (light - 0.55));
      }
    }
  }
}

// Fills by the even-odd rule, so an outline that crosses itself leaves holes. The shading is
// stretched over the bounding box, not fitted to the outline.
void Canvas::fill_polygon(const std::vector<Point>& points, Ink ink, Shading shading) {
  if (points.size() < 3) return;
  double min_x = points[0].x, max_x = min_x, min_y = points[0].y, max_y = min_y;
  for (const Point& p : points) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  for (int y = std::max(0, static_cast<int>(min_y)); y <= std::min(height_ - 1, static_cast<int>(max_y)); ++y) {
    for (int x = std::max(0, static_cast<int>(min_x)); x <= std::min(width_ - 1, static_cast<int>(max_x)); ++x) {
      double px = x + 0.5, py = y + 0.5;
      bool in = false;
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        // Counts edges crossed to the right of the pixel centre. Level edges fail the first test,
        // so the division never meets a zero, and a corner shared by two edges is not counted
        // twice on the way through.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
      }
      if (!in) continue;
      double u = (px - (min_x + max_x) / 2) / std::max(0.5, (max_x - min_x) / 2);
      double v = (py - (min_y + max_y) / 2) / std::max(0.5, (max_y - min_y) / 2);
      set(x, y, ink.ramp, shaded(ink, shading, u, v));
    }
  }
}

// Fills pixel centres closer than half the width to the segment, which rounds the ends; a segment
// of no length becomes a disc. Every shading but flat gives the same rod, turned to the line's
// direction.
void Canvas::line(double x0, double y0, double x1, double y1, double width, Ink ink, Shading shading) {
  double r = width / 2, dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  double nx = len2 > 0 ? -dy / std::sqrt(len2) : 0, ny = len2 > 0 ? dx / std::sqrt(len2) : 1;
  int ax = std::max(0, static_cast<int>(std::min(x0, x1) - r - 1)), bx = std::min(width_ - 1, static_cast<int>(std::max(x0, x1) + r + 1));
  int ay = std::max(0, static_cast<int>(std::min(y0, y1) - r - 1)), by = std::min(height_ - 1, static_cast<int>(std::max(y0, y1) + r + 1));
  for (int y = ay; y <= by; ++y) {
    for (int x = ax; x <= bx; ++x) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0;
      double ex = px - t * dx, ey = py - t * dy;
      if (ex * ex + ey * ey >= r * r) continue;
      // Signed distance from the axis, -1 to 1 across the width, used to tilt the normal sideways.
      double across = (ex * nx + ey * ny) / std::max(r, 0.5);
      double level = ink.level;
      if (shading != Shading::flat) {
        level += SHADING_CONTRAST * (light_of(nx * across, ny * across, std::sqrt(std::max(0.0, 1 - across * across))) - 0.55);
      }
      set(x, y, ink.ramp, level);
    }
  }
}

namespace {

// Calls cell(column, row) for every set cell of a 5 x 7 glyph, columns
// counted from its first used one; returns the glyph's advance in cells (a
// space or a character without glyph advances 3).
template <typename F>
int each_glyph_cell(char code, F&& cell) {
  const char* rows = glyph_5x7(code);
  if (code == ' ' || !rows) return 3;
  int first = 0, last = 0;
  glyph_columns(rows, first, last);
  int row = 0, col = 0;
  for (const char* p = rows; *p; ++p) {
    if (*p == '/') {
      ++row, col = 0;
      continue;
    }
    if (*p == '#') cell(col - first, row);
    ++col;
  }
  // The used columns plus one empty one: a glyph using columns 1 to 3 advances 4.
  return last - first + 2;
}

}  // namespace

int Canvas::text(int x, int y, std::string_view s, Ink ink, int scale, bool shadow) {
  for (char c : s) {
    // x moves only after the call returns, so all the cells of a glyph see the same starting x.
    x += scale * each_glyph_cell(c, [&](int col, int row) {
      int gx = x + col * scale, gy = y + row * scale;
      // Cells come row by row, so this shadow is drawn before the face of the cell below and to
      // the right.
      if (shadow) fill_rect(gx + scale, gy + scale, gx + 2 * scale, gy + 2 * scale, {ink.ramp, 0.08});
      fill_rect(gx, gy, gx + scale, gy + scale, {ink.ramp, ink.level - 0.03 * row});
    });
  }
  return x;
}

// Uses the same advances as text but drops the gap after the last character: one glyph of five
// columns at scale 2 advances 12 and is 10 wide.
int Canvas::text_width(std::string_view s, int scale) {
  int w = 0;
  for (char c : s) w += scale * each_glyph_cell(c, [](int, int) {});
  return w - (s.empty() ? 0 : scale);
}

void Canvas::text_centred(int cx, int y, std::string_view s, Ink ink, int scale, bool shadow) {
  text(cx - text_width(s, scale) / 2, y, s, ink, scale, shadow);
}

int Canvas::block_text(int x, int y, std::string_view s, Ramp ramp, int scale) {
  double height = 7.0 * scale;
  for (char c : s) {
    // The dark rim of the whole letter goes first; drawn along with the faces it would run over
    // cells already finished.
    each_glyph_cell(c, [&](int col, int row) {
      int gx = x + col * scale, gy = y + row * scale;
      fill_rect(gx - 1, gy - 1, gx + scale + 1, gy + scale + 1, {ramp, 0.1});
    });
    x += scale * each_glyph_cell(c, [&](int col, int row) {
      int gx = x + col * scale, gy = y + row * scale;
      for (int j = 0; j < scale; ++j) {
        for (int i = 0; i < scale; ++i) {
          // Fades from 0.95 at the top of the letter to about 0.5 at its foot, with each cell's
          // top and left lighter and its bottom and right darker.
          double level = 0.95 - 0.45 * (gy + j - y) / height;
          if (i == 0 || j == 0) level += 0.05;
          if (i == scale - 1 || j == scale - 1) level -= 0.12;
          set(gx + i, gy + j, ramp, level);
        }
      }
    });
  }
  return x;
}

void Canvas::block_text_centred(int cx, int y, std::string_view s, Ramp ramp, int scale) {
  block_text(cx - text_width(s, scale) / 2, y, s, ramp, scale);
}

// Small letters are drawn as capitals. Every character advances 4 pixels, and one without a glyph
// leaves a blank.
int Canvas::small_text(int x, int y, std::string_view s, Ink ink) {
  for (char c : s) {
    char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (const char* rows = glyph_3x5(u)) {
      int row = 0, col = 0;
      for (const char* p = rows; *p; ++p) {
        if (*p == '/') {
          ++row, col = 0;
          continue;
        }
        if (*p == '#') set(x + col, y + row, ink.ramp, ink.level);
        ++col;
      }
    }
    x += 4;
  }
  return x;
}

// Transparent pixels leave what is below them. The others keep their ramp and level, so they can
// still be shaded, but take the nearest depth so that later shapes at ordinary depths do not cover
// them.
void Canvas::paste(const Canvas& other, int x, int y, bool mirror) {
  for (int j = 0; j < other.height_; ++j) {
    for (int i = 0; i < other.width_; ++i) {
      const Pixel& p = other.px(mirror ? other.width_ - 1 - i : i, j);
      if (p.ramp == -1 || !inside(x + i, y + j)) continue;
      px(x + i, y + j) = p;
      px(x + i, y + j).depth = -1e30f;
    }
  }
}

void Canvas::grain(double amount, uint32_t seed) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) lighten(x, y, amount * (2 * random01(x, y, seed) - 1));
  }
}

// Darkens ramp pixels that touch a transparent one or the canvas border, and never lightens one
// that is darker already.
void Canvas::outline(double level) {
  std::vector<bool> edge(pixels_.size(), false);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (px(x, y).ramp < 0) continue;
      edge[static_cast<size_t>(y * width_ + x)] =
          !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1);
    }
  }
  for (size_t i = 0; i < pixels_.size(); ++i) {
    if (edge[i]) pixels_[i].level = static_cast<float>(std::min<double>(level, pixels_[i].level));
  }
}

// Darkens the farther side where two parts meet: with a step of 2, a pixel at depth 10 beside
// another part at 7 is marked. Places are gathered first and each at most once, so k applies a
// single time.
void Canvas::creases(double depth_step, double k) {
  std::vector<size_t> dark;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Pixel& p = px(x, y);
      if (p.ramp < 0) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
        if (!opaque(x + dx, y + dy)) continue;
        const Pixel& q = px(x + dx, y + dy);
        if (q.ramp >= 0 && q.part != p.part && p.depth - q.depth > depth_step) {
          dark.push_back(static_cast<size_t>(y * width_ + x));
          break;
        }
      }
    }
  }
  for (size_t i : dark) pixels_[i].level = static_cast<float>(pixels_[i].level * k);
}

ArtTile Canvas::finish(bool dither) const {
  ArtTile t{width_, height_, 0, {}};
  t.pixels.reserve(pixels_.size());
  // Tiles are stored column by column, while the canvas keeps rows, hence x in the outer loop.
  for (int x = 0; x < width_; ++x) {
    for (int y = 0; y < height_; ++y) {
      const Pixel& p = px(x, y);
      if (p.ramp == -1) {
        t.pixels.push_back(CLEAR);
      } else if (p.ramp == -2) {
        t.pixels.push_back(p.index);
      } else {
        Ramp r = static_cast<Ramp>(p.ramp);
        // Ranges from -0.469 to 0.469 of a ramp step over each 4 x 4 block, so a level between two
        // steps becomes a mix of both.
        double bias = dither ? (BAYER[y & 3][x & 3] + 0.5) / 16 - 0.5 : 0;
        t.pixels.push_back(ramp_colour(r, ramp_step(r, p.level + bias / (RAMP_STEPS - 1))));
      }
    }
  }
  return t;
}

}  // namespace sampledata::art
