// The creatures and things of the sample script's harbour town, on the
// pictures its actions step through: the gravel mite, the lamp hound, the
// drifting spore head, the lantern bug, the harbour bell and the tide jar.
#include <cmath>
#include <functional>
#include <numbers>

#include "art_figures.h"

namespace sampledata::art {

namespace {

namespace fr = frames;

constexpr double PI = std::numbers::pi;
constexpr double UNIT = 56;                // put_views scales by height / 56: one unit a pixel
constexpr View SIDE_VIEW{60, 20, 0, 1, 0};  // single-view pictures

using Builder = std::function<Model(fr::Act act, int frame, int frames)>;

// Builds each frame's model once and files its pictures in sequence from a.first. A frame takes
// a.views tiles, so frame 2 of a five-view action starts at a.first + 10.
void put_creature(ArtBook& book, const fr::Action* actions, size_t count, const Builder& build) {
  for (size_t i = 0; i < count; ++i) {
    const fr::Action& a = actions[i];
    for (int f = 0; f < a.frames; ++f) {
      Model m = build(a.act, f, a.frames);
      int tile = a.first + a.views * f;
      // A single view is drawn at the fixed side angle. Otherwise put_views gets a callback that
      // ignores its view argument, since the creature's shape does not depend on the direction.
      // The callback refers to m, so it is valid only within this iteration.
      if (a.views == 1) put_still(book, tile, m, SIDE_VIEW);
      else put_views(book, tile, [&](int) { return m; }, a.views, UNIT, 14);
    }
  }
}

// Takes the length from the array's type, so a table and its count can't drift apart.
template <size_t N>
void put_creature(ArtBook& book, const fr::Action (&actions)[N], const Builder& build) {
  put_creature(book, actions, N, build);
}

// Turns a model about a point and stands it on the ground again.
Model settle(Model m, const Turn& turn, Vec3 about) {
  // The pivot goes to the origin, the turn is made there and the pivot goes back. The lowest point
  // is read only after that, because a roll or pitch changes which part touches the ground.
  m.transform({}, about * -1).transform(turn, about);
  return m.transform({}, {0, -m.lowest(), 0});
}

// The gravel mite: a plated stone shell on six legs, two green eyes and a
// pair of jaws.
Model gravel_mite(fr::Act act, int frame, int frames) {
  // One full sine wave over the walk: four frames give 0, 1, 0, -1, so the last leads back into
  // the first.
  double step = act == fr::Act::walk ? std::sin(2 * PI * frame / frames) : 0;
  // Counts from one so that the last frame of a fall reaches 1: three frames give 1/3, 2/3, 1. The
  // curl and roll then equal those of the husk.
  double t = act == fr::Act::fall ? (frame + 1.0) / frames : 0;
  bool husk = act == fr::Act::lying;
  double curl = husk ? 1 : act == fr::Act::crouch ? 0.8 : t;
  double jaw = act == fr::Act::aim ? (frame == 0 ? 1.0 : 0.2) : 0.4;
  Material shell = matte(Ramp::stone, husk ? 0.35 : 0.55);
  shell.pattern = [](const Vec3& p, Material& m) {
    // Bands 3 units wide along z. A negative odd band leaves remainder -1, which still counts as
    // true, so the bands keep alternating below zero.
    if (static_cast<int>(std::floor(p.z / 3)) % 2) m.level -= 0.1;
  };
  Material leg = matte(Ramp::moss, husk ? 0.3 : 0.45);
  Model m;
  m.ellipsoid({0, 7, 0}, {7, 4.5, 9}, shell);
  m.ellipsoid({0, 7, 9}, {4, 3, 3.5}, matte(Ramp::moss, 0.5));
  for (double side : {-1.0, 1.0}) {
    m.ball({side * 1.8, 8.5, 11.6}, 1, husk ? matte(Ramp::grey, 0.2) : glowing(Ramp::green, 0.8));
    m.capsule({side * 1.5, 6, 11.5}, {side * (1 + 2.5 * jaw), 5.5, 15}, 0.7, leg);
    for (int i = 0; i < 3; ++i) {
      // The middle leg swings against the outer two on its own side and with the outer two
      // opposite, so the legs move in threes.
      double z = -5 + i * 5.5, swing = 3 * step * (i % 2 ? side : -side);
      // curl draws the legs in: at 0 the foot is at x 13, y 0; at 1 it is at x 4, y 6, close to
      // the shell.
      Vec3 root{side * 5, 6, z}, knee{side * (10 - 4 * curl), 10 - 2 * curl, z + swing};
      Vec3 foot{side * (13 - 9 * curl), 6 * curl, z + 1.5 * swing};
      m.capsule(root, knee, 1.1, leg);
      m.capsule(knee, foot, 0.9, leg);
    }
  }
  Turn turn;
  if (act == fr::Act::aim) turn = pitch_turn(18);
  if (act == fr::Act::jump) turn = pitch_turn(25);
  if (act == fr::Act::hurt) turn = roll_turn(25);
  // A three-frame fall rolls through 60, 120 and 180 degrees, and the husk stays at 180, on its
  // back.
  if (act == fr::Act::fall || husk) turn = roll_turn(180 * (husk ? 1 : t));
  return settle(m, turn, {0, 7, 0});
}

// The lamp hound: a lean dark hound with a lantern on its back, the light it
// hunts by.
Model lamp_hound(fr::Act act, int frame, int frames) {
  double step = act == fr::Act::walk ? std::sin(2 * PI * frame / frames) : 0;
  double t = act == fr::Act::fall ? (frame + 1.0) / frames : act == fr::Act::lying ? 1 : 0;
  bool aiming = act == fr::Act::aim;
  Material fur = matte(Ramp::wood, 0.45);
  Model m;
  m.ellipsoid({0, 15, -1}, {5.2, 5.2, 11}, fur);
  m.ellipsoid({0, 16, 7}, {6, 6.2, 6}, fur);
  // Muzzle, eyes, ears and jaw are placed relative to head, so lowering it carries them along; the
  // neck follows with its upper end.
  double head_drop = aiming ? 3 : 0;
  Vec3 head{0, 23 - head_drop, 15};
  m.capsule({0, 18, 9}, head + Vec3{0, -1, -2}, 3, fur);
  m.ellipsoid(head, {3.6, 3.4, 4.5}, fur);
  m.ellipsoid(head + Vec3{0, -1, 4.5}, {2.1, 1.9, 3}, matte(Ramp::wood, 0.35));
  if (aiming) m.capsule(head + Vec3{0, -3, 2}, head + Vec3{0, -4.5, 6.5}, 0.9, matte(Ramp::brick, 0.4));
  for (double side : {-1.0, 1.0}) {
    m.ball(head + Vec3{side * 1.8, 1, 3.4}, 0.8, glowing(Ramp::yellow, 0.8));
    m.ellipsoid(head + Vec3{side * 2.4, 4, -1}, {1, 2.4, 1.4}, fur);
    for (double z : {-8.0, 8.0}) {
      // Front and hind legs take opposite signs, so diagonal pairs swing together. The knee gets
      // 0.6 of the foot's swing, which bends the leg as it moves.
      double swing = 4 * step * (z > 0 ? side : -side);
      Vec3 hip{side * 3.6, 12, z}, knee{side * 3.8, 6, z + swing * 0.6}, foot{side * 3.8, 0.8, z + swing};
      m.capsule(hip, knee, 1.7, fur);
      m.capsule(knee, foot, 1.3, fur);
    }
  }
  m.capsule({0, 16, -11}, {0, 20, -17}, 1.2, fur);
  // The lantern dims on a lying hound and flares on the second aiming frame.
  double light = act == fr::Act::lying ? 0.35 : aiming && frame == 1 ? 0.98 : 0.85;
  m.drum({0, 20, -2}, {0, 26, -2}, 2.8, metal(Ramp::steel, 0.45));
  m.ball({0, 23.5, -2}, 2.6, glowing(Ramp::yellow, light));
  m.ellipsoid({0, 26.8, -2}, {3, 1, 3}, metal(Ramp::steel, 0.5));
  return settle(m, roll_turn(90 * t), {0, 12, 0});
}

// The spore head drifts above the ground, its cap pulsing between frames.
Model spore_head(fr::Act, int frame, int) {
  double k = frame == 0 ? 1 : 1.08;
  Material cap = matte(Ramp::violet, 0.5);
  // frame is captured by value because the pattern is kept with the material and runs after this
  // function has returned.
  cap.pattern = [frame](const Vec3& p, Material& m) {
    if (smooth_noise(p.x * 3 + 40, p.z * 3 + 40, 6, 64, 64, 1201) > 0.62) m.ramp = Ramp::yellow, m.level = 0.75 + 0.1 * frame;
  };
  Model m;
  m.ellipsoid({0, 20, 0}, Vec3{10, 7, 10} * k, cap);
  m.ellipsoid({0, 15, 0}, {8, 2, 8}, matte(Ramp::olive, 0.45));
  for (int i = 0; i < 5; ++i) {
    // The tendril tips lean one unit to one side in frame 0 and to the other afterwards; odd ones
    // hang 11 units instead of 9.
    double a = i * 2 * PI / 5, sway = frame == 0 ? 1 : -1;
    Vec3 root{std::cos(a) * 5, 14, std::sin(a) * 5};
    m.capsule(root, root + Vec3{sway, -9.0 - 2 * (i % 2), 0}, 0.6, matte(Ramp::olive, 0.5));
  }
  return m.transform({}, {0, -m.lowest(), 0});
}

// The body and wings are the same in each frame; only the tail's glow changes, 0.92 in frame 0 and
// 0.5 later, which makes it blink.
Model lantern_bug(fr::Act, int frame, int) {
  Model m;
  m.ellipsoid({0, 8, 1}, {2, 2, 3.5}, matte(Ramp::wood, 0.4));
  m.ball({0, 8, 4.5}, 1.5, matte(Ramp::wood, 0.35));
  m.ellipsoid({0, 7.5, -3.5}, {2.8, 2.6, 3.4}, glowing(Ramp::yellow, frame == 0 ? 0.92 : 0.5));
  for (double side : {-1.0, 1.0}) {
    m.ellipsoid({side * 4.5, 10.5, 0}, {4, 0.4, 2}, glowing(Ramp::sky, 0.75), roll_turn(-side * 25));
    for (double z : {-1.0, 2.0}) m.capsule({side * 1.5, 7, z}, {side * 3.5, 4, z}, 0.4, matte(Ramp::wood, 0.3));
  }
  return m.transform({}, {0, -m.lowest(), 0});
}

// The harbour bell in its frame, swinging back, level and forward.
Model harbour_bell(fr::Act, int frame, int frames) {
  // Centred on the middle frame: three frames give -22, 0 and 22 degrees, and a single frame hangs
  // straight.
  double swing = (frame - (frames - 1) / 2.0) * 22;
  Model bell;
  bell.drum({0, 30, 0}, {0, 37, 0}, 6, metal(Ramp::yellow, 0.6));
  bell.ellipsoid({0, 37, 0}, {6, 4, 6}, metal(Ramp::yellow, 0.6));
  bell.drum({0, 29, 0}, {0, 30.5, 0}, 7, metal(Ramp::yellow, 0.5));
  bell.ball({0, 28, 0}, 1.6, metal(Ramp::steel, 0.4));
  bell.capsule({0, 41, 0}, {0, 44, 0}, 0.6, metal(Ramp::steel, 0.5));
  // The bell is a model of its own so that it can turn about the top of its hanger, y 44, while
  // the posts and beam added below stay still.
  bell.transform({}, {0, -44, 0}).transform(pitch_turn(swing), {0, 44, 0});
  Model m;
  for (double x : {-13.0, 13.0}) m.drum({x, 0, 0}, {x, 46, 0}, 1.6, matte(Ramp::wood, 0.5));
  m.box({0, 45.5, 0}, {15, 1.5, 1.5}, matte(Ramp::wood, 0.45));
  return m.add(bell);
}

// The pattern tests x and y but not z, so the orange ellipse shows on the front and the back of
// the glass. It ends at y 11, clear of the brighter band above y 14.
Model tide_jar() {
  Material glass = glowing(Ramp::sky, 0.5);
  glass.pattern = [](const Vec3& p, Material& m) {
    double fx = (p.x - 1) / 3.5, fy = (p.y - 9) / 2;
    if (fx * fx + fy * fy < 1) m.ramp = Ramp::orange, m.level = 0.7;
    if (p.y > 14) m.ramp = Ramp::sky, m.level = 0.75;
  };
  Model m;
  m.drum({0, 0, 0}, {0, 16, 0}, 7, glass);
  m.drum({0, 16, 0}, {0, 18, 0}, 5, metal(Ramp::steel, 0.5));
  return m;
}

ArtTile puff_or_shot(int size, Ramp ramp, double level) {
  Canvas c(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distance from the centre, measured at pixel centres, with 1 at the middle of each edge.
      // Halving x and y below gives each 2 x 2 block one random value, so the rim looks ragged in
      // small clumps.
      double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
      if (d < 0.8 + 0.2 * random01(x / 2, y / 2, 1211)) c.set(x, y, ramp, level - 0.3 * d);
    }
  }
  return c.finish();
}

}  // namespace

// Creatures with an action table go through put_creature; the husk, the jar and the two flat
// sprites are single pictures put straight on their tiles.
void draw_harbour_creatures(ArtBook& book) {
  put_creature(book, fr::GRAVELMITE, gravel_mite);
  // For a lying mite the frame and frame count don't affect the model, so 0 of 1 will do.
  put_still(book, fr::GRAVELMITE_HUSK_SHOWN, gravel_mite(fr::Act::lying, 0, 1), SIDE_VIEW);
  put_creature(book, fr::LAMPHOUND, lamp_hound);
  put_creature(book, fr::SPOREHEAD, spore_head);
  put_creature(book, fr::LANTERNBUG, lantern_bug);
  put_creature(book, fr::HARBOURBELL, harbour_bell);
  put_still(book, fr::TIDEJAR, tide_jar(), SIDE_VIEW);
  book.put(fr::SPORE_PUFF, puff_or_shot(16, Ramp::moss, 0.7));
  book.put(fr::HOUND_SHOT, puff_or_shot(12, Ramp::fire, 0.95));
}

}  // namespace sampledata::art
