// The weapons and hands seen in front of the view. Each picture is a model
// seen from the player's eye, which looks at the middle of the 320 x 200
// screen; the picture's centre offset makes the pixel of the point where
// the game anchors it land there, so the picture shows up where it was
// drawn. Pictures reach 20 rows below the screen, so that a bobbing weapon
// never shows its lower edge.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "actors/pictures.h"
#include "art_items.h"

namespace sampledata::art {

namespace {

constexpr double EYE = 50, SCALE = 4;      // the eye 50 units behind the plane where a unit is 4 pixels
constexpr double CENTRE_X = 160, CENTRE_Y = 100, SCREEN_BOTTOM = 220;
constexpr View FIRST_PERSON{180, 0, 0, SCALE, EYE};

struct Anchor {
  double x, y;  // a point of the 320 x 200 screen with the weapon at rest
};

// The point `depth` units beyond the plane that shows on the screen at `a`.
Vec3 place(Anchor a, double depth) {
  double f = SCALE * EYE / (EYE + depth);
  return {(a.x - CENTRE_X) / f, -(a.y - CENTRE_Y) / f, depth};
}

// Renders a model as the eye sees it; the centre offset makes the picture's
// pixel of the screen point `a` its anchor.
ArtTile at_anchor(const Model& m, Anchor a) {
  Bounds b = measure(m, FIRST_PERSON);
  int left = static_cast<int>(std::floor(b.left)), top = static_cast<int>(std::floor(b.top));
  int right = static_cast<int>(std::ceil(b.right));
  int bottom = static_cast<int>(std::ceil(std::min(b.bottom, SCREEN_BOTTOM - CENTRE_Y)));
  int w = std::max(1, right - left), h = std::max(1, bottom - top);
  Canvas c(w, h);
  render(m, FIRST_PERSON, c, -left, -top);
  c.creases(2, 0.75);
  c.outline(0.1);
  ArtTile t = c.finish();
  int off_x = static_cast<int>(a.x - CENTRE_X) - left - w / 2, off_y = static_cast<int>(a.y - CENTRE_Y) - top - h / 2;
  if (off_x < -128 || off_x > 127 || off_y < -128 || off_y > 127) throw std::logic_error("weapon picture too far from its anchor");
  t.anim = centre_offset(off_x, off_y);
  return t;
}

Material sleeve() { return matte(REMAP_RAMP, 0.5); }
Material skin() { return matte(Ramp::skin, 0.62); }

// The forearm runs from the hand down out of the picture.
Vec3 arm_below(Vec3 hand, double side) { return hand + Vec3{side * 5, -26, -6}; }

// A hand closed round a grip (or open, fingers out), its forearm reaching
// down and back toward the viewer.
void hand(Model& m, Vec3 at, Vec3 arm_from, bool open = false, double k = 1.5) {
  m.ellipsoid(at, Vec3{2.6, 3, 3} * k, skin());
  for (int i = 0; i < 4; ++i) {
    Vec3 base = at + Vec3{-2, 1.8 - i * 1.3, 1.2} * k;
    Vec3 tip = base + (open ? Vec3{-1.6, 1.2 - i * 0.4, 3.2} : Vec3{-0.4, -0.5, -2}) * k;
    m.capsule(base, tip, 0.8 * k, skin());
  }
  m.capsule(at + Vec3{1.6, 1.6, 0} * k, at + Vec3{open ? 3.6 : 0.4, 3.2, 2.4} * k, 0.8 * k, skin());
  m.capsule(at + Vec3{0.4, -0.8, -1.6} * k, arm_from, 2.9 * k, sleeve());
}

constexpr double GUN_YAW = -34;  // guns point in toward the middle, showing a side

// An item in the hand, muzzle away from the eye, turned `yaw` degrees toward
// the left, its middle at `at`.
Model gun(Item item, double scale, Vec3 at, double yaw = GUN_YAW, double pitch = 0, double roll = 0) {
  Model g = item_model(item);
  g.transform({}, {0, -8, 0});
  g.scaled(scale).transform(yaw_turn(90 + yaw).then(pitch_turn(pitch)).then(roll_turn(roll)), at);
  return g;
}

// A point of a gun `forward` units along its length from the middle.
Vec3 along(Vec3 at, double forward, double yaw = GUN_YAW) {
  double a = yaw * std::numbers::pi / 180;
  return at + Vec3{std::sin(a) * forward, 0, std::cos(a) * forward};
}

// A burst of light: glowing spikes round a bright core.
Model flash(Vec3 at, double size, Ramp ramp, int seed) {
  Model m;
  m.ball(at, size * 0.45, glowing(ramp == Ramp::fire ? Ramp::yellow : ramp, 0.95));
  for (int i = 0; i < 7; ++i) {
    double a = i * 2 * std::numbers::pi / 7 + seed;
    double r = size * (0.7 + 0.3 * ((i * 5 + seed) % 3) / 2.0);
    m.ellipsoid(at + Vec3{std::cos(a) * r * 0.5, std::sin(a) * r * 0.5, 0}, {r * 0.5, size * 0.14, size * 0.14},
                glowing(ramp, 0.8), roll_turn(-a * 180 / std::numbers::pi));
  }
  return m;
}

Model with(Model m, const Model& more) { return m.add(more); }

// A weapon held in the right hand at the screen point `a`.
Model held(Item item, double scale, Anchor a, double depth, double pitch = 0, double roll = 0, double grip_back = 6) {
  Vec3 at = place(a, depth);
  Model m = gun(item, scale, at, GUN_YAW, pitch, roll);
  Vec3 grip = along(at, -grip_back * scale) + Vec3{0.5, -3.5, 0} * scale;
  hand(m, grip, arm_below(grip, 1));
  return m;
}

void put_pistol(ArtBook& book) {
  constexpr Anchor AT{216, 158};
  book.put(2524, at_anchor(held(Item::pistol, 1.8, AT, 14), {195, 180}));
  book.put(2525, at_anchor(with(held(Item::pistol, 1.8, AT, 14), flash(along(place(AT, 14), 18) + Vec3{0, 1, 0}, 9, Ramp::fire, 1)), {195, 180}));
  book.put(2526, at_anchor(held(Item::pistol, 1.8, {210, 146}, 14, 14), {192, 180}));
  book.put(2528, at_anchor(held(Item::pistol, 1.8, {200, 160}, 14, 30, 45), {194, 166}));
  Model reach;
  Vec3 palm = place({228, 150}, 10);
  hand(reach, palm, arm_below(palm, -1), true);
  book.put(2529, at_anchor(reach, {224, 156}));
  Model clip;
  Vec3 c = place({210, 175}, 10);
  clip.box(c, {1.4, 4.2, 2.2}, metal(Ramp::steel, 0.45));
  clip.box(c + Vec3{0, 3.9, 0}, {1, 0.5, 1.8}, metal(Ramp::yellow, 0.7));
  book.put(2530, at_anchor(clip, {210, 175}));
  book.put(2532, at_anchor(held(Item::pistol, 1.8, {198, 156}, 14, -8, 15), {184, 171}));
}

void put_shotgun(ArtBook& book) {
  auto shotgun = [](Anchor a, double pitch, double roll, double pump) {
    Model m = held(Item::shotgun, 2.0, a, 26, pitch, roll, 12);
    Vec3 fore = along(place(a, 26), 16 - 2 * pump) + Vec3{0, -5, 0};
    hand(m, fore, arm_below(fore, -1));
    return m;
  };
  book.put(2613, at_anchor(shotgun({172, 150}, 0, 0, 0), {150, 138}));
  Vec3 muzzle = along(place({172, 150}, 26), 34) + Vec3{0, 2, 0};
  book.put(2615, at_anchor(flash(muzzle, 9, Ramp::fire, 2), {172, 137}));
  book.put(2616, at_anchor(shotgun({176, 158}, 10, 5, 4), {182, 196}));
  book.put(2617, at_anchor(shotgun({184, 160}, 16, 18, 8), {202, 146}));
  book.put(2618, at_anchor(shotgun({196, 162}, 20, 30, 8), {238, 132}));
  book.put(2619, at_anchor(shotgun({200, 160}, 20, 34, 0), {244, 132}));
}

void put_chaingun(ArtBook& book) {
  Anchor body_at{178, 170};
  Vec3 b = place(body_at, 14);
  Model body;
  body.box(b, {9, 7.5, 12}, metal(Ramp::grey, 0.35));
  body.box(b + Vec3{0, 9, 3}, {3.5, 1.5, 6}, metal(Ramp::grey, 0.5));
  hand(body, b + Vec3{8, -6, -8}, arm_below(b + Vec3{8, -6, -8}, 1));
  hand(body, b + Vec3{-9, -5, 3}, arm_below(b + Vec3{-9, -5, 3}, -1));
  book.put(2536, at_anchor(body, {180, 196}));
  for (int f = 0; f < 4; ++f) {
    Model barrels;
    Vec3 start = b + Vec3{0, 0, 12};
    for (int i = 0; i < 4; ++i) {
      double a = i * std::numbers::pi / 2 + f * std::numbers::pi / 8;
      Vec3 ring{std::cos(a) * 3.8, std::sin(a) * 3.8, 0};
      barrels.drum(start + ring, start + ring + Vec3{0, 0, 38}, 1.9, metal(Ramp::steel, 0.55));
    }
    barrels.drum(start + Vec3{0, 0, 4}, start + Vec3{0, 0, 7}, 6.6, metal(Ramp::steel, 0.4));
    book.put(2537 + f, at_anchor(barrels, {190, 169}));
  }
  for (int f = 0; f < 2; ++f) book.put(2541 + f, at_anchor(flash(b + Vec3{0, 0, 52}, 8 + 3 * f, Ramp::fire, f), {170, 144}));
}

void put_launchers(ArtBook& book) {
  Anchor rpg_at{190, 128};
  book.put(2544, at_anchor(held(Item::launcher, 2.4, rpg_at, 30, 4, 0, 2), {171, 107}));
  Vec3 muzzle = along(place(rpg_at, 30), 38) + Vec3{0, 2, 0};
  for (int f = 0; f < 3; ++f) book.put(2545 + f, at_anchor(flash(muzzle, 8 + 3 * f, Ramp::fire, f), {171, 107}));
  Anchor dev_at{262, 160};
  book.put(2510, at_anchor(held(Item::devastator, 2.0, dev_at, 18, 2, 0, 4), {280, 174}));
  Vec3 tip = along(place(dev_at, 18), 30) + Vec3{0, 2, 0};
  book.put(2511, at_anchor(with(held(Item::devastator, 2.0, dev_at, 18, 2, 0, 4), flash(tip, 6, Ramp::fire, 3)), {280, 174}));
}

void put_freezer_and_shrinkers(ArtBook& book) {
  Anchor at{220, 168};
  book.put(2548, at_anchor(held(Item::freezer, 2.3, at, 16), {222, 197}));
  book.put(2550, at_anchor(held(Item::freezer, 2.3, {220, 172}, 16, -4), {222, 213}));
  Vec3 nozzle = along(place(at, 16), 30) + Vec3{0, 1, 0};
  for (int f = 0; f < 3; ++f) book.put(2551 + f, at_anchor(flash(nozzle, 5 + 2 * f, Ramp::sky, f), {222, 187}));
  Anchor sat{222, 166};
  book.put(2554, at_anchor(held(Item::alt_shrinker, 2.3, sat, 16), {228, 194}));
  book.put(2555, at_anchor(held(Item::alt_shrinker, 2.3, {222, 170}, 16, -5), {228, 194}));
  book.put(2556, at_anchor(held(Item::shrinker, 2.3, sat, 16), {228, 194}));
  book.put(2557, at_anchor(held(Item::shrinker, 2.3, {222, 170}, 16, -5), {228, 194}));
  // The emitter's glow, drawn over the muzzle ball.
  Vec3 emitter = along(place(sat, 16), 20) + Vec3{0, 2, 0};
  Model idle;
  idle.ball(emitter, 3.6, glowing(Ramp::teal, 0.75));
  book.put(2558, at_anchor(idle, {224, 194}));
  for (int f = 0; f < 4; ++f) book.put(2559 + f, at_anchor(flash(emitter, 5 + (f % 2), Ramp::teal, f), {224, 194}));
}

void put_hands(ArtBook& book) {
  for (int f = 0; f < 3; ++f) {  // the tripbomb (and key card) hand, left of the middle, fingers opening
    Model m;
    Vec3 at = place({146, 176 - 6.0 * f}, 8);
    hand(m, at, arm_below(at, -1), f > 0);
    book.put(2563 + f, at_anchor(m, {150, 195}));
  }
  Model bomb = item_model(Item::tripbomb);
  bomb.transform({}, {0, -6, 0}).scaled(2.2).transform(yaw_turn(20), place({162, 166}, 14));
  book.put(tolmar::TRIPBOMB_PICTURE, at_anchor(bomb, {162, 180}));
  Model card = item_model(Item::key_card);
  Vec3 card_at = place({172, 150}, 8);
  card.transform(yaw_turn(180), {}).scaled(1.8).transform({}, card_at);
  hand(card, card_at + Vec3{2, -3, -1}, arm_below(card_at + Vec3{2, -3, -1}, 1));
  book.put(2568, at_anchor(card, {170, 158}));
  for (int f = 0; f < 3; ++f) {  // the remote: its lamp turns red as the button goes down
    Model m;
    Vec3 r = place({104, 168}, 8);
    m.box(r, {2.4, 5, 1.6}, metal(Ramp::grey, 0.35));
    m.capsule(r + Vec3{1, 5, 0}, r + Vec3{1, 9, 0}, 0.45, metal(Ramp::grey, 0.7));
    m.ball(r + Vec3{0, 2.5, -1.7}, 1, glowing(f == 2 ? Ramp::brick : Ramp::green, 0.75));
    Vec3 grip = r + Vec3{0, -3.5, -1.5} + Vec3{0, f == 1 ? -0.8 : 0, 0};
    hand(m, grip, arm_below(grip, -1));
    book.put(2570 + f, at_anchor(m, {102, 194}));
  }
  for (int f = 0; f < 3; ++f) {  // the pipebomb: held, drawn back, thrown
    Model m;
    Vec3 at = place({206, 170 - 12.0 * f}, 10 - 3.0 * f);
    if (f < 2) m.add(gun(Item::pipebomb, 1.8, at + Vec3{0, 4, 0}));
    hand(m, at, arm_below(at, 1), f == 2);
    book.put(2573 + f, at_anchor(m, {202, 196}));
  }
  for (int f = 0; f < 2; ++f) {  // tipping: a hand holding out a note
    Model m;
    Vec3 at = place({172, 168 - 8.0 * f}, 8);
    m.box(at + Vec3{-2, 2.5, 3}, {3.4, 0.3, 5}, matte(Ramp::green, 0.65), roll_turn(20.0 - 15 * f));
    hand(m, at, arm_below(at, 1));
    book.put(2576 + f, at_anchor(m, {170, 186}));
  }
}

void put_fists_and_legs(ArtBook& book) {
  const double crack[4] = {0, 10, 20, 30};
  for (int f = 0; f < 4; ++f) {  // knuckles: two fists pressed together
    Model m;
    Vec3 mid = place({160, 160}, 6);
    hand(m, mid + Vec3{-3.2, 0, 0}, mid + Vec3{-16, -24, -8});
    hand(m, mid + Vec3{3.2, 0, 0}, mid + Vec3{16, -24, -8});
    m.transform({}, mid * -1).transform(pitch_turn(crack[f]), mid);
    book.put(2324 + f, at_anchor(m, {160, 174}));
  }
  Model fist;
  Vec3 at = place({222, 168}, 6);
  hand(fist, at, arm_below(at, 1));
  fist.capsule(at + Vec3{-2.4, 2, 1}, at + Vec3{-3.2, 3.2, 6}, 0.85, skin());  // the pointing finger
  book.put(1640, at_anchor(fist, {222, 194}));
  auto leg = [](Anchor a, double lift) {
    Model m;
    Vec3 foot = place(a, 14);
    m.capsule(foot + Vec3{0, -30, -20}, foot + Vec3{0, -3, -4}, 3.8, sleeve());
    Turn turn = yaw_turn(-30).then(pitch_turn(lift));
    m.box(foot + Vec3{0, 0, 2}, {3.4, 3, 7}, matte(Ramp::wood, 0.4), turn);
    m.box(foot + Vec3{0, -2.9, 2}, {3.6, 0.8, 7.4}, matte(Ramp::grey, 0.15), turn);
    return m;
  };
  book.put(2521, at_anchor(leg({236, 176}, 0), {232, 186}));
  book.put(2522, at_anchor(leg({176, 140}, 25), {172, 150}));
}

// A splat of goo thrown onto the view.
ArtTile screen_splat() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      double a = std::atan2(y - 32, x - 32), d = std::hypot(x - 32, y - 32);
      double reach = 16 + 10 * std::abs(std::sin(a * 3)) + 6 * random01(static_cast<int>(a * 6), 0, 701);
      if (d < reach) c.set(x, y, Ramp::green, 0.55 + 0.25 * (1 - d / reach));
    }
  }
  for (int i = 0; i < 6; ++i) c.fill_ellipse(8 + i * 9, 6 + (i * 23) % 52, 2.5, 2.5, {Ramp::green, 0.6});
  c.outline(0.25);
  return c.finish(false);
}

// Half of the diving mask, from the left side of the view to its middle;
// the game draws it again mirrored for the right half.
ArtTile mask_half() {
  constexpr int W = 117, H = 60;
  Canvas c(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      double u = x / double(W), v = y / double(H);
      double rim = v - (0.55 + 0.35 * std::pow(1 - u, 2)) + (u > 0.8 ? (u - 0.8) * 2.2 : 0);
      if (rim > 0) c.set(x, y, Ramp::grey, 0.2 + 0.15 * std::min(1.0, rim * 8));
    }
  }
  c.outline(0.06);
  return c.finish(false);
}

}  // namespace

void draw_weapon_views(ArtBook& book) {
  put_pistol(book);
  put_shotgun(book);
  put_chaingun(book);
  put_launchers(book);
  put_freezer_and_shrinkers(book);
  put_hands(book);
  put_fists_and_legs(book);
  book.put(1637, screen_splat());
  book.put(2581, mask_half());
}

}  // namespace sampledata::art
