/*
 * Builds small models of weapons, ammunition, health and gear from boxes, drums, capsules, balls
 * and ellipsoids, and turns them into tiles. item_model picks the builder for an item and passes
 * whatever it has no case for to ammo_model. item_sprite and item_icon both draw that model: the
 * first fits the tile to the model, the second scales the model to a tile of given size. Surfaces
 * come from matte, metal and glowing, and a pattern set on a material can change its ramp or level
 * point by point. Builders keep no shared state, so each call starts from an empty Model.
 */
#include "art_items.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sampledata::art {

namespace {

// Weapons lie along x, muzzle toward -x, standing on y = 0.
Model pistol() {
  // A box is given by its centre and half sizes, so the slide reaches from x -9 to 7 and the grip
  // lines cover only its last 4 units.
  Model m;
  Material slide = metal(Ramp::steel, 0.55);
  slide.pattern = [](const Vec3& p, Material& mat) {  // grip lines at the back of the slide
    if (p.x > 3 && static_cast<int>(std::floor(p.x * 1.5)) % 2 == 0) mat.level -= 0.12;
  };
  m.box({-1, 10, 0}, {8, 2.2, 1.6}, slide);
  m.box({-8, 12.6, 0}, {0.5, 0.5, 0.4}, metal(Ramp::steel, 0.4));
  m.box({6, 12.6, 0}, {0.8, 0.5, 1.1}, metal(Ramp::steel, 0.4));
  m.box({0, 7.3, 0}, {6.5, 1, 1.4}, metal(Ramp::steel, 0.4));
  m.box({4.5, 3.8, 0}, {1.9, 4, 1.5}, matte(Ramp::wood, 0.45), roll_turn(-14));
  m.capsule({-1, 6.2, 0}, {1.5, 4.8, 0}, 0.6, metal(Ramp::steel, 0.35));
  return m;
}

Model shotgun() {
  Model m;
  m.drum({-16, 10, 0}, {8, 10, 0}, 1.3, metal(Ramp::steel, 0.5));
  m.drum({-14, 7.6, 0}, {6, 7.6, 0}, 1.0, metal(Ramp::steel, 0.4));
  m.box({-8, 7.6, 0}, {4, 1.7, 1.7}, matte(Ramp::wood, 0.55));
  m.box({9, 8.8, 0}, {4, 2.4, 1.6}, metal(Ramp::steel, 0.45));
  m.box({18, 6.6, 0}, {6, 2.3, 1.4}, matte(Ramp::wood, 0.5), roll_turn(-12));
  return m;
}

// Four barrels sit a quarter turn apart on a circle of radius 1.7. Neighbouring centres are about
// 2.4 apart and the barrels 2.2 thick, so a thin gap keeps them distinct.
Model chaingun() {
  Model m;
  for (int i = 0; i < 4; ++i) {
    double a = i * std::numbers::pi / 2 + 0.4;
    m.drum({-15, 10 + 1.7 * std::sin(a), 1.7 * std::cos(a)}, {5, 10 + 1.7 * std::sin(a), 1.7 * std::cos(a)}, 1.1,
           metal(Ramp::steel, 0.5));
  }
  // The clamp's radius of 3.6 exceeds the 2.8 that the barrels reach (1.7 + 1.1), so it encloses
  // them all.
  m.drum({-11, 10, 0}, {-9.5, 10, 0}, 3.6, metal(Ramp::steel, 0.35));
  m.box({10, 10, 0}, {5.5, 3.6, 3}, metal(Ramp::grey, 0.35));
  m.box({12, 4.5, 0}, {1.6, 3, 1.4}, matte(Ramp::grey, 0.3));
  m.box({6, 14.5, 0}, {3, 1, 1}, metal(Ramp::grey, 0.5));
  return m;
}

Model launcher() {
  Model m;
  // The tube's radius is 3.6; the end rings are wider, 4.3 and 4.0, so they stand out from it.
  m.drum({-15, 10, 0}, {15, 10, 0}, 3.6, matte(Ramp::olive, 0.55));
  m.drum({-16, 10, 0}, {-13, 10, 0}, 4.3, metal(Ramp::steel, 0.45));
  m.drum({13, 10, 0}, {16, 10, 0}, 4.0, metal(Ramp::steel, 0.4));
  m.box({3, 4.5, 0}, {1.6, 3, 1.5}, matte(Ramp::grey, 0.3));
  m.box({-2, 14.6, 0}, {2.5, 1.3, 0.9}, metal(Ramp::steel, 0.5));
  return m;
}

// Also laid on top of the bomb box by ammo_model, which relies on this model resting near y 0.
Model pipebomb() {
  Model m;
  m.drum({-5, 3.2, 0}, {5, 3.2, 0}, 3, matte(Ramp::brick, 0.55));
  m.drum({-6, 3.2, 0}, {-4.6, 3.2, 0}, 3.3, metal(Ramp::steel, 0.55));
  m.drum({4.6, 3.2, 0}, {6, 3.2, 0}, 3.3, metal(Ramp::steel, 0.55));
  m.box({0, 6.6, 0}, {2, 1, 1.5}, metal(Ramp::grey, 0.4));
  m.capsule({1, 7, 0}, {3, 10, 0}, 0.5, metal(Ramp::grey, 0.7));
  return m;
}

// The ramp colours the body and the glowing tip, which lets two items share one shape. The rings'
// radius of 4.8 is larger than the body's 4.2, so they show as ridges.
Model shrinker(Ramp ramp) {
  Model m;
  m.ellipsoid({2, 9, 0}, {10, 4.2, 4}, metal(ramp, 0.55));
  for (double x : {-6.0, -3.5}) m.drum({x - 0.7, 9, 0}, {x + 0.7, 9, 0}, 4.8, metal(Ramp::steel, 0.5));
  m.ball({-9, 9, 0}, 2.8, glowing(ramp, 0.85));
  m.box({6, 3.8, 0}, {1.6, 3, 1.4}, matte(Ramp::grey, 0.3));
  return m;
}

Model devastator() {
  Model m;
  // The tubes are 2.7 in radius and 2.9 off the centre, which leaves a gap of 0.4 between them.
  for (double z : {-2.9, 2.9}) {
    m.drum({-14, 10, z}, {10, 10, z}, 2.7, matte(Ramp::brick, 0.5));
    m.drum({-15, 10, z}, {-13, 10, z}, 3.1, metal(Ramp::steel, 0.45));
  }
  m.box({6, 8.5, 0}, {6, 4, 5.5}, metal(Ramp::steel, 0.4));
  m.box({8, 3, 0}, {1.6, 3, 1.4}, matte(Ramp::grey, 0.3));
  return m;
}

Model tripbomb() {
  Model m;
  Material body = matte(Ramp::yellow, 0.6);
  body.pattern = [](const Vec3& p, Material& mat) {
    // Diagonal stripes 2.5 units wide. floor matters below zero: a sum of -1 gives stripe -1,
    // while a plain cast would give 0 and make the stripe around zero twice as wide.
    if (static_cast<int>(std::floor((p.x + p.y) / 2.5)) % 2 == 0) mat.ramp = Ramp::grey, mat.level = 0.3;
  };
  m.box({0, 6, 0}, {6.5, 6, 3}, body);
  // The lamp is centred on the -z face, so half of it is sunk in the body; the back plate closes
  // the +z side.
  m.ball({0, 6, -3}, 2.2, glowing(Ramp::brick, 0.7));
  m.box({0, 6, 3.5}, {7.5, 7, 0.6}, metal(Ramp::steel, 0.4));
  return m;
}

Model freezer() {
  Model m;
  m.box({2, 9, 0}, {8, 3, 2.3}, metal(Ramp::sky, 0.55));
  m.drum({-5, 4.8, 0}, {7, 4.8, 0}, 2.3, metal(Ramp::grey, 0.85));
  m.drum({-12, 9, 0}, {-6, 9, 0}, 1.4, metal(Ramp::steel, 0.5));
  m.drum({-13, 9, 0}, {-11.5, 9, 0}, 2.2, metal(Ramp::sky, 0.7));
  m.box({7, 3.5, 0}, {1.6, 3, 1.4}, matte(Ramp::grey, 0.3));
  return m;
}

// A box of rounds with a lid mark in the weapon's colour.
Model ammo_box(Ramp box, Ramp mark, double half_x, double half_y) {
  // The box stands on y 0 and its top is at 2 * half_y, the height at which callers place what
  // lies on it.
  Model m;
  Material body = matte(box, 0.55);
  // The mark is a band around mid-height: with half_y 5 it runs from y 3.25 to 6.75. mark and
  // half_y are copied in because the pattern outlives this call.
  body.pattern = [mark, half_y](const Vec3& p, Material& mat) {
    if (std::abs(p.y - half_y) < half_y * 0.35) mat.ramp = mark, mat.level = 0.7;
  };
  m.box({0, half_y, 0}, {half_x, half_y, 4.5}, body);
  return m;
}

// Adds the rounds to the model it is given, so they can stand on a box or, with an empty Model,
// alone.
Model row_of_rounds(Model m, int count, double y, double length, double r, Ramp ramp) {
  for (int i = 0; i < count; ++i) {
    // Centres the row on x 0 with 0.6 between rounds: four of radius 0.9 stand at -3.6, -1.2, 1.2
    // and 3.6. The row's width grows with count and r, so the box below must be wide enough.
    double x = (i - (count - 1) / 2.0) * (2 * r + 0.6);
    m.capsule({x, y, 0}, {x, y + length, 0}, r, metal(ramp, 0.62));
  }
  return m;
}

// Centred like row_of_rounds but with a gap of 1: two canisters of radius 2.6 stand at x -3.1 and
// 3.1. glow affects only the body; the cap is metal either way.
Model canisters(Ramp ramp, int count, double r, double h, bool glow) {
  Model m;
  for (int i = 0; i < count; ++i) {
    double x = (i - (count - 1) / 2.0) * (2 * r + 1);
    m.drum({x, 0, 0}, {x, h, 0}, r, glow ? glowing(ramp, 0.72) : metal(ramp, 0.6));
    m.drum({x, h, 0}, {x, h + 1.5, 0}, r * 0.7, metal(Ramp::grey, 0.8));
  }
  return m;
}

Model crystals() {
  Model m;
  // Each row holds x, z and the roll in degrees; the outer two lean in opposite directions.
  const double tilts[3][3] = {{0, 0, 0}, {-5, -1, 25}, {5, 1, -25}};
  for (const auto& t : tilts) {
    m.ellipsoid({t[0], 6, t[1]}, {2.2, 7, 2.2}, glowing(Ramp::teal, 0.75), roll_turn(t[2]));
  }
  return m;
}

// A cross of `mark` on the faces that look along z.
Material crossed(Ramp ramp, double level, Ramp mark, double cy, double size) {
  Material m = matte(ramp, level);
  m.pattern = [=](const Vec3& p, Material& mat) {
    // Two bars, each three times as long as wide, centred on x 0 and height cy. With size 3.15 the
    // arms reach 3.15 from the centre and are 1.05 to either side of their axis.
    double dx = std::abs(p.x), dy = std::abs(p.y - cy);
    if ((dx < size && dy < size / 3) || (dy < size && dx < size / 3)) mat.ramp = mark, mat.level = 0.75;
  };
  return m;
}

Model medical_box(Ramp body, Ramp mark, double half_x, double half_y) {
  Model m;
  // The cross spans 0.7 of half_y, so it stops short of the top and, at the widths used here, of
  // the sides. A grey body gets a higher level than a coloured one.
  m.box({0, half_y, 0}, {half_x, half_y, 3.2}, crossed(body, body == Ramp::grey ? 0.85 : 0.5, mark, half_y, half_y * 0.7));
  return m;
}

Model armour() {
  Model m;
  Material plate = metal(Ramp::teal, 0.55);
  m.ellipsoid({0, 10, 0}, {8, 10, 3.5}, plate);
  for (double x : {-5.0, 5.0}) m.capsule({x, 18, 0}, {x * 1.3, 15, 0}, 2.2, plate);
  m.box({0, 3, 0}, {7.5, 1.2, 3.2}, matte(Ramp::steel, 0.4));
  return m;
}

Model bottle(Ramp ramp, Ramp cap) {
  Model m;
  m.drum({0, 0, 0}, {0, 10, 0}, 3.2, metal(ramp, 0.55));
  m.drum({0, 10, 0}, {0, 12.5, 0}, 2.2, matte(cap, 0.85));
  return m;
}

Model scuba() {
  Model m;
  m.capsule({2, 3, 0}, {2, 15, 0}, 3.5, metal(Ramp::yellow, 0.6));
  m.ellipsoid({-4, 9, -2}, {3.5, 3, 2}, glowing(Ramp::sky, 0.7));
  // The hose runs from the mask to the top of the tank and joins the two parts.
  m.capsule({-4, 9, 0}, {2, 15, 0}, 0.7, matte(Ramp::grey, 0.3));
  return m;
}

Model jetpack() {
  Model m;
  for (double x : {-4.0, 4.0}) {
    m.capsule({x, 5, 0}, {x, 16, 0}, 3.4, metal(Ramp::steel, 0.55));
    m.drum({x, 1, 0}, {x, 4, 0}, 2, metal(Ramp::orange, 0.6));
  }
  m.box({0, 11, 2.5}, {6, 5, 1.2}, matte(Ramp::orange, 0.55));
  return m;
}

Model goggles() {
  Model m;
  for (double x : {-3.3, 3.3}) {
    m.drum({x, 5, -3}, {x, 5, 2}, 2.6, metal(Ramp::steel, 0.4));
    // The lens starts just in front of the tube's end at z -3 and overlaps it slightly, so it is
    // not hidden inside.
    m.drum({x, 5, -3.4}, {x, 5, -2.9}, 2.2, glowing(Ramp::green, 0.75));
  }
  m.box({0, 5, 0}, {1.5, 1, 1.5}, metal(Ramp::steel, 0.4));
  m.capsule({-6, 5, 1}, {6, 5, 1}, 0.8, matte(Ramp::grey, 0.25));
  return m;
}

Model key_card() {
  Model m;
  // Drawn in the remap ramp so that one picture can serve keys of different colours; the stripe is
  // switched to grey, outside that ramp.
  Material card = metal(REMAP_RAMP, 0.6);
  card.pattern = [](const Vec3& p, Material& mat) {
    if (std::abs(p.y - 8) < 1) mat.ramp = Ramp::grey, mat.level = 0.85;
  };
  m.box({0, 5, 0}, {6.5, 4.5, 0.5}, card);
  return m;
}

Model boots() {
  Model m;
  for (double x : {-3.5, 3.5}) {
    m.capsule({x, 3, 0}, {x, 10, 0}, 2.6, matte(Ramp::wood, 0.55));
    m.box({x, 1.5, -2}, {2.4, 1.5, 4}, matte(Ramp::wood, 0.45));
  }
  return m;
}

Model super_health() {
  Model m;
  m.ball({0, 9, 0}, 5.5, glowing(Ramp::brick, 0.8));
  for (int i = 0; i < 12; ++i) {
    double a = i * std::numbers::pi / 6;
    // Twelve beads 30 degrees apart on a circle of radius 8, tilted by letting the height follow
    // z: the bead at z 8 is at y 11.8, the one at z -8 at y 6.2.
    m.ball({std::cos(a) * 8, 9 + std::sin(a) * 8 * 0.35, std::sin(a) * 8}, 1.1, glowing(Ramp::yellow, 0.85));
  }
  return m;
}

Model holo_double() {
  Model m;
  m.drum({0, 0, 0}, {0, 2, 0}, 6, metal(Ramp::steel, 0.45));
  Material ghost = glowing(Ramp::teal, 0.7);
  m.ball({0, 15, 0}, 2.2, ghost);
  m.capsule({0, 7, 0}, {0, 12, 0}, 2.3, ghost);
  // The legs' rounded ends reach down to y 2, the top of the base, so the figure stands on it.
  for (double x : {-1.2, 1.2}) m.capsule({x, 3, 0}, {x, 7, 0}, 1, ghost);
  for (double x : {-3.0, 3.0}) m.capsule({x, 12, 0}, {x * 1.2, 8, 0}, 0.8, ghost);
  return m;
}

// The start height given to row_of_rounds equals the top of the box, 2 * half_y: 5 for half_y 2.5,
// 9 for 4.5. Change both together, or the rounds sink in or float.
Model ammo_model(Item item) {
  switch (item) {
    case Item::freezer_ammo:
      return canisters(Ramp::sky, 2, 2.6, 9, false);
    case Item::shells_small:
      return row_of_rounds(ammo_box(Ramp::brick, Ramp::orange, 5, 2.5), 4, 5, 3, 0.9, Ramp::orange);
    case Item::belt_ammo:
      return row_of_rounds(ammo_box(Ramp::olive, Ramp::yellow, 8, 4.5), 7, 9, 3, 0.8, Ramp::yellow);
    case Item::devastator_ammo:
      return row_of_rounds(Model{}, 3, 1, 9, 1.6, Ramp::brick);
    case Item::rockets:
      return row_of_rounds(ammo_box(Ramp::wood, Ramp::olive, 7, 3), 2, 6, 9, 2, Ramp::olive);
    case Item::crate_ammo:
      return ammo_box(Ramp::steel, Ramp::yellow, 7, 5);
    case Item::crystal_ammo:
      return crystals();
    case Item::bomb_box:
      // The box is 9 high, so the bomb is lifted by 9 to lie on its lid.
      return ammo_box(Ramp::wood, Ramp::brick, 7.5, 4.5).add(Model(pipebomb()).transform(yaw_turn(0), {0, 9, 0}));
    case Item::cell_ammo:
      return canisters(Ramp::yellow, 3, 1.8, 7, true);
    // An item without a case in either switch ends up here and gets this box, so a new item draws
    // as ammunition until it has its own case.
    default:
      return row_of_rounds(ammo_box(Ramp::brick, Ramp::orange, 8, 3.5), 5, 7, 4, 1, Ramp::orange);
  }
}

}  // namespace

// The three differ only in the glow flag and in the fourth value, which metal alone sets. The
// pattern is left empty; builders assign one to the returned material before adding parts with it.
Material matte(Ramp ramp, double level) { return {ramp, level, false, 0, {}}; }
Material metal(Ramp ramp, double level) { return {ramp, level, false, 0.35, {}}; }
Material glowing(Ramp ramp, double level) { return {ramp, level, true, 0, {}}; }

Model item_model(Item item) {
  switch (item) {
    case Item::pistol: return pistol();
    case Item::shotgun: return shotgun();
    case Item::chaingun: return chaingun();
    case Item::launcher: return launcher();
    case Item::pipebomb: return pipebomb();
    case Item::shrinker: return shrinker(Ramp::teal);
    case Item::devastator: return devastator();
    case Item::tripbomb: return tripbomb();
    case Item::freezer: return freezer();
    case Item::alt_shrinker: return shrinker(Ramp::violet);
    case Item::small_health: return bottle(Ramp::brick, Ramp::grey);
    case Item::health: return medical_box(Ramp::grey, Ramp::brick, 7, 4.5);
    // The braces give m a scope of its own; without them the later cases would jump past its
    // initialisation, which C++ rejects.
    case Item::medkit: {
      Model m = medical_box(Ramp::brick, Ramp::grey, 8.5, 6);
      // The handle runs just above the box's top at y 12.
      return m.capsule({-3, 12.5, 0}, {3, 12.5, 0}, 1, matte(Ramp::grey, 0.3));
    }
    case Item::armour: return armour();
    case Item::steroids: return bottle(Ramp::green, Ramp::grey);
    case Item::scuba: return scuba();
    case Item::jetpack: return jetpack();
    case Item::night_vision: return goggles();
    case Item::key_card: return key_card();
    case Item::boots: return boots();
    case Item::super_health: return super_health();
    case Item::holo_double: return holo_double();
    default: return ammo_model(item);
  }
}

namespace {
// Pick-ups are seen turned a little and from a little above.
constexpr View PICKUP_VIEW{160, 22, 0, 1, 0};
constexpr View ICON_VIEW{155, 18, 0, 1, 0};
}  // namespace

ArtTile item_sprite(Item item) {
  Model m = item_model(item);
  int w = 0, h = 0;
  // standing_size writes the tile size into w and h; the sprite then gets two extra pixels each
  // way. Both calls must use the same view for the size to fit.
  standing_size({m}, {PICKUP_VIEW}, w, h);
  return standing_sprite(m, PICKUP_VIEW, w + 2, h + 2);
}

// Measures the model at the view's own scale, then draws it with a scale that fits the given tile.
ArtTile item_icon(Item item, int width, int height) {
  Model m = item_model(item);
  Bounds b = measure(m, ICON_VIEW);
  // The smaller ratio wins so that both directions fit: bounds of 42 by 22 in a 20 x 17 tile give
  // 19 / 40 = 0.475 and 16 / 20 = 0.8, so 0.475 is used. The bounds must be more than 2 across for
  // the ratios to be positive.
  double scale = std::min((width - 1) / (b.right - b.left - 2), (height - 1) / (b.bottom - b.top - 2));
  View v = ICON_VIEW;
  v.scale = scale;
  Canvas c(width, height);
  // Puts the middle of the scaled bounds on the middle of the canvas: bounds from -20 to 22 at
  // 0.475 in a width of 20 place the origin at 10 - 0.475 = 9.525.
  render(m, v, c, width / 2.0 - (b.left + b.right) / 2 * scale, height / 2.0 - (b.top + b.bottom) / 2 * scale);
  // The crease threshold shrinks with the model, so depth steps count the same at each icon size.
  // The outline comes after the model is drawn, since it follows the finished shape.
  c.creases(1.5 * scale, 0.72);
  c.outline(0.1);
  return c.finish();
}

}  // namespace sampledata::art
