// Wall pictures the game acts on: switches in their off and on states,
// access pads, the exit button, lights that break, doors, screens and their
// static, walls that break and what they break into, glass, force fields,
// fans and the viewscreens.
#include <cmath>
#include <numbers>

#include "actors/pictures.h"
#include "art_canvas.h"

namespace sampledata::art {

namespace {

// A steel plate with a bevel and four screws.
Canvas plate(int w, int h, Ramp ramp = Ramp::steel, double level = 0.45) {
  // The canvas comes back unfinished, so switch_panel, exit_button and cash_machine can draw on
  // the plate before calling finish or passing it to broken.
  Canvas c(w, h);
  c.panel(0, 0, w - 1, h - 1, {ramp, level}, 2);
  // The grain seed depends only on the size: a 32 x 32 plate gives 1024 and a 64 x 64 plate 2048,
  // so plates of one size ask for the same seed whatever their ramp.
  c.grain(0.04, static_cast<uint32_t>(w * 31 + h));
  // The half pixel added below centres the screws: on a 32 wide plate they lie at 3.5 and 28.5,
  // the same distance from both edges.
  for (auto [x, y] : {std::pair{3, 3}, std::pair{w - 4, 3}, std::pair{3, h - 4}, std::pair{w - 4, h - 4}}) {
    c.fill_ellipse(x + 0.5, y + 0.5, 1.2, 1.2, {Ramp::steel, 0.7}, Shading::ball);
  }
  return c;
}

// In switch_panel the lamp is painted before the control, so a control reaching up into its rows
// would cover it.
void lamp(Canvas& c, double x, double y, bool on) {
  c.fill_ellipse(x, y, 2.6, 2.6, on ? Ink{Ramp::green, 0.8} : Ink{Ramp::brick, 0.55}, Shading::ball);
}

// Kinds are picked by name in put_switches, so their order is free, unlike that of DoorStyle and
// Display, which are cast from a running index.
enum class SwitchKind { lever, button, toggle, slider, dial, target, keypad, pad, card };

// A switch panel: the control shows its state, the lamp above says it (one
// case per kind of control).
ArtTile switch_panel(SwitchKind kind, int state) {
  // Tile pairs use states 0 and 1, but the dial runs from 0 to 3, so its lamp is lit from state 1
  // onwards.
  bool on = state > 0;
  Canvas c = plate(32, 32);
  lamp(c, 16, 6, on);
  Ink dark{Ramp::grey, 0.15}, handle{Ramp::yellow, 0.6}, red{Ramp::brick, 0.6};
  switch (kind) {
    case SwitchKind::lever:
      c.panel(13, 12, 18, 28, dark, 1, true);
      // The arm swings about (16, 20): its two ends, (23, 14) and (9, 26), mirror each other
      // through that point. The knob below repeats the same coordinates and has to move with them.
      c.line(16, 20, on ? 23 : 9, on ? 14 : 26, 2.5, {Ramp::steel, 0.6}, Shading::rod_x);
      c.fill_ellipse(on ? 23 : 9, on ? 14 : 26, 2.6, 2.6, red, Shading::ball);
      break;
    case SwitchKind::button:
      c.fill_ellipse(16, 20, 7, 7, dark);
      // When on, the cap sits one row lower and is darker, which reads as pressed into the dark
      // disc behind it.
      c.fill_ellipse(16, 20 + (on ? 1 : 0), 5.5, 5.5, {Ramp::brick, on ? 0.4 : 0.62}, Shading::ball);
      break;
    case SwitchKind::toggle:
      c.panel(10, 13, 21, 27, dark, 1, true);
      c.panel(12, on ? 14 : 20, 19, on ? 20 : 26, handle, 1);
      break;
    case SwitchKind::slider:
      c.panel(8, 19, 23, 22, dark, 1, true);
      c.panel(on ? 18 : 8, 15, on ? 23 : 13, 26, handle, 1);
      break;
    case SwitchKind::dial: {
      c.fill_ellipse(16, 20, 8, 8, {Ramp::steel, 0.55}, Shading::ball);
      // Rows count downward, so minus a quarter turn points up. Each state adds a quarter turn
      // clockwise: state 0 ends at (16, 13), state 1 at (23, 20) and state 3 at (9, 20).
      double a = -std::numbers::pi / 2 + state * std::numbers::pi / 2;
      c.line(16, 20, 16 + std::cos(a) * 7, 20 + std::sin(a) * 7, 2, red);
      for (int i = 0; i < 4; ++i) {
        double b = -std::numbers::pi / 2 + i * std::numbers::pi / 2;
        // The dots use the pointer's four angles and light up cumulatively: state 2 lights dots 0,
        // 1 and 2.
        c.fill_ellipse(16 + std::cos(b) * 10.5, 20 + std::sin(b) * 10.5, 1, 1, {Ramp::yellow, i <= state ? 0.85 : 0.3});
      }
      break;
    }
    case SwitchKind::target:
      c.ring(16, 20, 5, 8, {Ramp::grey, 0.85});
      c.fill_ellipse(16, 20, 5, 5, on ? Ink{Ramp::green, 0.6} : red, Shading::ball);
      c.fill_ellipse(16, 20, 2, 2, {Ramp::grey, 0.85});
      break;
    case SwitchKind::keypad:
      // The index gives column i % 3 and row i / 3 at a pitch of six pixels; key 5 is column 2,
      // row 1, so it covers x 20 to 24 and y 17 to 21. Only the centre key, 4, brightens when on.
      for (int i = 0; i < 9; ++i) c.panel(8 + i % 3 * 6, 11 + i / 3 * 6, 12 + i % 3 * 6, 15 + i / 3 * 6, {Ramp::grey, on && i == 4 ? 0.9 : 0.6}, 1);
      break;
    case SwitchKind::pad:
    case SwitchKind::card:
      c.panel(9, 11, 22, 29, dark, 1, true);
      // The ramp of this stripe is the one difference between a pad and a card reader; the light
      // below it shows the state for both.
      c.fill_rect(11, 17, 21, 19, {kind == SwitchKind::pad ? REMAP_RAMP : Ramp::yellow, 0.75});
      c.fill_rect(12, 23, 20, 27, {on ? Ramp::green : Ramp::grey, on ? 0.7 : 0.3});
      break;
  }
  return c.finish(false);
}

// The exit button: pressed a little further in each step, lit at the end.
ArtTile exit_button(int step) {
  Canvas c = plate(32, 32, Ramp::brick, 0.4);
  c.fill_ellipse(16, 17, 11, 11, {Ramp::grey, 0.12});
  // From step 0 to 3 the cap sinks from row 17 to 18.5 and shrinks from radius 9 to 7.8, while the
  // dark disc behind it stays put, so the gap around the cap widens. Green appears only at step 3.
  c.fill_ellipse(16, 17 + step * 0.5, 9 - step * 0.4, 9 - step * 0.4, {step == 3 ? Ramp::green : Ramp::brick, 0.62}, Shading::ball);
  c.small_text(9, 25, "EXIT", {Ramp::yellow, step == 3 ? 0.95 : 0.65});
  return c.finish(false);
}

enum class LightKind { round, strip, cage, spot, bulkhead, panel };

// Both states come from the same shapes, so a light keeps its outline when it breaks; only the
// glow colour and the added cracks differ.
ArtTile light(LightKind kind, bool broken) {
  Canvas c(32, 32);
  c.panel(0, 0, 31, 31, {Ramp::steel, 0.4}, 2);
  Ink glow = broken ? Ink{Ramp::grey, 0.2} : Ink{Ramp::yellow, 0.9};
  switch (kind) {
    case LightKind::round: c.fill_ellipse(16, 16, 11, 11, glow, Shading::ball); break;
    case LightKind::strip: c.panel(4, 11, 27, 20, glow, 1); break;
    case LightKind::cage:
      c.fill_ellipse(16, 16, 10, 10, glow, Shading::ball);
      // Bars must follow the glow, or the lit disc would cover them. The bulkhead and panel cases
      // rely on the same order for their crossbars.
      for (int x = 8; x <= 24; x += 4) c.fill_rect(x, 5, x + 1, 27, {Ramp::steel, 0.3});
      break;
    // Lit, this kind takes its own sky colour instead of the shared yellow; broken, it falls back
    // to the common grey.
    case LightKind::spot: c.fill_ellipse(16, 16, 7, 7, broken ? glow : Ink{Ramp::sky, 0.9}, Shading::ball); break;
    case LightKind::bulkhead:
      c.fill_ellipse(16, 16, 12, 8, glow, Shading::ball);
      c.fill_rect(4, 15, 28, 17, {Ramp::steel, 0.35});
      break;
    case LightKind::panel:
      c.panel(5, 5, 26, 26, glow, 1);
      c.fill_rect(15, 5, 17, 27, {Ramp::steel, 0.35});
      break;
  }
  if (broken) {
    for (int i = 0; i < 6; ++i) {
      // Six cracks 1.1 radians apart reach 5.5 radians, so the gap back to the first is only about
      // 0.78 and the star looks uneven.
      double a = i * 1.1;
      c.line(16, 16, 16 + std::cos(a) * 12, 16 + std::sin(a) * 12, 1, {Ramp::grey, 0.6});
    }
  }
  return c.finish(false);
}

// put_doors casts index % 10 to this type, so the order decides which tile gets which look, and
// the divisor must follow the number of styles.
enum class DoorStyle { slats, bulkhead, hatch, wood, bars, striped, vault, panels, blast, grid };

ArtTile door(DoorStyle style, int seed) {
  Canvas c(64, 64);
  switch (style) {
    case DoorStyle::slats:
      for (int y = 0; y < 64; y += 8) c.panel(0, y, 63, y + 7, {Ramp::steel, 0.45}, 1);
      break;
    case DoorStyle::bulkhead:
      c.panel(0, 0, 63, 63, {Ramp::steel, 0.4}, 3);
      c.panel(8, 8, 55, 55, {Ramp::steel, 0.5}, 2);
      c.fill_rect(30, 8, 33, 56, {Ramp::grey, 0.1});
      break;
    case DoorStyle::hatch:
      c.panel(0, 0, 63, 63, {Ramp::olive, 0.4}, 2);
      c.ring(32, 32, 20, 26, {Ramp::steel, 0.6});
      c.line(20, 32, 44, 32, 3, {Ramp::steel, 0.6}, Shading::rod_x);
      break;
    case DoorStyle::wood:
      for (int x = 0; x < 64; x += 16) c.panel(x, 0, x + 15, 63, {Ramp::wood, 0.5}, 1);
      c.grain(0.06, 501);
      c.fill_ellipse(52, 34, 2.5, 2.5, {Ramp::yellow, 0.7}, Shading::ball);
      break;
    case DoorStyle::bars:
      c.panel(0, 0, 63, 63, {Ramp::stone, 0.3}, 1);
      for (int x = 4; x < 64; x += 10) c.line(x + 1.5, 0, x + 1.5, 64, 4, {Ramp::steel, 0.55}, Shading::rod_y);
      break;
    case DoorStyle::striped:
      c.panel(0, 0, 63, 63, {Ramp::yellow, 0.6}, 2);
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
          // Diagonal bands eight pixels wide: sums 0 to 7 stay yellow and 8 to 15 turn grey. The
          // pattern repeats every 16 pixels, which divides 64, so the bands run on between
          // neighbouring tiles.
          if ((x + y) / 8 % 2) c.set(x, y, Ramp::grey, 0.15);
        }
      }
      break;
    case DoorStyle::vault:
      c.panel(0, 0, 63, 63, {Ramp::steel, 0.35}, 2);
      c.fill_ellipse(32, 32, 24, 24, {Ramp::steel, 0.55}, Shading::ball);
      for (int i = 0; i < 6; ++i) {
        double a = i * std::numbers::pi / 3;
        c.line(32, 32, 32 + std::cos(a) * 14, 32 + std::sin(a) * 14, 3, {Ramp::steel, 0.7});
      }
      break;
    case DoorStyle::panels:
      // Four quarters of 32 pixels, with i % 2 as column and i / 2 as row: i = 2 covers x 0 to 31
      // and y 32 to 63.
      for (int i = 0; i < 4; ++i) c.panel(i % 2 * 32, i / 2 * 32, i % 2 * 32 + 31, i / 2 * 32 + 31, {Ramp::teal, 0.45}, 2);
      break;
    case DoorStyle::blast:
      c.panel(0, 0, 63, 63, {Ramp::brick, 0.4}, 2);
      c.fill_polygon({{0, 24}, {64, 40}, {64, 46}, {0, 30}}, {Ramp::yellow, 0.6});
      break;
    case DoorStyle::grid:
      c.panel(0, 0, 63, 63, {Ramp::sky, 0.4}, 2);
      for (int i = 8; i < 64; i += 12) {
        c.fill_rect(i, 2, i + 1, 62, {Ramp::sky, 0.25});
        c.fill_rect(2, i, 62, i + 1, {Ramp::sky, 0.25});
      }
      break;
  }
  // The seed reaches nothing but this grain, so two doors of one style share their whole design
  // and differ at most in speckle.
  c.grain(0.03, static_cast<uint32_t>(seed));
  return c.finish();
}

// Cast from an index modulo 8 in put_screens, so reordering these changes the readout on existing
// tiles.
enum class Display { graph, map, text, radar, face, bars, wave, grid };

// A monitor in a frame; the display shows one of several readouts.
Canvas screen(Display d, int seed) {
  Canvas c(64, 64);
  c.panel(0, 0, 63, 63, {Ramp::grey, 0.3}, 3);
  c.fill_rect(5, 5, 59, 53, {Ramp::teal, 0.12});
  Ink ink{Ramp::green, 0.8};
  switch (d) {
    case Display::graph:
      // One pixel per column; the curve swings between rows 16 and 44, inside the glass, and the
      // seed shifts its phase.
      for (int x = 6; x < 58; ++x) c.set(x, static_cast<int>(30 + 14 * std::sin(x * 0.2 + seed)), ink.ramp, ink.level);
      break;
    case Display::map:
      // The remainders keep every block on the glass: x offsets stop at 39 and y offsets at 35, so
      // no block passes column 55 or row 49. With seed 1, block 2 has offsets 35 and 25 and starts
      // at (43, 33).
      for (int i = 0; i < 9; ++i) c.panel(8 + (i * 17 + seed) % 40, 8 + (i * 11 + seed * 3) % 36, 16 + (i * 17 + seed) % 40, 14 + (i * 11 + seed * 3) % 36, {Ramp::green, 0.5}, 1);
      break;
    case Display::text:
      // Line lengths run from 10 to 47, so the text ends by column 55. With seed 2, row 1 adds (13
      // + 14) % 38 = 27 and ends at 45.
      for (int row = 0; row < 7; ++row) c.fill_rect(8, 9 + row * 6, 8 + 10 + (row * 13 + seed * 7) % 38, 12 + row * 6, ink);
      break;
    case Display::radar:
      c.ring(32, 29, 19, 20, ink);
      c.ring(32, 29, 9, 10, ink);
      // The seed serves directly as the sweep's angle in radians, so each radar screen shows its
      // hand in a different place.
      c.line(32, 29, 32 + 18 * std::cos(seed), 29 + 18 * std::sin(seed), 1.5, {Ramp::green, 0.95});
      c.fill_ellipse(24 + seed % 16, 22, 1.5, 1.5, {Ramp::brick, 0.8});
      break;
    case Display::face:
      c.fill_ellipse(32, 27, 12, 15, {Ramp::skin, 0.5}, Shading::ball);
      c.fill_ellipse(27, 24, 2, 1.5, {Ramp::grey, 0.1});
      c.fill_ellipse(37, 24, 2, 1.5, {Ramp::grey, 0.1});
      c.fill_rect(27, 34, 37, 36, {Ramp::brick, 0.4});
      break;
    case Display::bars:
      // The remainder is at most 35, which keeps bar tops between rows 7 and 42. With seed 5, bar
      // 1 gives (7 + 25) % 36 = 32 and a top at row 10.
      for (int i = 0; i < 6; ++i) c.panel(8 + i * 8, 48 - (i * 7 + seed * 5) % 36 - 6, 13 + i * 8, 49, {Ramp::yellow, 0.6}, 1);
      break;
    case Display::wave:
      for (int x = 6; x < 58; ++x) {
        // The slow sine is an envelope on the fast one and crosses zero near column 45, where the
        // wave pinches shut. The factor 18 keeps the tallest peaks on the glass.
        int h = static_cast<int>(std::abs(std::sin(x * 0.5 + seed) * std::sin(x * 0.07)) * 18);
        c.fill_rect(x, 29 - h, x + 1, 30 + h, {Ramp::sky, 0.7});
      }
      break;
    case Display::grid:
      for (int i = 0; i < 24; ++i) {
        // Since 7 leaves remainder 1 by 3, this drops every third cell. Six columns divide by
        // three, so the gaps line up: seed 7 leaves columns 2 and 5 empty in all four rows.
        if ((i * 7 + seed) % 3) c.fill_rect(8 + i % 6 * 8, 9 + i / 6 * 10, 14 + i % 6 * 8, 16 + i / 6 * 10, {Ramp::orange, 0.5 + 0.1 * (i % 3)});
      }
      break;
  }
  c.fill_rect(6, 56, 58, 60, {Ramp::grey, 0.2});
  c.fill_ellipse(54, 58, 1.5, 1.5, {Ramp::green, 0.8});
  // Returned unfinished so that put_screens can either finish it as an intact monitor or hand it
  // to broken for damage.
  return c;
}

// Snow on a monitor; three frames that cycle.
Canvas screen_static(int frame) {
  Canvas c(64, 64);
  c.panel(0, 0, 63, 63, {Ramp::grey, 0.3}, 3);
  for (int y = 5; y < 54; ++y) {
    // The frame number changes the seed, so each frame draws its own snow rather than a shifted
    // copy of the last.
    for (int x = 5; x < 59; ++x) c.set(x, y, Ramp::grey, 0.2 + 0.65 * random01(x, y, 601 + static_cast<uint32_t>(frame)));
  }
  return c;
}

// A screen or wall after it breaks: cracks and a dark hole, some scorching.
ArtTile broken(Canvas c, int seed) {
  // The remainders place the hole at x 20 to 43 and y 18 to 41, well inside a 64 x 64 picture;
  // seed 3 gives (41, 33). Seeds must not be negative, or the remainders could be too.
  double cx = 20 + seed * 7 % 24, cy = 18 + seed * 5 % 24;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      double d = std::hypot(x - cx, y - cy);
      // Truncating the angle times four leaves 25 sectors, each sharing one random radius, which
      // gives the hole a jagged edge instead of a fuzzy one.
      double edge = 10 + 5 * random01(static_cast<int>(std::atan2(y - cy, x - cx) * 4), seed, 611);
      if (d < edge) c.set(x, y, Ramp::grey, 0.06 + 0.05 * random01(x, y, 612));
      else if (d < edge + 8) c.shade(x, y, 0.55 + 0.05 * (d - edge));
    }
  }
  for (int i = 0; i < 5; ++i) {
    double a = seed + i * 1.3;
    c.line(cx, cy, cx + std::cos(a) * 30, cy + std::sin(a) * 30, 1, {Ramp::grey, 0.1});
  }
  return c.finish(false);
}

// One number sets both material and joints: even styles (stone, steel, teal) get plain 32-pixel
// squares, odd ones (brick, olive, wood) get staggered courses 16 rows high.
Canvas wall_base(int style) {
  Canvas c(64, 64);
  Ramp ramps[] = {Ramp::stone, Ramp::brick, Ramp::steel, Ramp::olive, Ramp::teal, Ramp::wood};
  Ramp r = ramps[style % 6];
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // In staggered courses the upright joints fall on columns 0 and 32, then on 16 and 48 in the
      // next course, because every other course is shifted by 16.
      bool seam = (style % 2 ? y % 16 == 0 || (x + (y / 16 % 2) * 16) % 32 == 0 : x % 32 == 0 || y % 32 == 0);
      c.set(x, y, r, seam ? 0.25 : 0.5 + 0.1 * smooth_noise(x, y, 8, 8, 8, 621 + static_cast<uint32_t>(style)));
    }
  }
  return c;
}

// Glass: pale see-through-looking panes; the breaking steps open more holes.
ArtTile glass(int step, bool coloured) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The threshold grows with each step: 0.22 at step 1, 0.46 at step 3. Step 0 has neither
      // holes nor cracks.
      double holes = step == 0 ? 0 : 0.1 + step * 0.12;
      // The random value belongs to a 6 x 6 block and does not depend on the step, so a block once
      // open stays open as the threshold rises. Putting the step into the seed would make shards
      // reappear.
      if (random01(x / 6, y / 6, 631) < holes) continue;
      bool crack = step > 0 && std::abs(std::sin((x - 30) * 0.3) * 8 - (y - 30) * 0.5) < 0.6;
      c.set(x, y, coloured ? Ramp::violet : Ramp::sky, crack ? 0.9 : 0.62 + 0.15 * ((x + y) % 40 < 4));
    }
  }
  return c.finish(false);
}

// A force field: a mesh of light with gaps, shifting between frames.
ArtTile force_field(int frame) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The frame moves the first wave by five pixels and the second by two radians, so the mesh
      // changes shape between frames instead of merely sliding.
      double v = std::sin((x + frame * 5) * 0.4) + std::sin((y * 0.35 + x * 0.2) + frame * 2);
      if (v > 0.6) c.set(x, y, Ramp::sky, 0.6 + 0.3 * (v - 0.6));
    }
  }
  return c.finish(false);
}

// A fan behind a grille, turned by `turn` radians; `broken` leaves two
// blades and a bent hub.
ArtTile fan(bool broken, double turn = 0) {
  Canvas c(64, 64);
  int blades = broken ? 2 : 4;
  for (int i = 0; i < blades; ++i) {
    // Blades are spaced a quarter turn apart whatever their number, so the broken fan keeps two
    // neighbouring blades, not opposite ones. It ignores `turn` and stands at a fixed 0.5 radians.
    double a = i * 2 * std::numbers::pi / 4 + (broken ? 0.5 : turn);
    c.fill_polygon({{32, 32}, {32 + std::cos(a) * 28, 32 + std::sin(a) * 28}, {32 + std::cos(a + 0.5) * 26, 32 + std::sin(a + 0.5) * 26}},
                   {Ramp::steel, 0.55}, Shading::ball);
  }
  // Drawn after the blades so the hub hides where they meet; the ring starts at radius 29, just
  // beyond the blade tips at 28.
  c.fill_ellipse(32, 32, 6, 6, {Ramp::steel, 0.4}, Shading::ball);
  c.ring(32, 32, 29, 31.5, {Ramp::steel, 0.5});
  return c.finish(false);
}

ArtTile viewscreen() {
  Canvas c(128, 128);
  c.panel(0, 0, 127, 127, {Ramp::grey, 0.3}, 4);
  for (int y = 4; y < 124; ++y) {
    // Halving the coordinates gives each 2 x 2 block one random value, so the noise is coarser
    // than the snow in screen_static.
    for (int x = 4; x < 124; ++x) c.set(x, y, Ramp::teal, 0.15 + 0.1 * random01(x / 2, y / 2, 641));
  }
  c.text_centred(64, 60, "NO SIGNAL", {Ramp::teal, 0.7});
  return c.finish(false);
}

// An animated wall: chevrons that move by one step a frame.
ArtTile chevrons(int frame) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Adding 64 keeps the sum positive, since a negative one would round toward zero and distort
      // the bands; as a multiple of the 16-pixel period it leaves the pattern alone. Three frames
      // cover 10 pixels, so the wrap advances 6 where other steps advance 5.
      bool stripe = ((x + std::abs(y - 32) + 64 - frame * 5) / 8) % 2;
      c.set(x, y, stripe ? Ramp::yellow : Ramp::grey, stripe ? 0.6 : 0.2);
    }
  }
  return c.finish(false);
}

ArtTile mural() {
  Canvas c = wall_base(4);
  c.fill_ellipse(32, 30, 18, 18, {Ramp::orange, 0.6}, Shading::ball);
  // Painted over the disc, which spans rows 12 to 48, so its lower part sinks behind the ground.
  c.fill_rect(0, 40, 64, 64, {Ramp::moss, 0.4});
  c.text_centred(32, 50, "TOLMAR", {Ramp::yellow, 0.8});
  return c.finish();
}

// A cash dispenser that throws money when broken.
ArtTile cash_machine(bool is_broken) {
  Canvas c = plate(64, 64, Ramp::stone, 0.5);
  c.panel(10, 8, 53, 30, {Ramp::teal, 0.2}, 1, true);
  c.text(14, 15, "CASH", {Ramp::green, 0.85});
  c.fill_rect(14, 40, 50, 43, {Ramp::grey, 0.1});
  // Both states start from the same drawing; broken takes its canvas by value, so the finished
  // plate is moved in and damaged there.
  return is_broken ? broken(std::move(c), 3) : c.finish(false);
}

// A wall with something on it that a blast can break: a vent, a poster, a
// window, pipes or a sign.
Canvas breakable_wall(int style) {
  // The wall repeats every six styles and the object on it every five, so a combination recurs
  // only after 30 styles.
  Canvas c = wall_base(style);
  switch (style % 5) {
    case 0:
      c.panel(16, 16, 47, 47, {Ramp::steel, 0.4}, 2);
      for (int y = 20; y < 44; y += 4) c.fill_rect(19, y, 45, y + 2, {Ramp::grey, 0.1});
      break;
    case 1:
      c.panel(14, 8, 49, 55, {Ramp::grey, 0.8}, 1);
      c.fill_ellipse(31.5, 26, 10, 10, {Ramp::brick, 0.6}, Shading::ball);
      c.text_centred(32, 42, "ZONE", {Ramp::grey, 0.2});
      break;
    case 2:
      c.panel(10, 10, 53, 41, {Ramp::steel, 0.5}, 2);
      c.fill_rect(13, 13, 51, 39, {Ramp::sky, 0.55});
      break;
    case 3:
      for (int x = 12; x < 56; x += 12) c.line(x, 0, x, 64, 7, {Ramp::orange, 0.5}, Shading::rod_y);
      break;
    case 4:
      c.panel(8, 22, 55, 41, {Ramp::yellow, 0.6}, 1);
      c.text_centred(32, 28, "DANGER", {Ramp::grey, 0.15});
      break;
  }
  return c;
}

void put_switches(ArtBook& book) {
  struct Pair {
    int tile;
    SwitchKind kind;
  };
  // Each entry is the off tile, and the on tile is the number after it, so two entries must never
  // be consecutive numbers.
  constexpr Pair PAIRS[] = {
      {130, SwitchKind::pad},     {132, SwitchKind::lever},  {134, SwitchKind::button}, {136, SwitchKind::toggle},
      {138, SwitchKind::slider},  {140, SwitchKind::lever},  {162, SwitchKind::keypad}, {164, SwitchKind::target},
      {166, SwitchKind::keypad},  {168, SwitchKind::target}, {170, SwitchKind::card},   {712, SwitchKind::button},
      {860, SwitchKind::toggle},  {862, SwitchKind::lever},  {864, SwitchKind::slider}, {1111, SwitchKind::target},
      {1122, SwitchKind::button}, {1142, SwitchKind::keypad}, {1155, SwitchKind::toggle},
  };
  for (const Pair& p : PAIRS) {
    book.put(p.tile, switch_panel(p.kind, 0));
    book.put(p.tile + 1, switch_panel(p.kind, 1));
  }
  // The exit steps fill 142 to 145 and the dial states 146 to 149; doors begin at 150, so neither
  // range has room for another step.
  for (int i = 0; i < 4; ++i) book.put(142 + i, exit_button(i));
  for (int i = 0; i < 4; ++i) book.put(146 + i, switch_panel(SwitchKind::dial, i));
}

void put_lights(ArtBook& book) {
  constexpr LightKind KINDS[] = {LightKind::round, LightKind::strip, LightKind::cage, LightKind::spot, LightKind::bulkhead, LightKind::panel};
  // Runs parallel to KINDS, and the loop's 6 must match both. Each number is the intact light,
  // with the broken one right after it.
  constexpr int FIRST[] = {120, 122, 124, 701, 703, 705};
  for (int i = 0; i < 6; ++i) {
    book.put(FIRST[i], light(KINDS[i], false));
    book.put(FIRST[i] + 1, light(KINDS[i], true));
  }
}

void put_doors(ArtBook& book) {
  // A tile's position here sets its style and grain seed: 395 is index 10, so it gets slats again
  // with seed 661. Inserting a number in the middle would change every door after it; append
  // instead.
  constexpr int DOORS[] = {150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 395, 447, 448, 449,
                           717, 781, 1102, 1144, 1169, 1178, 1179, 4391};
  int i = 0;
  for (int tile : DOORS) {
    book.put(tile, door(static_cast<DoorStyle>(i % 10), 651 + i));
    ++i;
  }
}

void put_screens(ArtBook& book) {
  // As with the doors, position picks both readout and seed: 1289 is index 10, hence a text
  // display with seed 10.
  constexpr int SCREENS[] = {263, 264, 265, 266, 267, 271, 272, 273, 274, 275, 1289, 1298,
                             4120, 4121, 4122, 4123, 4124, 4125, 4126, 4127, 4128, 4129};
  int i = 0;
  for (int tile : SCREENS) {
    book.put(tile, screen(static_cast<Display>(i % 8), i).finish(false));
    ++i;
  }
  for (int f = 0; f < 3; ++f) book.put(268 + f, screen_static(f).finish(false));
  for (int v = 0; v < 3; ++v) book.put(357 + v, broken(screen(static_cast<Display>(v), v), v));
  // Screens that break into the broken screen 363 or the three above.
  constexpr int BREAKING_SCREENS[] = {293, 806, 3370, 4130, 4131, 4132, 4133};
  i = 0;
  // The offsets 3 and 40 start these at other readouts and seeds than the list above: 293 becomes
  // a radar with seed 40. The comma expression advances i within the single statement, so the
  // reset before the loop matters.
  for (int tile : BREAKING_SCREENS) book.put(tile, screen(static_cast<Display>((i + 3) % 8), i + 40).finish(false)), ++i;
  book.put(363, broken(screen(Display::text, 7), 1));
  book.put(tolmar::VIEWSCREEN_PICTURE, viewscreen());
  book.put(tolmar::SECOND_VIEWSCREEN_PICTURE, viewscreen());
}

// Walls that break, each with the picture it breaks into.
void put_breakable_walls(ArtBook& book) {
  struct Break {
    int intact, broken;
  };
  constexpr Break BREAKS[] = {{301, 360}, {305, 361}, {297, 362}, {307, 4144}, {306, 4145}, {299, 4147},
                              {4181, 4203}, {4134, 4135}, {4136, 4137}, {4138, 4139}, {4140, 4141}, {4142, 4143},
                              {1212, 1214}, {1215, 1217}};
  int style = 0;
  for (const Break& b : BREAKS) {
    book.put(b.intact, breakable_wall(style).finish(false));
    // Passing the same style redraws the same wall under the damage; the style also serves as the
    // seed that places the hole.
    book.put(b.broken, broken(breakable_wall(style), style));
    ++style;
  }
  // The middle steps of the two that break in stages.
  book.put(1213, broken(breakable_wall(12), 20));
  // Style 13 is the position of 1215 in BREAKS, so this step shows the same wall. Seed 21 puts the
  // hole at (23, 27), while the final picture has it at (39, 35). Moving entries in BREAKS means
  // changing these numbers too.
  book.put(1216, broken(breakable_wall(13), 21));
  book.put(867, cash_machine(false));
  book.put(888, cash_machine(true));
}

// The sets start at 407 and 412, with other pictures at 411 and 416, so more than four frames
// would run into them.
constexpr int FAN_FRAMES = 4;

void put_masks(ArtBook& book) {
  for (int step = 0; step < 8; ++step) book.put(503 + step, glass(step, step == 7));
  book.put(tolmar::FORCE_FIELD_PICTURE, force_field(0));
  for (int f = 0; f < 3; ++f) book.put(663 + f, force_field(f + 1));
  // The fans turn by the engine's own tile animation: four frames make a
  // quarter turn, which brings four blades back to their first look.
  for (int first : {407, 412}) {
    for (int f = 0; f < FAN_FRAMES; ++f) book.put(first + f, fan(false, f * std::numbers::pi / 2 / FAN_FRAMES));
    // The first argument counts the frames after the first: 3 for these four, and 2 for the three
    // chevron frames below.
    book.edit(first).anim = anim_word(FAN_FRAMES - 1, AnimKind::forward, 0, 0, 2);
  }
  book.put(411, fan(true));
  for (int f = 0; f < 3; ++f) book.put(336 + f, chevrons(f));
  book.edit(336).anim = anim_word(2, AnimKind::forward, 0, 0, 3);
  book.put(1280, mural());
  book.put(1293, wall_base(5).finish(false));
}

}  // namespace

// The groups share no state except the book they fill.
void draw_walls(ArtBook& book) {
  put_switches(book);
  put_lights(book);
  put_doors(book);
  put_screens(book);
  put_breakable_walls(book);
  put_masks(book);
}

}  // namespace sampledata::art
