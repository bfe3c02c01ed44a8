// Menu pictures: the panel behind every page, the title bar, the game's
// logo and badge, the slider, the save-slot and preview frames, and the view
// border with its background.
#include <cmath>
#include <numbers>
#include <vector>

#include "art_canvas.h"
#include "sample_layout.h"

namespace sampledata::art {

namespace {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;

// The panel: a thin steel rim round a blue plate with faint scan lines. Every
// page stands on the plate: the options page's title bar from row 2, its
// sliders to x 314, the save picture's frame from x 16. Pages darken it
// (shade 16), so it is drawn light.
ArtTile menu_panel() {
  Canvas c(SCREEN_W, SCREEN_H);
  const layout::Box& plate = layout::MENU_PLATE;
  for (int y = 0; y < SCREEN_H; ++y) {
    for (int x = 0; x < SCREEN_W; ++x) {
      double stripe = ((x + y) / 6) % 2 ? 0.03 : 0;
      c.set(x, y, Ramp::steel, 0.5 + stripe + 0.06 * smooth_noise(x, y, 16, 20, 13, 401));
    }
  }
  c.panel(0, 0, SCREEN_W - 1, SCREEN_H - 1, {Ramp::steel, 0.5}, 1);
  c.panel(plate.x0, plate.y0, plate.x1, plate.y1, {Ramp::blue, 0.3}, 1, true);
  for (int y = plate.y0 + 3; y < plate.y1 - 1; y += 4) {
    c.fill_rect(plate.x0 + 2, y, plate.x1 - 1, y + 1, {Ramp::blue, 0.26});
  }
  return c.finish(false);
}

// The title bar: 16 rows, so that centred on row 10 (the options page) it
// stays on the plate and clear of the first row's letters from row 19, and
// centred on row 19 it holds the title drawn from row 12.
ArtTile title_bar() {
  Canvas c(240, 16);
  c.fill_polygon({{10, 0}, {230, 0}, {240, 8}, {230, 16}, {10, 16}, {0, 8}}, {Ramp::steel, 0.62}, Shading::rod_x);
  c.fill_polygon({{13, 2}, {227, 2}, {233, 8}, {227, 14}, {13, 14}, {7, 8}}, {Ramp::blue, 0.42});
  c.outline(0.12);
  return c.finish(false);
}

ArtTile logo() {
  Canvas c(200, 44);
  c.fill_polygon({{6, 30}, {194, 30}, {186, 38}, {14, 38}}, {Ramp::brick, 0.5}, Shading::rod_x);
  c.block_text_centred(100, 4, "TOLMAR", Ramp::yellow, 5);
  c.outline(0.1);
  return c.finish(false);
}

// A round seal with a five-pointed star.
ArtTile badge() {
  Canvas c(30, 30);
  c.fill_ellipse(15, 15, 14.5, 14.5, {Ramp::brick, 0.55}, Shading::ball);
  c.ring(15, 15, 11, 13, {Ramp::yellow, 0.7});
  std::vector<Point> star;
  for (int i = 0; i < 10; ++i) {
    double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, r = i % 2 ? 4.0 : 9.5;
    star.push_back({15 + std::cos(a) * r, 15.5 + std::sin(a) * r});
  }
  c.fill_polygon(star, {Ramp::yellow, 0.8}, Shading::ball);
  c.outline(0.1);
  return c.finish(false);
}

// The slider's groove; its centre offset puts the groove under the knob's
// travel, which runs from 1 to 64 pixels right of the row's x.
ArtTile slider_bar() {
  Canvas c(68, 8);
  c.panel(0, 0, 67, 7, {Ramp::steel, 0.45}, 1);
  c.panel(3, 2, 64, 5, {Ramp::grey, 0.1}, 1, true);
  ArtTile t = c.finish(false);
  t.anim = centre_offset(-10, -4);
  return t;
}

ArtTile slider_knob() {
  Canvas c(6, 11);
  c.panel(0, 0, 5, 10, {Ramp::yellow, 0.62}, 1);
  return c.finish(false);
}

// A save slot's frame; its centre offset lines it up with the name drawn
// from 224 at 8 rows above the slot's centre row.
ArtTile save_slot() {
  Canvas c(90, 11);
  c.panel(0, 0, 89, 10, {Ramp::steel, 0.6}, 1);
  c.panel(2, 2, 87, 8, {Ramp::grey, 0.14}, 1, true);
  ArtTile t = c.finish(false);
  t.anim = centre_offset(-14, 5);
  return t;
}

// A strip of the preview frame, drawn turned around the picture. Its centre
// offsets put it just outside the picture from where the pages place it: the
// sides (22, 97) and (180, 97) turned half round, the long strips (99, 50)
// and (103, 144) turned a quarter either way; a picture point (u, v) of a
// strip turned by a quarter lands at (x - (v - cy), y + (u - cx)), where
// (cx, cy) is the strip's centre with its offsets.
ArtTile preview_strip(int length, int offset_x, int offset_y) {
  Canvas c(layout::PREVIEW_FRAME_WIDTH, length);
  c.panel(0, 0, layout::PREVIEW_FRAME_WIDTH - 1, length - 1, {Ramp::steel, 0.62}, 1);
  ArtTile t = c.finish(false);
  t.anim = centre_offset(offset_x, offset_y);
  return t;
}

// The background around a small view: worn plates, seamless in 128.
ArtTile border_background() {
  Canvas c(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      bool seam = x % 64 == 0 || y % 32 == 0;
      double k = 0.42 + 0.1 * smooth_noise(x, y, 16, 8, 8, 411) + 0.05 * random01(x, y, 412);
      c.set(x, y, Ramp::moss, seam ? 0.22 : k);
    }
  }
  return c.finish(false);
}

ArtTile border_edge() {
  Canvas c(4, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 4; ++x) c.set(x, y, Ramp::steel, 0.75 - 0.15 * x);
  }
  return c.finish(false);
}

ArtTile border_corner() {
  Canvas c(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) c.set(x, y, Ramp::steel, 0.8 - 0.1 * std::max(x, y));
  }
  return c.finish(false);
}

// A screen without signal: grey snow in 64 pixel steps.
ArtTile static_picture() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) c.set(x, y, Ramp::grey, 0.15 + 0.7 * random01(x, y / 2 * 2 + (x / 7) % 2, 421));
  }
  return c.finish(false);
}

}  // namespace

void draw_menus(ArtBook& book) {
  book.put(2456, menu_panel());
  book.put(2457, title_bar());
  book.put(2499, logo());
  book.put(2503, badge());
  book.put(2489, slider_bar());
  book.put(2490, slider_knob());
  book.put(2495, save_slot());
  // The long strips span the picture's 160 columns; the sides its 100 rows
  // and both strips' 5.
  book.put(2494, preview_strip(160, 6, 2));
  book.put(2496, preview_strip(110, 4, 0));
  book.put(1141, border_background());
  book.put(3250, border_edge());
  book.put(3251, border_corner());
  book.put(351, static_picture());
}

}  // namespace sampledata::art
