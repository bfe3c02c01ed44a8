/*
 * Builds figures from simple solids and draws them as tiles. A Body gives materials and build, a
 * Pose gives joint angles in degrees; humanoid joins the two into a Model with its lowest point at
 * y = 0, its right side at +x and its front at +z. Control comes in at put_standard or
 * put_actions, which take a pose from pose_for for each frame and pass the model to put_side for
 * one view or put_views for several. Heights passed in become a view scale against a figure 56
 * units tall, so the lengths below stay the same.
 */
#include "art_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sampledata::art {

namespace {

constexpr double STANDING_HEIGHT = 56;
constexpr double HIP_Y = 27.5, SHOULDER_Y = 44, THIGH = 13, SHIN = 13, UPPER_ARM = 11, FOREARM = 10;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A limb's direction: straight down, spread sideways by `spread` (toward
// `side`), then swung forward by `swing`.
Vec3 limb(double swing, double spread, double side) {
  // The result has length 1, so callers multiply it by a bone's length. Swing 0 with spread 0
  // gives (0, -1, 0) and swing 90 gives (0, 0, 1); at spread 90 the swing has no effect.
  double a = radians(swing), s = radians(spread);
  double down = std::cos(s);
  return {side * std::sin(s), -down * std::cos(a), down * std::sin(a)};
}

void head(Model& m, const Body& b, Vec3 c) {
  switch (b.head) {
    case HeadKind::visor:
      m.ball(c, 4.8, b.suit);
      m.ellipsoid(c + Vec3{0, 0, 2.6}, {3.6, 1.7, 2.4}, b.eyes);
      m.box(c + Vec3{0, 4.2, -0.5}, {1, 1.5, 3}, b.trim);
      break;
    case HeadKind::helmet:
      m.ball(c, 4.3, b.skin);
      m.ellipsoid(c + Vec3{0, 1.6, -0.3}, {4.9, 3.4, 5}, b.trim);
      m.ellipsoid(c + Vec3{0, -0.4, 3.6}, {2.6, 0.9, 1}, b.eyes);
      break;
    case HeadKind::bare:
      m.ball(c, 4.3, b.skin);
      m.ellipsoid(c + Vec3{0, 1.8, -0.8}, {4.5, 3, 4.2}, b.trim);
      for (double x : {-1.6, 1.6}) m.ball(c + Vec3{x, 0.2, 3.9}, 0.7, b.eyes);
      break;
    case HeadKind::snout:
      m.ellipsoid(c + Vec3{0, 0, 1.5}, {3.6, 3.6, 6}, b.skin);
      for (double x : {-2.2, 2.2}) m.ball(c + Vec3{x, 1.5, 3.4}, 1.1, b.eyes);
      m.ellipsoid(c + Vec3{0, 3.2, -1}, {1.2, 2.5, 4}, b.trim);
      break;
    case HeadKind::dome:
      m.box(c, {4.2, 4, 4}, b.trim);
      m.box(c + Vec3{0, 0.5, 4}, {3.4, 1, 0.4}, b.eyes);
      m.capsule(c + Vec3{2.5, 4, 0}, c + Vec3{3.5, 8, 0}, 0.5, b.trim);
      break;
    case HeadKind::wick:  // a stub of wax with a flame on it, and two ember eyes
      m.drum(c + Vec3{0, -4, 0}, c + Vec3{0, 4, 0}, 3.6, b.skin);
      m.ellipsoid(c + Vec3{0, 7.5, 0}, {2.2, 4, 2.2}, glowing(Ramp::fire, 0.8));
      for (double x : {-1.4, 1.4}) m.ball(c + Vec3{x, 1, 3.3}, 0.8, b.eyes);
      break;
    case HeadKind::horned:
      m.ball(c, 4.6, b.skin);
      for (double x : {-1.8, 1.8}) m.ball(c + Vec3{x, 0.8, 3.7}, 0.9, b.eyes);
      for (double x : {-1.0, 1.0}) m.capsule(c + Vec3{3 * x, 3, 0}, c + Vec3{6 * x, 8, -2}, 1.0, b.trim);
      break;
  }
}

// The upper body around the hips: trunk, head, arms and what the right hand holds.
Model upper_body(const Body& b, const Pose& p) {
  Model m;
  double w = b.bulk;
  m.ellipsoid({0, 37.5, 0}, {6.4 * w, 8.8, 3.9 * w}, b.suit);
  m.box({0, 39.5, 2.6 * w}, {4.2 * w, 4.2, 1.2}, b.trim);
  m.capsule({0, 45, 0}, {0, 47.5, 0}, 1.8, b.skin);
  head(m, b, {0, 51.5, 0.3});
  for (double side : {-1.0, 1.0}) {
    bool right = side > 0;
    Vec3 shoulder{side * 6.6 * w, SHOULDER_Y, 0};
    double swing = right ? p.arm_r : p.arm_l, bend = right ? p.elbow_r : p.elbow_l;
    double spread = right ? p.spread_r : p.spread_l;
    Vec3 elbow = shoulder + limb(swing, spread, side) * UPPER_ARM;
    // The elbow's bend adds to the arm's swing, so the forearm turns further forward than the
    // upper arm: swing 80 and bend 8 put it at 88, almost level.
    Vec3 hand = elbow + limb(swing + bend, spread * 0.5, side) * FOREARM;
    m.ball(shoulder, 2.7 * w, b.trim);
    m.capsule(shoulder, elbow, 2.3 * w, b.suit);
    m.capsule(elbow, hand, 2.1 * w, b.suit);
    m.ball(hand, 2.4, b.skin);
    if (right && b.has_weapon) {
      Model gun = item_model(b.weapon);
      // The offset moves the item, already scaled and turned, so that its point (0, 3, -3) lands
      // on the hand. It carries the same 0.75 as the model; change both together.
      gun.scaled(0.75).transform(yaw_turn(90), hand - Vec3{0, 4, -4} * 0.75);
      m.add(gun);
    }
  }
  if (p.jetpack) {
    Model pack = item_model(Item::jetpack);
    pack.scaled(0.7).transform(yaw_turn(180), {0, 31, -4.5});
    m.add(pack);
  }
  if (b.wings > 0) {
    for (double side : {-1.0, 1.0}) {
      double a = radians(25 + p.flap), half = b.wings / 2;
      Vec3 root{side * 4, 43, -4};
      // The wing's middle lies half a span out from the root along the raised direction, and the
      // roll uses the same angle, so the inner end stays at the root while the wing flaps.
      m.ellipsoid(root + Vec3{side * std::cos(a) * half, std::sin(a) * half, 0}, {half, 7, 0.8}, b.trim,
                  roll_turn(-side * (25 + p.flap)));
    }
  }
  return m;
}

void legs(Model& m, const Body& b, const Pose& p) {
  double w = b.bulk;
  for (double side : {-1.0, 1.0}) {
    bool right = side > 0;
    Vec3 hip{side * 3.2 * w, HIP_Y, 0};
    double swing = right ? p.hip_r : p.hip_l, bend = right ? p.knee_r : p.knee_l;
    Vec3 knee = hip + limb(swing, 3, side) * THIGH;
    // Knees bend the other way from elbows, so the bend is subtracted: hip 28 with knee 20 leaves
    // the shin at 8. The foot points 90 degrees on from the shin.
    Vec3 ankle = knee + limb(swing - bend, 0, side) * SHIN;
    m.capsule(hip, knee, 2.9 * w, b.suit);
    m.capsule(knee, ankle, 2.5 * w, b.boots);
    Vec3 toe = limb(swing - bend + 90, 0, side);
    m.box(ankle + toe * 2 + Vec3{0, -0.6, 0}, {1.9 * w, 1.4, 3.3}, b.boots, pitch_turn(-(swing - bend)));
  }
}

void tail(Model& m, const Body& b) {
  Vec3 at{0, HIP_Y + 1, -2.5};
  double r = 2.4;
  for (int i = 0; i < 4; ++i) {
    Vec3 next = at + Vec3{0, -b.tail * 0.12, -b.tail * 0.24};
    m.capsule(at, next, r, b.skin);
    at = next, r *= 0.72;
  }
}

}  // namespace

Model humanoid(const Body& b, const Pose& p) {
  Model m = upper_body(b, p);
  m.transform(pitch_turn(-p.lean), {0, 0, 0});
  // The trunk leans about the hips, not the feet.
  Model body;
  // The turn above goes about the origin and so moves the hip point; this measures that shift and
  // the next line takes it back. Hips, legs and tail are added afterwards and so do not lean.
  Vec3 hip_drop = pitch_turn(-p.lean).apply({0, HIP_Y, 0}) - Vec3{0, HIP_Y, 0};
  m.transform({}, hip_drop * -1);
  body.add(m);
  body.ellipsoid({0, HIP_Y + 0.5, 0}, {5.2 * b.bulk, 3.6, 3.4 * b.bulk}, b.trim);
  if (b.legs) {
    legs(body, b, p);
  } else {
    body.capsule({0, HIP_Y, 0}, {0, HIP_Y - 14, -2}, 3.2 * b.bulk, b.suit);
  }
  if (b.tail > 0) tail(body, b);
  body.transform(pitch_turn(p.fall));
  // A falling figure stays centred over its sprite's origin.
  double mid = 0;
  // The mean z of the parts is used only when fall is not 0. An upright figure keeps its hips over
  // the origin, so moving arms and legs do not shift it.
  for (const Part& part : body.parts()) mid += part.a.z;
  mid = p.fall != 0 ? mid / static_cast<double>(body.parts().size()) : 0;
  // Brings the lowest point to y = 0 in every pose, so a crouching figure comes down and a jumping
  // or flying one is not drawn in the air.
  body.transform({}, {0, -body.lowest(), -mid});
  return body;
}

Pose standing() {
  Pose p;
  p.arm_l = p.arm_r = 4;
  p.elbow_l = p.elbow_r = 12;
  return p;
}

Pose walking(int frame, int frames) {
  // With four frames s is 0, 1, 0, -1. Each arm swings against the leg on its own side, and a knee
  // bends from 20 up to 38 while its leg is behind.
  double t = 2 * std::numbers::pi * frame / frames, s = std::sin(t);
  Pose p = standing();
  p.hip_l = 28 * s, p.hip_r = -28 * s;
  p.knee_l = 20 + 18 * std::max(0.0, -s), p.knee_r = 20 + 18 * std::max(0.0, s);
  p.arm_l = -22 * s, p.arm_r = 22 * s;
  p.elbow_l = p.elbow_r = 25;
  p.lean = 6;
  p.flap = 30 * s;
  return p;
}

namespace {

Pose aiming(int frame) {
  Pose p = standing();
  p.arm_r = 80 + 8 * frame, p.elbow_r = 8, p.spread_r = 4;
  p.arm_l = 60 + 6 * frame, p.elbow_l = 30, p.spread_l = -12;
  p.hip_l = 12, p.hip_r = -8, p.knee_l = 8;
  p.lean = -3 * frame;
  return p;
}

Pose crouching(bool aim) {
  Pose p = aim ? aiming(0) : standing();
  // Must follow aiming(), which sets legs and lean of its own. The shins end up at 70 - 120 = -50.
  p.hip_l = p.hip_r = 70;
  p.knee_l = p.knee_r = 120;
  p.lean = 14;
  return p;
}

Pose hurt() {
  Pose p = standing();
  p.arm_l = p.arm_r = -30;
  p.spread_l = p.spread_r = 40;
  p.elbow_l = p.elbow_r = 40;
  p.lean = -14;
  p.hip_r = 14, p.knee_r = 20;
  return p;
}

Pose jumping() {
  Pose p = standing();
  p.hip_l = 40, p.knee_l = 70, p.hip_r = 10, p.knee_r = 40;
  p.arm_l = p.arm_r = 40;
  p.spread_l = p.spread_r = 30;
  return p;
}

Pose flying() {
  Pose p = standing();
  p.hip_l = p.hip_r = -10;
  p.knee_l = p.knee_r = 15;
  p.lean = 18;
  p.arm_l = p.arm_r = 20;
  p.spread_l = p.spread_r = 25;
  return p;
}

Pose swimming() {
  Pose p = standing();
  // Opposite in sign to the fall of falling() and lying(), so the body tips the other way.
  p.fall = -80;
  p.arm_l = 170, p.arm_r = 145;
  p.spread_l = p.spread_r = 20;
  p.hip_l = -10, p.hip_r = -28, p.knee_l = 15, p.knee_r = 30;
  return p;
}

Pose falling(int frame, int frames) {
  // t never reaches 0 or 1: four frames give 0.2 to 0.8, and the square makes the fall speed up,
  // through 3.6, 14.4, 32.4 and 57.6 degrees. The full 90 is left to lying().
  double t = (frame + 1.0) / (frames + 1);
  Pose p = hurt();
  p.fall = 90 * t * t;
  p.hip_l = p.hip_r = 30 * t;
  p.knee_l = p.knee_r = 60 * t;
  p.arm_l = p.arm_r = -40 - 80 * t;
  return p;
}

}  // namespace

Pose pose_for(frames::Act act, int frame, int frames) {
  // Only walk, aim and fall use the frame number; the other acts repeat one pose however many
  // frames they have.
  switch (act) {
    case frames::Act::stand: return standing();
    case frames::Act::walk: return walking(frame, frames);
    case frames::Act::aim: return aiming(frame);
    case frames::Act::crouch: return crouching(false);
    case frames::Act::crouch_aim: return crouching(true);
    case frames::Act::hurt: return hurt();
    case frames::Act::jump: return jumping();
    case frames::Act::fly: return flying();
    case frames::Act::swim: return swimming();
    case frames::Act::fall: return falling(frame, frames);
    case frames::Act::lying: return lying();
  }
  return standing();
}

Pose lying() {
  Pose p;
  p.fall = 90;
  p.arm_l = -150, p.arm_r = -120;
  p.spread_l = p.spread_r = 35;
  p.hip_l = 8, p.knee_l = 15;
  return p;
}

void put_views(ArtBook& book, int first, const Frame& frame, int views, double height, double pitch) {
  // Seven views cover 0 to 180 degrees by 30; five do so by 45, and eight go on round to 315.
  double step = views == 7 ? 30 : 45;
  std::vector<Model> models;
  std::vector<View> view_list;
  for (int k = 0; k < views; ++k) {
    models.push_back(frame(k));
    view_list.push_back({k * step, pitch, 0, height / STANDING_HEIGHT, 0});
  }
  int w = 0, h = 0;
  // One size is worked out for all the views, so every model must exist before the first is drawn.
  // The tiles of a frame then share width and height.
  standing_size(models, view_list, w, h);
  for (int k = 0; k < views; ++k) {
    book.put(first + k, standing_sprite(models[static_cast<size_t>(k)], view_list[static_cast<size_t>(k)], w, h));
  }
}

void put_side(ArtBook& book, int tile, const Model& model, double height) {
  put_still(book, tile, model, {70, 22, 0, height / STANDING_HEIGHT, 0});
}

void put_still(ArtBook& book, int tile, const Model& model, const View& view) {
  int w = 0, h = 0;
  standing_size({model}, {view}, w, h);
  book.put(tile, standing_sprite(model, view, w, h));
}

void put_actions(ArtBook& book, const Body& body, double height, const frames::Action* actions, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const frames::Action& a = actions[i];
    for (int f = 0; f < a.frames; ++f) {
      Pose pose = pose_for(a.act, f, a.frames);
      pose.jetpack = a.act == frames::Act::fly && body.jetpack_when_flying;
      Model m = humanoid(body, pose);
      // Frames follow one another with their views kept together: with 5 views, frame 2 takes
      // first + 10 to first + 14.
      int tile = a.first + a.views * f;
      if (a.views == 1) put_side(book, tile, m, height);
      else put_views(book, tile, [&](int) { return m; }, a.views, height);
    }
  }
}

void put_standard(ArtBook& book, const Body& body, double height, const frames::Standard& layout) {
  const frames::Action actions[] = {layout.stand(), layout.walk(), layout.aim(), layout.fall(), layout.lying()};
  put_actions(book, body, height, actions);
}

}  // namespace sampledata::art
