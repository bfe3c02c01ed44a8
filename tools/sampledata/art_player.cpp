// The player: a suited figure in the colour that each player's remap
// changes, in every action of its frame layout, its body, and the double
// that stands in shallow water.
#include <cmath>

#include "art_figures.h"

namespace sampledata::art {

Body player_body() {
  Body b;
  b.suit = metal(REMAP_RAMP, 0.58);
  b.trim = metal(Ramp::steel, 0.5);
  b.skin = matte(Ramp::skin, 0.6);
  b.boots = matte(Ramp::grey, 0.3);
  b.eyes = glowing(Ramp::yellow, 0.8);
  b.jetpack_when_flying = true;
  return b;
}

namespace {

constexpr double PLAYER_HEIGHT = 70;  // pixels: the eye sits at the top at the player's scale
constexpr int PLAYER_BODY = 1518;
constexpr int WADING = 1420;          // five views, then five more with splashes

// The figure sunk to the thighs with a ring of ripples, splashing or not.
ArtTile wading(int view, bool splash) {
  constexpr double WATER = 20;  // model height of the water line
  Model m = humanoid(player_body(), standing());
  View v{view * 45.0, 12, 0, PLAYER_HEIGHT / 56, 0};
  int w = 0, h = 0;
  standing_size({m}, {v}, w, h);
  int cut = static_cast<int>(h - WATER * v.scale);
  // The picture ends just below the water line, where the sprite stands.
  Canvas c(w + 8, cut + 5);
  render(m, v, c, (w + 8) / 2.0, h);
  for (int y = cut; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) c.clear(x, y);
  }
  c.creases(1.5 * v.scale, 0.72);
  c.outline(0.1);
  double cx = c.width() / 2.0, rx = w / 2.0 + 2;
  for (int y = cut - 4; y <= cut + 4; ++y) {
    for (int x = 0; x < c.width(); ++x) {
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cut) / 3.5;
      double d = u * u + v * v, inner = u * u / 0.64 + v * v / 0.3;
      if (d < 1 && (inner > 1 || y >= cut)) c.set(x, y, Ramp::sky, 0.55 + 0.3 * v);
    }
  }
  if (splash) {
    for (int i = 0; i < 7; ++i) {
      double a = i * 0.9 + view;
      c.fill_ellipse(cx + std::cos(a) * w * 0.45, cut - 3 - 5 * std::abs(std::sin(a * 1.7)), 1.4, 2, {Ramp::sky, 0.9});
    }
  }
  return c.finish();
}

}  // namespace

void draw_player(ArtBook& book) {
  Body b = player_body();
  put_actions(book, b, PLAYER_HEIGHT, frames::PLAYER);
  put_side(book, PLAYER_BODY, humanoid(b, lying()), PLAYER_HEIGHT);
  for (int k = 0; k < 5; ++k) {
    book.put(WADING + k, wading(k, false));
    book.put(WADING + 5 + k, wading(k, true));
  }
}

}  // namespace sampledata::art
