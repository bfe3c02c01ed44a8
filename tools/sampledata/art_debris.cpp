// Debris: pieces that fly and tumble (their frames turn them round), glass
// shards, spent cases, notes, letters and papers that flutter and land, and
// the splats that stick to floors and walls.
#include <cmath>
#include <numbers>

#include "actors/pictures.h"
#include "art_figures.h"

namespace sampledata::art {

namespace {

// A tumbling piece: frame f of n turns it about two axes.
ArtTile tumbling(const Model& piece, int frame, int frames, int size) {
  // Pitch makes one full turn over the n frames and roll follows at half that angle: frame 2 of 8
  // is pitch 90, roll 45. Frame 0 of 1 leaves the piece unturned. The view stays at yaw 30, pitch
  // 20, so only the model's own turn changes between frames.
  double a = 360.0 * frame / frames;
  Model m = piece;
  m.transform(pitch_turn(a).then(roll_turn(a * 0.5)), {});
  return centred_sprite(m, {30, 20, 0, 1, 0}, size, size);
}

// Pieces of a body: a limb, a lump and a bone-like rod, in skin and red.
Model body_piece(int kind) {
  Model m;
  Material flesh = matte(Ramp::brick, 0.45), skin = matte(Ramp::skin, 0.55), bone = matte(Ramp::grey, 0.85);
  // The remainder lets callers pass a running counter or a tile number as `kind`; a negative one
  // would match no case and give an empty model.
  switch (kind % 5) {
    case 0:
      m.capsule({-5, 0, 0}, {5, 0, 0}, 2.5, skin);
      m.ball({5.5, 0, 0}, 2.2, flesh);
      break;
    case 1:
      m.ellipsoid({0, 0, 0}, {4.5, 3.5, 3.5}, flesh);
      break;
    case 2:
      m.capsule({-5, 0, 0}, {5, 0, 0}, 1.1, bone);
      for (double x : {-5.0, 5.0}) m.ball({x, 0, 0}, 1.8, bone);
      break;
    case 3:
      m.ellipsoid({0, 0, 0}, {3.5, 2, 5}, skin);
      m.ellipsoid({0, 1, 2}, {2, 1.5, 2}, flesh);
      break;
    case 4:
      m.ball({0, 0, 0}, 3, flesh);
      m.ball({2.5, 1, 1}, 1.8, flesh);
      break;
  }
  return m;
}

Model scrap_piece(int kind) {
  Model m;
  // Colour and shape come from separate remainders: odd kinds are steel and even ones olive, while
  // the shape repeats after four. Kind 4 therefore gives the same olive plate as kind 0.
  Material steel = metal(kind % 2 ? Ramp::steel : Ramp::olive, 0.5);
  switch (kind % 4) {
    case 0: m.box({0, 0, 0}, {6, 0.8, 4}, steel, roll_turn(15)); break;
    case 1: m.drum({-5, 0, 0}, {5, 0, 0}, 1.6, steel); break;
    case 2:
      m.box({0, 0, 0}, {4, 4, 0.8}, steel);
      m.box({2, 2, 1}, {1.5, 1.5, 1}, metal(Ramp::grey, 0.3));
      break;
    case 3:
      m.capsule({-4, -2, 0}, {0, 2, 0}, 1, steel);
      m.capsule({0, 2, 0}, {5, 0, 1}, 1, steel);
      break;
  }
  return m;
}

ArtTile shard(int kind) {
  Canvas c(12, 12);
  const Point shapes[3][3] = {{{1, 11}, {6, 0}, {11, 8}}, {{0, 4}, {11, 1}, {5, 11}}, {{2, 1}, {10, 5}, {3, 11}}};
  c.fill_polygon({shapes[kind][0], shapes[kind][1], shapes[kind][2]}, {Ramp::sky, 0.75}, Shading::ball);
  c.outline(0.5);
  return c.finish(false);
}

// A flat sheet fluttering (edge on, bent) or landed (face up).
ArtTile sheet(Ramp ramp, bool landed, bool lines) {
  Canvas c(12, 10);
  if (landed) {
    c.panel(0, 1, 11, 8, {ramp, 0.75}, 1);
    // `lines` counts only for a landed sheet, where it rules rows 3, 5 and 7; without it a round
    // mark goes in the middle. In flight, sheets differ by ramp alone.
    if (lines) {
      for (int y = 3; y < 8; y += 2) c.fill_rect(2, y, 10, y + 1, {Ramp::grey, 0.35});
    } else {
      c.fill_ellipse(6, 4.5, 2, 2, {ramp, 0.5});
    }
  } else {
    c.fill_polygon({{0, 6}, {6, 2}, {11, 5}, {6, 8}}, {ramp, 0.7}, Shading::ball);
  }
  return c.finish(false);
}

// A splat: a splash of goo with drops, for floors, walls and thrown gibs.
ArtTile splat(int size, double reach, uint32_t seed) {
  Canvas c(size, size);
  double m = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double a = std::atan2(y - m, x - m), d = std::hypot(x + 0.5 - m, y + 0.5 - m) / m;
      // The outline is a fraction of the half size: a base, noise round the angle, and eight
      // narrow spikes, since |sin 4a| peaks eight times a turn and the sixth power thins the
      // peaks. Adding 10 keeps the noise coordinate positive, as a * 3 goes down to about -9.42.
      double edge = reach * (0.5 + 0.3 * smooth_noise(a * 3 + 10, 0, 1, 19, 1, seed) + 0.2 * std::pow(std::abs(std::sin(a * 4)), 6));
      // Passing the test means edge is above zero, so d / edge never divides by zero. The level
      // goes from 0.5 in the middle to 0.3 at the rim.
      if (d < edge) c.set(x, y, Ramp::brick, 0.3 + 0.2 * (1 - d / edge));
    }
  }
  for (int i = 0; i < 5; ++i) {
    double a = random01(i, 0, seed) * 2 * std::numbers::pi, r = m * (0.7 + 0.25 * random01(i, 1, seed));
    c.fill_ellipse(m + std::cos(a) * r, m + std::sin(a) * r, 1.2, 1.2, {Ramp::brick, 0.35});
  }
  return c.finish(false);
}

void put_body_pieces(ArtBook& book) {
  constexpr int EIGHT[] = {1520, 1528, 1536};
  for (int i = 0; i < 3; ++i) {
    for (int f = 0; f < 8; ++f) book.put(EIGHT[i] + f, tumbling(body_piece(i), f, 8, 16));
  }
  constexpr int FOUR[] = {1768, 1772, 1776, 2201, 2205, 2209, 2245, 2250, 2255, 2260, 2265};
  int kind = 0;
  for (int first : FOUR) {
    int size = first == 2250 ? 10 : 16;  // 2250 is the quarter-size piece
    for (int f = 0; f < 4; ++f) book.put(first + f, tumbling(body_piece(kind + 1), f, 4, size));
    ++kind;
  }
  // Single unturned pieces fill the tiles between the groups of four: 2249 follows 2245..2248. The
  // tile number serves as the kind, and with a step of 5 all four leave remainder 4, the pair of
  // lumps.
  for (int t = 2249; t <= 2264; t += 5) book.put(t, tumbling(body_piece(t), 0, 1, 16));
  // The frames spread: size grows from 24 to 38 and reach from 0.6 to 0.95, with a new seed for
  // each outline.
  for (int f = 0; f < 8; ++f) book.put(tolmar::BLOOD_PICTURE + f, splat(24 + 2 * f, 0.6 + 0.05 * f, 1101 + static_cast<uint32_t>(f)));
  for (int i = 0; i < 4; ++i) book.put(tolmar::WALL_SPLAT_FIRST_PICTURE + i, splat(16, 0.9, 1111 + static_cast<uint32_t>(i)));
}

void put_scrap(ArtBook& book) {
  for (int f = 0; f < 8; ++f) book.put(tolmar::SCRAP_PICTURE + f, tumbling(scrap_piece(f % 2), f, 8, 16));
  book.put(2398, tumbling(scrap_piece(2), 0, 1, 16));
  book.put(2399, tumbling(scrap_piece(3), 0, 1, 16));
  for (int g = 0; g < 5; ++g) {
    // Five groups of four take 20 tiles in a row; the last group repeats the pictures of the
    // first, as scrap_piece(4) equals scrap_piece(0).
    for (int f = 0; f < 4; ++f) book.put(tolmar::PROP_SCRAP_PICTURE + g * 4 + f, tumbling(scrap_piece(g), f, 4, 16));
  }
  for (int i = 0; i < 3; ++i) book.put(tolmar::GLASS_PICTURE + i, shard(i));
  book.put(tolmar::SPIN_OFF_PIECE_PICTURE, shard(0));
  book.put(tolmar::TUMBLING_PIECE_PICTURE, tumbling(scrap_piece(2), 1, 4, 14));
  book.put(tolmar::SHELL_BURST_PICTURE, tumbling(scrap_piece(3), 1, 4, 12));
}

void put_small_things(ArtBook& book) {
  Model shell;
  shell.drum({-2, 0, 0}, {2, 0, 0}, 0.9, metal(Ramp::yellow, 0.65));
  book.put(tolmar::SHELL_PICTURE, centred_sprite(shell, {20, 10, 0, 1, 0}, 8, 8));
  book.put(2534, centred_sprite(shell, {80, 40, 0, 1, 0}, 8, 8));
  Model big_shell;
  big_shell.drum({-3, 0, 0}, {2, 0, 0}, 1.4, matte(Ramp::brick, 0.55));
  big_shell.drum({2, 0, 0}, {3, 0, 0}, 1.5, metal(Ramp::yellow, 0.65));
  book.put(tolmar::BIG_SHELL_PICTURE, centred_sprite(big_shell, {20, 10, 0, 1, 0}, 10, 10));
  book.put(tolmar::MONEY_PICTURE, sheet(Ramp::green, false, false));
  book.put(1234, sheet(Ramp::green, true, false));
  book.put(tolmar::MAIL_PICTURE, sheet(Ramp::grey, false, true));
  book.put(4411, sheet(Ramp::grey, true, true));
  book.put(tolmar::PAPER_PICTURE, sheet(Ramp::stone, false, true));
  book.put(4461, sheet(Ramp::stone, true, true));
}

}  // namespace

// Tile numbers put here must lie in a range of ART_FILES, or add_art_files throws once all the
// drawing is done.
void draw_debris(ArtBook& book) {
  put_body_pieces(book);
  put_scrap(book);
  put_small_things(book);
}

}  // namespace sampledata::art
