// Markers: the invisible sprites that only an editor shows (effectors,
// activators, locators, sound spots), drawn as lettered badges whose colour
// tells the kind, and the respawn marker's three stages.
#include <cmath>
#include <string_view>

#include "actors/pictures.h"
#include "art_canvas.h"

namespace sampledata::art {

namespace {

enum class BadgeShape { disc, diamond, square };

struct Badge {
  int tile;
  std::string_view code;
  Ramp ramp;
  BadgeShape shape;
};

// draw_markers stores one badge for each row, so a further marker in this style needs only a new
// row here.
constexpr Badge BADGES[] = {
    {tolmar::EFFECTOR_PICTURE, "SE", Ramp::violet, BadgeShape::diamond},
    {tolmar::ACTIVATOR_PICTURE, "ACT", Ramp::orange, BadgeShape::square},
    {tolmar::LIFT_PLATE_PICTURE, "LFT", Ramp::steel, BadgeShape::square},
    {tolmar::LOCK_ACTIVATOR_PICTURE, "LCK", Ramp::brick, BadgeShape::square},
    {tolmar::AMBIENT_SOUND_PICTURE, "SND", Ramp::teal, BadgeShape::disc},
    {tolmar::LOCATOR_PICTURE, "LOC", Ramp::green, BadgeShape::diamond},
    {7, "SHD", Ramp::yellow, BadgeShape::disc},     // shade cycler
    {tolmar::MASTER_SWITCH_PICTURE, "MST", Ramp::brick, BadgeShape::diamond},
    {tolmar::RESPAWN_TRIGGER_PICTURE, "RSP", Ramp::sky, BadgeShape::disc},
    {10, "SX", Ramp::olive, BadgeShape::square},    // sector extra
    {tolmar::INVISIBLE_OBJECT_PICTURE, "OBJ", Ramp::stone, BadgeShape::square},
    {tolmar::PIN_MARKER_PICTURE, "PIN", Ramp::moss, BadgeShape::diamond},
};

constexpr int BADGE_SIZE = 24;

// The letters are painted after the shape in the same ramp, at level 0.98 against the shape's
// 0.55, so they stand out in whatever colour the badge has.
ArtTile badge(const Badge& b) {
  Canvas c(BADGE_SIZE, BADGE_SIZE);
  double m = BADGE_SIZE / 2.0;
  Ink ink{b.ramp, 0.55};
  switch (b.shape) {
    case BadgeShape::disc:
      c.fill_ellipse(m, m, m - 1, m - 1, ink, Shading::ball);
      break;
    case BadgeShape::diamond:
      c.fill_polygon({{m, 0.5}, {BADGE_SIZE - 0.5, m}, {m, BADGE_SIZE - 0.5}, {0.5, m}}, ink, Shading::ball);
      break;
    case BadgeShape::square:
      c.panel(2, 2, BADGE_SIZE - 3, BADGE_SIZE - 3, ink, 2);
      break;
  }
  // A letter takes 4 columns, and the gap after the last one is dropped: "SE" is 7 wide and starts
  // at column 12 - 3 = 9, "ACT" is 11 wide and starts at 12 - 5 = 7.
  int w = static_cast<int>(b.code.size()) * 4 - 1;
  c.small_text(BADGE_SIZE / 2 - w / 2, BADGE_SIZE / 2 - 2, b.code, {b.ramp, 0.98});
  c.outline(0.1);
  return c.finish(false);
}

// The camera shown while a demo is recorded; the second frame lights its lamp.
ArtTile demo_camera(bool lamp_on) {
  Canvas c(24, 20);
  c.panel(3, 6, 17, 17, {Ramp::steel, 0.45}, 1);
  c.fill_polygon({{17, 9}, {23, 6}, {23, 17}, {17, 14}}, {Ramp::steel, 0.35});
  c.fill_ellipse(7, 4, 3.5, 3.5, {Ramp::steel, 0.5}, Shading::ball);
  c.fill_ellipse(14, 4, 3.5, 3.5, {Ramp::steel, 0.5}, Shading::ball);
  c.fill_ellipse(6, 11, 2, 2, lamp_on ? Ink{Ramp::fire, 0.9} : Ink{Ramp::brick, 0.3}, Shading::ball);
  c.outline(0.1);
  return c.finish(false);
}

// Respawn marker stages: a ring closing in on a bright core.
ArtTile respawn_stage(int stage) {
  Canvas c(32, 32);
  // For stages 0, 1 and 2 the outer radius is 14, 10.5 and 7, while the core grows from 2.5
  // through 4 to 5.5 and so at last runs into the ring, whose inner radius is then 4.5.
  double r = 14 - stage * 3.5;
  c.ring(16, 16, r - 2.5, r, {Ramp::sky, 0.7});
  c.fill_ellipse(16, 16, 2.5 + stage * 1.5, 2.5 + stage * 1.5, {Ramp::sky, 0.9}, Shading::ball);
  for (int i = 0; i < 4; ++i) {
    // Four spokes a quarter turn apart, turned 0.4 radians further at each stage. They run from
    // just outside the ring to radius 15, so they have no length at stage 0 and 7 pixels at stage
    // 2.
    double a = i * 1.5708 + stage * 0.4;
    c.line(16 + std::cos(a) * (r + 1), 16 + std::sin(a) * (r + 1), 16 + std::cos(a) * 15, 16 + std::sin(a) * 15, 2,
           {Ramp::sky, 0.85});
  }
  return c.finish(false);
}

}  // namespace

void draw_markers(ArtBook& book) {
  for (const Badge& b : BADGES) book.put(b.tile, badge(b));
  book.put(11, demo_camera(false));
  book.put(12, demo_camera(true));
  book.put(tolmar::RESPAWN_MARKER_PICTURE, respawn_stage(0));
  book.put(3200, respawn_stage(1));
  book.put(3210, respawn_stage(2));
}

}  // namespace sampledata::art
