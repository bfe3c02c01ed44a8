// Actors that are not people: the wandering critter, the face-latching
// crawler, the patrol flyer, the floating eye, the security camera, the
// rising capsule, and the standing objects that scripts animate.
#include <cmath>
#include <numbers>

#include "actors/pictures.h"
#include "art_figures.h"

namespace sampledata::art {

namespace {

constexpr double UNIT = 56;  // put_views scales a model by height / 56: this keeps one unit a pixel

double radians(double d) { return d * std::numbers::pi / 180; }

// The model stands on the x-z plane with y up and faces +z. Only the feet move with stride; the
// hips stay where they are.
Model critter(double stride) {
  Material fur = matte(Ramp::wood, 0.55);
  Model m;
  m.ellipsoid({0, 8, 0}, {4.5, 4.2, 8.5}, fur);
  m.ball({0, 10, 9}, 3.8, fur);
  m.ellipsoid({0, 9, 12.5}, {1.6, 1.4, 1.8}, matte(Ramp::skin, 0.5));
  for (double x : {-1.6, 1.6}) {
    m.ball({x, 11.2, 12}, 0.8, glowing(Ramp::brick, 0.8));
    m.ellipsoid({x * 1.5, 14, 8}, {0.8, 2, 1.4}, fur);
  }
  for (double x : {-3.0, 3.0}) {
    for (double z : {-5.0, 5.0}) {
      // Diagonal legs swing together. With stride 2, the legs at (3, 5) and (-3, -5) have x * z =
      // 15 and step forward by 2, while the other two step back by 2.
      double swing = (x * z > 0 ? stride : -stride);
      m.capsule({x, 6, z}, {x, 0.8, z + swing}, 1.2, matte(Ramp::wood, 0.4));
    }
  }
  m.capsule({0, 9, -8}, {0, 12, -14}, 0.8, fur);
  return m;
}

// Eight legs around a flat body; `reach` spreads them, `curl` folds them under.
Model crawler(double reach, double curl, double size) {
  Material shell = matte(Ramp::skin, 0.5);
  Model m;
  m.ellipsoid({0, 5, 0}, {5, 3, 6}, shell);
  m.capsule({0, 5, -5}, {0, 7, -14}, 1.4, shell);
  for (int i = 0; i < 8; ++i) {
    // The half step of 22.5 degrees leaves no leg pointing straight ahead or straight back, where
    // the tail runs.
    double a = radians(i * 45 + 22.5);
    Vec3 root{std::cos(a) * 4, 5, std::sin(a) * 5};
    Vec3 knee = root + Vec3{std::cos(a) * reach * 0.6, 3 - curl, std::sin(a) * reach * 0.6};
    // The knee sits at 8 - curl and the tip is 5 - curl below it, so the tips stay at height 3 for
    // every curl. Curl also pulls them in: at 6 the outward part is a quarter of its full length,
    // and above 8 it would turn inward.
    Vec3 tip = knee + Vec3{std::cos(a) * reach * 0.5 * (1 - curl / 8), -5 + curl, std::sin(a) * reach * 0.5 * (1 - curl / 8)};
    m.capsule(root, knee, 1, shell);
    m.capsule(knee, tip, 0.8, shell);
  }
  return m.scaled(size);
}

Model flyer(double bank) {
  Model m;
  Material hull = metal(Ramp::steel, 0.55);
  m.ellipsoid({0, 12, 0}, {4, 3.5, 13}, hull);
  m.ellipsoid({0, 14, 5}, {2.6, 2, 4}, glowing(Ramp::sky, 0.7));
  m.box({0, 11.5, -2}, {15, 0.8, 4}, metal(Ramp::olive, 0.5));
  m.box({0, 16, -10}, {0.6, 4, 2.5}, metal(Ramp::olive, 0.5));
  for (double x : {-8.0, 8.0}) {
    m.drum({x, 11, -6}, {x, 11, 4}, 2, hull);
    m.drum({x, 11, -7}, {x, 11, -5.8}, 1.6, glowing(Ramp::fire, 0.75));
  }
  m.transform(roll_turn(bank), {0, 0, 0});
  // Sets the lowest point of the model to height 0. This has to follow the roll, because banking
  // dips one wing and changes which point is lowest.
  m.transform({}, {0, -m.lowest(), 0});
  return m;
}

Model floating_eye() {
  Model m;
  m.ball({0, 20, 0}, 9, matte(Ramp::teal, 0.55));
  // The layers are stacked forward so that each shows in front of the last: the ball ends at z =
  // 9, the white at 9.5 and the pupil at 10.
  m.ellipsoid({0, 20, 7.5}, {4.5, 4.5, 2}, matte(Ramp::grey, 0.9));
  m.ellipsoid({0, 20, 9.2}, {2.2, 2.2, 0.8}, glowing(Ramp::brick, 0.6));
  for (int i = 0; i < 5; ++i) {
    double a = radians(i * 72);
    Vec3 root{std::cos(a) * 5, 13, std::sin(a) * 5};
    m.capsule(root, root + Vec3{std::cos(a) * 2, -7, std::sin(a) * 2}, 1.2, matte(Ramp::teal, 0.45));
    // The lower half starts where the upper one ends and comes back under the root, so each arm
    // bows outward by 2 and ends at height 1.
    m.capsule(root + Vec3{std::cos(a) * 2, -7, std::sin(a) * 2}, root + Vec3{0, -12, 0}, 0.8, matte(Ramp::teal, 0.4));
  }
  return m;
}

Model security_camera() {
  Model m;
  m.box({0, 14, -6}, {2, 2, 1}, metal(Ramp::steel, 0.45));
  m.capsule({0, 14, -5}, {0, 11, 0}, 0.9, metal(Ramp::steel, 0.45));
  m.box({0, 9, 2}, {3, 3, 6}, metal(Ramp::grey, 0.75));
  m.drum({0, 9, 8}, {0, 9, 9.5}, 2.3, metal(Ramp::steel, 0.35));
  m.drum({0, 9, 9.5}, {0, 9, 9.8}, 1.6, glowing(Ramp::brick, 0.65));
  return m;
}

Model capsule_pod(Ramp ramp) {
  Model m;
  m.capsule({0, 7, 0}, {0, 31, 0}, 7, metal(ramp, 0.55));
  m.ellipsoid({0, 22, 5.5}, {4, 6, 2.2}, glowing(Ramp::teal, 0.7));
  // The bands have radius 7.6 against the hull's 7, so they stand out from it instead of vanishing
  // inside.
  for (double y : {9.0, 29.0}) m.drum({0, y - 1, 0}, {0, y + 1, 0}, 7.6, metal(Ramp::steel, 0.45));
  m.drum({0, 0, 0}, {0, 3, 0}, 6, metal(Ramp::steel, 0.4));
  return m;
}

Model hopper(double squash) {
  Model m;
  // Centre height and half height are both 6 - squash, so the bottom stays on the ground while the
  // body flattens and widens. Squash must stay below 6.
  m.ellipsoid({0, 6 - squash, 0}, {6 + squash, 6 - squash, 6 + squash}, matte(Ramp::olive, 0.55));
  for (double x : {-2.2, 2.2}) m.ball({x, 8 - squash, 5}, 1.4, glowing(Ramp::yellow, 0.8));
  return m;
}

// Standing objects that the game script animates.
Model dancing_robot(int frame) {
  // Frames 0 to 3 give 0, 1, 0, -1: a swing to one side, back, to the other side and back, so
  // frame 4 would equal frame 0.
  double a = std::sin(frame * std::numbers::pi / 2);
  Model m;
  m.drum({0, 0, 0}, {0, 4, 0}, 5, metal(Ramp::steel, 0.45));
  m.ellipsoid({0, 14, 0}, {5, 9, 4}, metal(Ramp::yellow, 0.6), roll_turn(8 * a));
  m.ball({3 * a, 26, 0}, 4, metal(Ramp::steel, 0.55));
  m.box({3 * a, 26.5, 3.3}, {2.6, 0.8, 0.5}, glowing(Ramp::sky, 0.75));
  for (double side : {-1.0, 1.0}) {
    Vec3 shoulder{side * 5, 19, 0};
    // The sign of side makes the arms work against each other: at a = 1 one hand is 11 above its
    // shoulder and the other 1 below.
    m.capsule(shoulder, shoulder + Vec3{side * 6, 5 + 6 * a * side, 0}, 1.3, metal(Ramp::steel, 0.5));
  }
  return m;
}

Model pot_plant(int frame) {
  double sway = std::sin(frame * std::numbers::pi / 2) * 2;
  Model m;
  m.drum({0, 0, 0}, {0, 8, 0}, 5, matte(Ramp::brick, 0.5));
  for (int i = 0; i < 5; ++i) {
    double a = radians(i * 72 + 20);
    // Only the tips sway, by 0, 2, 0, -2 over four frames; the stems stay rooted at the pot's rim.
    // Odd stems are taller, 30 against 22.
    Vec3 tip{std::cos(a) * 8 + sway, 22.0 + (i % 2) * 8, std::sin(a) * 6};
    m.capsule({0, 8, 0}, tip, 0.6, matte(Ramp::moss, 0.45));
    m.ellipsoid(tip, {3, 1.2, 2}, matte(Ramp::green, 0.55), roll_turn(i * 30 - 60));
  }
  return m;
}

Model sleeper(int frame) {
  Model m;
  Material fur = matte(Ramp::stone, 0.6);
  // Breathing: the centre rises by as much as the half height grows, so the belly stays on the
  // ground and only the back lifts, from 8 to 8.8 in frame 1.
  m.ellipsoid({0, 4 + 0.4 * frame, 0}, {6, 4 + 0.4 * frame, 8}, fur);
  m.ball({0, 4, 8}, 3.2, fur);
  m.capsule({5, 2, -6}, {2, 1.5, 8}, 1, fur);
  return m;
}

Model specimen_jar(int frame) {
  Model m;
  m.drum({0, 0, 0}, {0, 4, 0}, 7, metal(Ramp::steel, 0.45));
  m.drum({0, 4, 0}, {0, 32, 0}, 6.5, glowing(Ramp::green, 0.45));
  m.drum({0, 32, 0}, {0, 35, 0}, 7, metal(Ramp::steel, 0.45));
  m.ellipsoid({0, 17.0 + frame, 2}, {3, 5, 3}, matte(Ramp::skin, 0.55));
  // Bubbles climb 5 a frame and wrap after 20, which keeps their centres between heights 8 and 27,
  // inside the glass. The 7 between neighbours staggers them. Frame 4 puts them back where frame 0
  // had them.
  for (int i = 0; i < 3; ++i) m.ball({-3.0 + 2.5 * i, 8.0 + ((frame * 5 + i * 7) % 20), 6}, 0.9, glowing(Ramp::grey, 0.9));
  return m;
}

Model generator(int frame) {
  Model m;
  m.box({0, 7, 0}, {8, 7, 6}, metal(Ramp::olive, 0.5));
  m.drum({0, 14, 0}, {0, 18, 0}, 4, metal(Ramp::steel, 0.45));
  for (int i = 0; i < 3; ++i) {
    // Three blades 120 degrees apart advance 40 a frame, so three frames move each blade to its
    // neighbour's place and the loop closes without a jump. The yaw below uses the same degrees
    // negated; change both together.
    double a = radians(i * 120 + frame * 40);
    m.box({std::cos(a) * 4, 19, std::sin(a) * 4}, {4, 0.5, 1}, metal(Ramp::steel, 0.6), yaw_turn(-i * 120.0 - frame * 40));
  }
  m.ball({-5, 10, 6}, 1.3, glowing(frame % 2 ? Ramp::fire : Ramp::brick, 0.75));
  return m;
}

// One ramp for every part set here, told apart only by level, so the figure looks carved from a
// single material.
Body stone_body() {
  Body b;
  b.skin = b.suit = matte(Ramp::stone, 0.55);
  b.trim = matte(Ramp::stone, 0.45);
  b.boots = matte(Ramp::stone, 0.5);
  b.eyes = matte(Ramp::stone, 0.3);
  b.head = HeadKind::bare;
  b.bulk = 1.5;
  return b;
}

constexpr View STILL{30, 20, 0, 1, 0};

void put_critters(ArtBook& book) {
  put_views(book, tolmar::CRITTER_PICTURE, [](int) { return critter(2); }, 5, UNIT, 12);
  // Column i of both tables shapes picture i: 0 has its legs spread flat, 1 is curled up tightest.
  // Picture 4 is drawn at half size and picture 3 at 1.05.
  const double reach[8] = {9, 5, 7, 8, 4, 10, 11, 10}, curl[8] = {0, 6, 2, 3, 5, 0, 1, 2};
  for (int i = 0; i < 8; ++i) {
    View v = STILL;
    if (i >= 5) v.pitch = 70;  // on a face: seen from the face's side
    put_still(book, tolmar::CRAWLER_PICTURE + i, crawler(reach[i], curl[i], i == 4 ? 0.5 : 1 + 0.05 * (i == 3)), v);
  }
  put_still(book, tolmar::HOPPER_PICTURE, hopper(0), STILL);
}

void put_machines(ArtBook& book) {
  put_views(book, tolmar::PATROL_FLYER_PICTURE, [](int) { return flyer(0); }, 7, UNIT, 10);
  // The same flyer banked by 28 degrees, under its own tile number.
  put_views(book, 1967, [](int) { return flyer(28); }, 7, UNIT, 10);
  put_views(book, tolmar::FLOATING_EYE_PICTURE, [](int) { return floating_eye(); }, 5, UNIT);
  put_views(book, tolmar::CAMERA_PICTURE, [](int) { return security_camera(); }, 5, UNIT, 15);
  put_still(book, tolmar::RISING_CAPSULE_PICTURE, capsule_pod(Ramp::steel), STILL);
  put_still(book, tolmar::SECOND_RISING_CAPSULE_PICTURE, capsule_pod(Ramp::orange), STILL);
  Model golem = humanoid(stone_body(), standing());
  put_still(book, 1975, golem, {30, 8, 0, 1.1, 0});
  put_still(book, tolmar::STONE_FIGURE_PICTURE, humanoid(stone_body(), pose_for(frames::Act::aim, 0, 1)), {30, 8, 0, 0.8, 0});
}

// The frame counts fit the models' cycles: four for the sine swing of robot and plant, three for
// the generator's blades. Another count would make those loops jump or repeat poses.
void put_standing_objects(ArtBook& book) {
  for (int f = 0; f < 4; ++f) put_still(book, tolmar::DANCING_ROBOT_PICTURE + f, dancing_robot(f), STILL);
  for (int f = 0; f < 4; ++f) put_still(book, tolmar::POT_PLANT_PICTURE + f, pot_plant(f), STILL);
  for (int f = 0; f < 2; ++f) put_still(book, tolmar::SLEEPER_PICTURE + f, sleeper(f), STILL);
  for (int f = 0; f < 5; ++f) put_still(book, tolmar::SPECIMEN_JAR_PICTURE + f, specimen_jar(f), STILL);
  for (int f = 0; f < 3; ++f) put_still(book, tolmar::GENERATOR_PICTURE + f, generator(f), STILL);
}

}  // namespace

// The three groups share only the book; each builds its models afresh and passes them on with
// their tile numbers.
void draw_creatures(ArtBook& book) {
  put_critters(book);
  put_machines(book);
  put_standing_objects(book);
}

}  // namespace sampledata::art
