// Shots and effects: fireballs and energy shots, rockets and mines, the
// explosion, splashes, flames and smoke, sparks and flashes, light sprites,
// beams, footprints and pools, and the map's player arrow.
#include <cmath>
#include <numbers>

#include "actors/pictures.h"
#include "art_figures.h"

namespace sampledata::art {

namespace {

constexpr double PI = std::numbers::pi;

// A ball of light: hot in the middle, its edge broken by rays and noise.
// `heat` 1 is white-hot, 0 burnt out (smoke).
ArtTile glow(int size, Ramp ramp, double heat, double rays, uint32_t seed) {
  Canvas c(size, size);
  double m = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double dx = x + 0.5 - m, dy = y + 0.5 - m, d = std::hypot(dx, dy) / m;
      double a = std::atan2(dy, dx);
      // The outline starts from 0.72 of the half size; noise makes it uneven and `rays` lifts six
      // narrow points, as |cos 3a| peaks six times a turn and the eighth power thins the peaks.
      double edge = 0.72 + 0.18 * smooth_noise(a * 4 + 8, 0, 1, 8, 1, seed) + rays * 0.25 * std::pow(std::abs(std::cos(a * 3)), 8);
      if (d >= edge) continue;
      double t = d / edge;
      // `heat` blends two fades. At 1 the level falls from 1 in the middle to 0.4 at the rim; at 0
      // it falls only from 0.35 to 0.2. The last term adds grain of up to 0.04 either way.
      c.set(x, y, ramp, heat * (1 - 0.6 * t * t) + (1 - heat) * (0.35 - 0.15 * t) + 0.08 * (random01(x, y, seed) - 0.5));
    }
  }
  return c.finish();
}

// The explosion: a fireball that swells, then turns to smoke and thins.
ArtTile explosion(int frame, int frames) {
  // t runs from 0 to 1 inclusive, so `frames` must be at least 2. With 21 frames, frame 5 is t =
  // 0.25 and size 46: the square root makes the ball grow fast at first, towards 68 at the end.
  double t = frame / double(frames - 1);
  int size = static_cast<int>(24 + 44 * std::sqrt(t));
  size += size % 2;
  double heat = std::max(0.0, 1 - t * 1.3);
  Canvas c(size, size);
  double m = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double dx = x + 0.5 - m, dy = y + 0.5 - m, d = std::hypot(dx, dy) / m;
      // Scaling x and y to 0..64 stretches the noise to whatever size the frame has, so the puffs
      // grow with the ball. The seed moves with the frame, so the pattern changes each time.
      double puff = smooth_noise(x * 64.0 / size, y * 64.0 / size, 10, 7, 7, 1001 + static_cast<uint32_t>(frame));
      // From frame 15 of 21 the rim is eaten away in blocks of 3 by 3 pixels, more deeply each
      // frame, by up to 0.36 at the last. The fixed seed keeps a block's random value the same
      // from frame to frame.
      double edge = 0.65 + 0.35 * puff - (t > 0.7 ? (t - 0.7) * 1.2 * random01(x / 3, y / 3, 1002) : 0);
      if (d >= edge) continue;
      double core = 1 - d / edge;
      // Fire needs a heat above 0.45 / 1.4, about 0.32, even at the very centre. Frame 0 is fire
      // nearly to the rim; frame 10 (heat 0.35) keeps it only where core is above 0.89, and from
      // frame 11 (heat 0.285) all is smoke.
      if (heat * (0.4 + core) > 0.45) c.set(x, y, Ramp::fire, 0.35 + 0.65 * heat * (0.5 + core * 0.6) + 0.1 * puff);
      else c.set(x, y, Ramp::grey, 0.15 + 0.25 * puff + 0.1 * core);
    }
  }
  return c.finish();
}

ArtTile rocket_view(int k) {
  Model m;
  Material body = metal(Ramp::grey, 0.7);
  m.capsule({0, 6, -8}, {0, 6, 6}, 2.6, body);
  m.ellipsoid({0, 6, 8}, {2.6, 2.6, 4}, metal(Ramp::brick, 0.55));
  // Each box passes right through the body, so four of them at 45-degree steps show as eight fins.
  for (int i = 0; i < 4; ++i) m.box({0, 6, -8}, {0.3, 5, 2.2}, metal(Ramp::brick, 0.5), roll_turn(i * 45.0 + 45));
  m.ellipsoid({0, 6, -12}, {2.2, 2.2, 4}, glowing(Ramp::fire, 0.8));
  m.transform({}, {0, -m.lowest(), 0});
  // The step of 30 degrees is the one put_views uses for seven views, so k from 0 to 6 covers half
  // a circle.
  View v{k * 30.0, 0, 0, 1, 0};
  return centred_sprite(m, v, 30, 30);
}

ArtTile small_model(const Model& m, int size, double yaw = 25, double pitch = 20) {
  return centred_sprite(m, {yaw, pitch, 0, 1, 0}, size, size);
}

Model mine(bool lobbed) {
  Model m;
  m.drum({0, -1.5, 0}, {0, 1.5, 0}, 6, metal(Ramp::olive, 0.5));
  m.ball({0, 2, 0}, 2.2, glowing(lobbed ? Ramp::yellow : Ramp::brick, 0.75));
  for (int i = 0; i < 6; ++i) m.capsule({std::cos(i * PI / 3) * 6, 0, std::sin(i * PI / 3) * 6}, {std::cos(i * PI / 3) * 8, 1, std::sin(i * PI / 3) * 8}, 0.7, metal(Ramp::steel, 0.5));
  return m;
}

// A splash of water rising and falling back.
ArtTile splash(int frame) {
  Canvas c(32, 32);
  // The sine covers 30 to 150 degrees over frames 0 to 4, giving heights of 15, 21.6, 24, 21.6 and
  // 15.
  double h = 6 + 18 * std::sin((frame + 1) / 6.0 * PI);
  for (int i = 0; i < 9; ++i) {
    // Jets shorten away from the middle one: the outermost reach a third of h. A drop flies above
    // each tip, one pixel further off with every frame.
    double x = 16 + (i - 4) * 3.2, top = 31 - h * (1 - std::abs(i - 4) / 6.0);
    c.line(x, 31, x + (i - 4) * 0.5, top, 2.2, {Ramp::sky, 0.7 + 0.03 * i});
    c.fill_ellipse(x + (i - 4), top - 2 - frame, 1.2, 1.6, {Ramp::sky, 0.9});
  }
  // Drawn last so that it covers the feet of the jets.
  c.fill_ellipse(16, 30, 14, 2.5, {Ramp::sky, 0.55});
  return c.finish();
}

// A flame tongue, flickering between its two frames.
ArtTile flame(int frame, int size) {
  Canvas c(size, size * 3 / 2);
  double m = size / 2.0, h = c.height();
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < size; ++x) {
      double v = y / h, wobble = std::sin(v * 7 + frame * 2.3) * size * 0.08;
      // v is 0 at the top row and grows downwards. The 0.9 stops the sine before it returns to
      // zero, so the flame tapers to a point at the top but keeps a broad foot.
      double half = m * std::sin(v * PI * 0.9) * (0.9 - 0.2 * (1 - v));
      if (std::abs(x + 0.5 - m - wobble) < half) c.set(x, y, Ramp::fire, 0.45 + 0.5 * v - 0.3 * std::abs(x + 0.5 - m - wobble) / std::max(half, 1.0));
    }
  }
  return c.finish();
}

ArtTile puff(int frame) {
  return glow(16 + 4 * frame, Ramp::grey, 0.0, 0, 1011 + static_cast<uint32_t>(frame));
}

// A prints of a boot sole, seen from above (floor-aligned sprites).
ArtTile footprint(int kind) {
  Canvas c(32, 32);
  Ink mark{Ramp::grey, 0.22};
  // Kind 3 is a single print; the others are a pair, the second 12 to the right and 10 lower. Each
  // kind also sits 2 pixels lower than the one before.
  for (int side = 0; side < (kind == 3 ? 1 : 2); ++side) {
    double x = 10 + side * 12, y = 8 + side * 10 + kind * 2;
    c.fill_ellipse(x, y, 3.5, 5, mark);
    c.fill_ellipse(x, y + 9, 3, 3, mark);
  }
  return c.finish(false);
}

// A puddle: a flat blob seen from above.
ArtTile pool(Ramp ramp, double level, uint32_t seed) {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double a = std::atan2(y - 16, x - 16), d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
      // Noise on the angle makes the radius waver. The part towards the top left, where x + y is
      // below 24, gets a level 0.06 higher as a highlight.
      if (d < 10 + 5 * smooth_noise(a * 3 + 10, 0, 1, 19, 1, seed)) c.set(x, y, ramp, level + 0.2 * (x + y < 24 ? 0.3 : 0));
    }
  }
  return c.finish(false);
}

ArtTile bulb(Ramp ramp, bool lit, int size) {
  Canvas c(size, size + 4);
  c.fill_rect(size / 2 - 2, 0, size / 2 + 2, 4, {Ramp::steel, 0.5});
  // The canvas has 4 extra rows for the cap: at size 14 the bulb is centred at (7, 10) with radius
  // 6, so it starts right below the cap at row 4.
  c.fill_ellipse(size / 2.0, size / 2.0 + 3, size / 2.0 - 1, size / 2.0 - 1, {ramp, lit ? 0.9 : 0.35}, Shading::ball);
  return c.finish(false);
}

// The laser of a tripbomb: one segment of the beam, 128 wide so segments
// laid 1024 units apart join.
ArtTile beam() {
  Canvas c(128, 8);
  for (int x = 0; x < 128; ++x) {
    c.set(x, 3, Ramp::brick, 0.85);
    c.set(x, 4, Ramp::brick, 0.85);
    c.set(x, 2, Ramp::brick, 0.5);
    c.set(x, 5, Ramp::brick, 0.5);
  }
  return c.finish(false);
}

ArtTile lightning() {
  Canvas c(32, 128);
  double x = 16;
  for (int y = 0; y < 128; y += 8) {
    // Each stroke ends within 6 of the middle column and the next one starts there, so the sixteen
    // strokes form one unbroken bolt. The thin bright line goes on after the wide blue one, which
    // would otherwise hide it.
    double nx = 16 + 12 * (random01(y, 0, 1021) - 0.5);
    c.line(x, y, nx, y + 8, 3, {Ramp::sky, 0.95});
    c.line(x, y, nx, y + 8, 1, {Ramp::grey, 1});
    x = nx;
  }
  return c.finish(false);
}

ArtTile teleport_flash() {
  Canvas c(16, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 16; ++x) {
      double d = std::abs(x + 0.5 - 8) / 8;
      if (d < 1 - 0.4 * std::abs(y - 48) / 48.0) c.set(x, y, Ramp::teal, 0.95 - 0.5 * d);
    }
  }
  return c.finish(false);
}

ArtTile map_arrow(int frame) {
  Canvas c(16, 16);
  // Odd frames pull the two tail corners up a pixel, so the four frames used hold just two
  // pictures in turn.
  double step = frame % 2 ? 1 : 0;
  c.fill_polygon({{8, 1}, {14, 13 - step}, {8, 10}, {2, 13 - step}}, {Ramp::yellow, 0.8});
  c.outline(0.3);
  return c.finish(false);
}

void put_shots(ArtBook& book) {
  // Integer division takes a pixel off every second frame: 20, 20, 19 and so on to 11 at frame 19,
  // while heat falls from 1 to about 0.21.
  for (int f = 0; f < 20; ++f) book.put(tolmar::FIREBALL_PICTURE + f, glow(20 - f / 2, Ramp::fire, 1 - f / 24.0, 0.6, 1031 + static_cast<uint32_t>(f)));
  book.put(tolmar::TURRET_SHOT_PICTURE, glow(18, Ramp::fire, 0.95, 1, 1041));
  book.put(1636, glow(16, Ramp::green, 0.8, 0.3, 1042));
  Model shard;
  shard.ellipsoid({0, 0, 0}, {2, 2, 7}, glowing(Ramp::sky, 0.8));
  book.put(tolmar::FREEZER_SHOT_PICTURE, small_model(shard, 20, 60));
  for (int f = 0; f < 4; ++f) book.put(tolmar::SHRINK_BLAST_PICTURE + f, glow(20, Ramp::teal, 0.85, f % 2 ? 1 : 0.3, 1051 + static_cast<uint32_t>(f)));
  book.put(tolmar::BOUNCING_BOMB_PICTURE, small_model(mine(true), 20));
  book.put(tolmar::PROXIMITY_MINE_PICTURE, small_model(mine(false), 20));
  Model tip;
  tip.ellipsoid({0, 0, 0}, {3, 3, 6}, metal(Ramp::steel, 0.6));
  tip.capsule({0, 0, -6}, {0, 0, -12}, 1, metal(Ramp::steel, 0.45));
  book.put(1860, small_model(tip, 28, 90, 0));
  book.put(1861, small_model(tip, 28, 60, 0));
  for (int f = 0; f < 4; ++f) book.put(2448 + f, glow(12, Ramp::violet, 0.9, f % 2 ? 1 : 0.3, 1061 + static_cast<uint32_t>(f)));
  book.put(tolmar::CRUSH_PICTURE, glow(12, Ramp::yellow, 0.95, 1, 1071));
  for (int k = 0; k < 7; ++k) book.put(tolmar::ROCKET_PICTURE + k, rocket_view(k));
}

void put_blasts(ArtBook& book) {
  for (int f = 0; f < 21; ++f) book.put(tolmar::EXPLOSION_PICTURE + f, explosion(f, 21));
  book.put(tolmar::RESPAWN_FLASH_PICTURE, glow(24, Ramp::yellow, 1, 1, 1081));
  book.put(tolmar::SHRINKER_IMPACT_PICTURE, glow(28, Ramp::teal, 0.9, 1, 1082));
  book.put(1671, glow(14, Ramp::sky, 1, 1, 1083));
  book.put(tolmar::SMOKE_PUFF_PICTURE, glow(20, Ramp::grey, 0.2, 0, 1084));
  book.put(tolmar::SCRIPTED_SPARK_PICTURE, glow(6, Ramp::yellow, 1, 0, 1085));
  book.put(tolmar::GLOWING_OBJECT_PICTURE, glow(20, Ramp::violet, 0.9, 0.2, 1086));
  book.put(2612, glow(10, Ramp::yellow, 1, 1, 1087));
  book.put(tolmar::AFTERIMAGE_PICTURE, glow(20, Ramp::sky, 0.5, 0, 1088));
  book.put(tolmar::BLAST_PICTURE, glow(16, Ramp::fire, 0.9, 0.5, 1089));  // a blast's hit picture; the game never draws it
  // Despite the name, these are grey smoke puffs, 16 to 28 pixels wide.
  for (int f = 0; f < 4; ++f) book.put(tolmar::SPARK_PICTURE + f, puff(f));
  for (int f = 0; f < 5; ++f) book.put(tolmar::WATER_SPLASH_PICTURE + f, splash(f));
  book.put(tolmar::FLAME_PICTURE, flame(0, 12));
  book.put(2271, flame(1, 12));
  book.put(tolmar::SECOND_FLAME_PICTURE, flame(2, 16));
  book.put(2311, flame(3, 16));
  // Reuses the splash from its frame 1 on, so it starts already high and ends on the low frame 4.
  for (int f = 0; f < 4; ++f) book.put(tolmar::SPIN_OFF_PICTURE + f, splash(f + 1));
  book.put(tolmar::LIGHTNING_STRIKE_PICTURE, lightning());
  book.put(tolmar::TELEPORT_FLASH_PICTURE, teleport_flash());
  book.put(tolmar::TRIPBOMB_BEAM_PICTURE, beam());
}

void put_marks_and_lights(ArtBook& book) {
  book.put(tolmar::FOOTPRINT_PICTURE, footprint(0));
  book.put(552, footprint(3));
  for (int i = 0; i < 3; ++i) book.put(tolmar::FOOTPRINT_STEP_FIRST_PICTURE + i, footprint(i));
  book.put(tolmar::BLOOD_POOL_PICTURE, pool(Ramp::brick, 0.25, 1091));
  book.put(tolmar::CLEAR_POOL_PICTURE, pool(Ramp::sky, 0.45, 1092));
  book.put(tolmar::SCORCH_MARK_PICTURE, pool(Ramp::grey, 0.08, 1093));
  // This light goes dark on frame 2 alone, the second one on each odd frame.
  for (int f = 0; f < 4; ++f) book.put(tolmar::FLICKER_LIGHT_FIRST_PICTURE + f, bulb(Ramp::yellow, f != 2, 14));
  for (int f = 0; f < 4; ++f) book.put(tolmar::SECOND_FLICKER_LIGHT_FIRST_PICTURE + f, bulb(Ramp::sky, f % 2 == 0, 14));
  book.put(tolmar::BLINKING_LIGHT_PICTURE, bulb(Ramp::brick, true, 8));
  book.put(tolmar::SECOND_BLINKING_LIGHT_PICTURE, bulb(Ramp::green, true, 8));
  for (int i = 0; i < 3; ++i) book.put(tolmar::THIRD_BLINKING_LIGHT_PICTURE + i, bulb(i == 0 ? Ramp::yellow : i == 1 ? Ramp::brick : Ramp::sky, true, 8));
  book.put(tolmar::SIXTH_BLINKING_LIGHT_PICTURE, bulb(Ramp::orange, true, 8));
  Model drop;
  drop.ellipsoid({0, 0, 0}, {2, 3, 2}, glowing(Ramp::sky, 0.75));
  book.put(tolmar::DRIP_PICTURE, small_model(drop, 8, 0, 0));
  Canvas bubble(8, 8);
  bubble.ring(4, 4, 2.2, 3.8, {Ramp::sky, 0.8});
  book.put(tolmar::BUBBLE_PICTURE, bubble.finish(false));
  for (int f = 0; f < 4; ++f) book.put(1400 + f, map_arrow(f));
  Canvas hole(16, 16);
  hole.fill_ellipse(8, 8, 7, 7, {Ramp::grey, 0.3});
  hole.fill_ellipse(8, 8, 3.5, 3.5, {Ramp::grey, 0.04});
  // The cracks come last so that they cross the dark centre. 1.25 radians is about 71.6 degrees,
  // so five of them go nearly evenly round.
  for (int i = 0; i < 5; ++i) hole.line(8, 8, 8 + 7 * std::cos(i * 1.25), 8 + 7 * std::sin(i * 1.25), 1, {Ramp::grey, 0.12});
  book.put(tolmar::BULLET_HOLE_PICTURE, hole.finish(false));
}

}  // namespace

void draw_effects(ArtBook& book) {
  put_shots(book);
  put_blasts(book);
  put_marks_and_lights(book);
}

}  // namespace sampledata::art
