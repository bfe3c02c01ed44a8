// Full-screen pictures: the title pictures and captions, the help pages,
// the loading background, the credits, the level statistics screens with
// their speaking figure, and the episode endings.
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "art_figures.h"

namespace sampledata::art {

namespace {

// Paints the full-screen pictures and the smaller pieces that go over them, and files them under
// fixed numbers. Backgrounds are layered from back to front: scenery first, then planet, city,
// figure and text, each covering what is under it. Figures are rendered on a canvas of their own
// and pasted, so their outlines follow the figure and not the background. Pieces that lie over a
// background carry a matching part of it, so the sizes, places and colours of both have to change
// together. draw_screens makes every picture in one pass.
constexpr int W = 320;
constexpr int H = 200;

struct Scenery {
  Ramp sky;
  double sky_top, sky_bottom;  // levels
  Ramp ground;
  double horizon;              // row of the far hills
  // Chance that a sky pixel in the top row is a star. It falls evenly to nothing at the horizon,
  // so 0.02 has become 0.01 halfway down; 0 gives a sky without stars.
  double stars;
  // The layers use this value and the four after it, one for each noise pattern.
  uint32_t seed;
};

// Sky, stars, far hills and a nearer ridge, filling the whole canvas.
void paint_scenery(Canvas& c, const Scenery& s) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      // t runs from 0 in the top row to 1 at the horizon and stays there below it. The horizon
      // must be above 0, since it is the divisor. The sky blends by t squared, so halfway down
      // only a quarter of the change has happened.
      double t = std::min(1.0, y / s.horizon);
      // The noise is read at a fixed second coordinate, so a hill's height depends on the column
      // alone. Rows count downwards, which is why more noise is subtracted to make a higher peak.
      double far = s.horizon - 18 * smooth_noise(x, 0, 40, 64, 1, s.seed) - 6 * smooth_noise(x, 0, 9, 64, 1, s.seed + 1);
      double near = s.horizon + 22 - 26 * smooth_noise(x, 0, 70, 64, 1, s.seed + 2);
      // The tests run from the nearest layer to the farthest, and the first match wins. Testing
      // the sky or far hills earlier would let them show through the ridge.
      if (y > near) c.set(x, y, s.ground, 0.22 + 0.12 * smooth_noise(x, y, 6, 64, 64, s.seed + 3) - 0.1 * (y - near) / c.height());
      else if (y > far) c.set(x, y, s.ground, 0.12);
      else if (random01(x, y, s.seed + 4) < s.stars * (1 - t)) c.set(x, y, Ramp::grey, 0.95);
      else c.set(x, y, s.sky, s.sky_top + (s.sky_bottom - s.sky_top) * t * t);
    }
  }
}

// Towers of lit windows along the horizon.
void paint_city(Canvas& c, double base, uint32_t seed) {
  for (int i = 0; i < 14; ++i) {
    // A tower starts at least 20 pixels short of the right edge and is 8 to 21 wide, so it ends at
    // the edge at the latest. The canvas has to be wider than 20.
    int x0 = static_cast<int>(random01(i, 0, seed) * (c.width() - 20)), w = 8 + static_cast<int>(random01(i, 1, seed) * 14);
    int h = 14 + static_cast<int>(random01(i, 2, seed) * 40);
    c.fill_rect(x0, base - h, x0 + w, base, {Ramp::steel, 0.12});
    for (int y = static_cast<int>(base) - h + 3; y < base - 2; y += 4) {
      for (int x = x0 + 2; x < x0 + w - 1; x += 3) {
        // About a third of the windows are lit. They use the next seed, apart from the draws for
        // place and size, and a later tower covers the windows of one it overlaps.
        if (random01(x, y, seed + 1) < 0.35) c.set(x, y, Ramp::yellow, 0.8);
      }
    }
  }
}

void paint_planet(Canvas& c, double x, double y, double r, Ramp ramp) {
  c.fill_ellipse(x, y, r, r, {ramp, 0.55}, Shading::ball);
  c.ring(x, y, r + 4, r + 6, {ramp, 0.45});
}

// The figure of the player, large, drawn into a picture at (x, y) = feet.
void paint_figure(Canvas& c, const Model& m, double yaw, double height, double x, double y) {
  // Creases and outline work on a whole canvas, so the figure gets an empty one first. Applied to
  // the picture directly, they would also mark the edges of hills and towers.
  Canvas figure(c.width(), c.height());
  View v{yaw, 4, 0, height / 56, 0};
  render(m, v, figure, x, y);
  figure.creases(1.5 * v.scale, 0.72);
  figure.outline(0.08);
  c.paste(figure, 0, 0);
}

Body hero() {
  Body b = player_body();
  b.has_weapon = true;
  b.weapon = Item::shotgun;
  return b;
}

// A page of text lines: a title, then lines of "KEY  MEANING" in two columns.
void paint_text_page(Canvas& c, std::string_view title, const std::vector<std::pair<std::string_view, std::string_view>>& lines) {
  c.panel(10, 8, W - 11, H - 9, {Ramp::blue, 0.22}, 2, true);
  c.block_text_centred(W / 2, 14, title, Ramp::yellow, 2);
  // Lines are 11 rows apart and nothing checks their number. The twelve on each help page start at
  // rows 40 to 161, within a panel that ends at 191.
  int y = 40;
  for (const auto& [key, meaning] : lines) {
    c.text(24, y, key, {Ramp::yellow, 0.8}, 1, true);
    c.text(120, y, meaning, {Ramp::grey, 0.9}, 1, true);
    y += 11;
  }
}

ArtTile help_page(int page) {
  Canvas c(W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) c.set(x, y, Ramp::steel, 0.3 + 0.05 * smooth_noise(x, y, 20, 16, 10, 801));
  }
  if (page == 1) {
    paint_text_page(c, "HOW TO MOVE", {{"W  S", "WALK FORWARD AND BACK"}, {"A  D", "STEP LEFT AND RIGHT"},
                                       {"LEFT  RIGHT", "TURN"}, {"SHIFT", "RUN"}, {"SPACE", "JUMP"}, {"C", "CROUCH"},
                                       {"E", "OPEN DOORS, USE SWITCHES"}, {"PGUP  PGDN", "LOOK UP AND DOWN"},
                                       {"TAB", "MAP"}, {"ESC", "MENU"}, {"F1", "THIS HELP"}, {"- =", "VIEW SIZE"}});
  } else {
    paint_text_page(c, "FIGHTING", {{"CTRL", "FIRE"}, {"1 - 0", "CHOOSE A WEAPON"}, {"Q", "QUICK KICK"},
                                    {"ENTER", "USE THE CHOSEN ITEM"}, {"[  ]", "CHOOSE AN ITEM"}, {"M", "MEDKIT"},
                                    {"J", "JETPACK"}, {"N", "NIGHT VISION"}, {"H", "DOUBLE"}, {"R", "STEROIDS"},
                                    {"T", "SEND A MESSAGE"}, {"F12", "SCREENSHOT"}});
  }
  return c.finish(false);
}

ArtTile title_splash() {
  Canvas c(W, H);
  for (int y = 0; y < H; ++y) {
    // A faint glow: level 0.1 at (160, 90), falling to 0.05 at a distance of 140. The max stops it
    // from getting darker farther out.
    for (int x = 0; x < W; ++x) c.set(x, y, Ramp::grey, 0.05 + 0.05 * std::max(0.0, 1 - std::hypot(x - 160, y - 90) / 140));
  }
  c.ring(160, 80, 34, 40, {Ramp::orange, 0.6});
  c.fill_ellipse(160, 80, 30, 30, {Ramp::brick, 0.5}, Shading::ball);
  c.block_text_centred(160, 64, "T", Ramp::yellow, 4);
  c.text_centred(160, 140, "THE TOLMAR PROJECT", {Ramp::grey, 0.85}, 2, true);
  c.text_centred(160, 162, "PRESENTS", {Ramp::grey, 0.6}, 1);
  return c.finish();
}

ArtTile title_background() {
  Canvas c(W, H);
  paint_scenery(c, {Ramp::violet, 0.1, 0.5, Ramp::moss, 150, 0.02, 811});
  paint_planet(c, 70, 50, 26, Ramp::orange);
  paint_city(c, 152, 812);
  paint_figure(c, humanoid(hero(), pose_for(frames::Act::aim, 0, 1)), 60, 120, 262, 196);
  return c.finish();
}

ArtTile caption(std::string_view text, Ramp ramp, int scale) {
  // The canvas fits the text with a margin of 3 on each side. Scale 5 gives a height of 41, scale
  // 2 gives 20.
  int w = Canvas::text_width(text, scale) + 6, h = 7 * scale + 6;
  Canvas c(w, h);
  c.block_text(3, 3, text, ramp, scale);
  return c.finish(false);
}

ArtTile loading_background() {
  Canvas c(W, H);
  paint_scenery(c, {Ramp::sky, 0.12, 0.4, Ramp::stone, 140, 0.01, 821});
  c.panel(60, 88, 259, 122, {Ramp::steel, 0.35}, 2);
  c.panel(64, 92, 255, 118, {Ramp::grey, 0.1}, 1, true);
  return c.finish();
}

// page indexes LINES without a check, so it has to be 0, 1 or 2. It also shifts the seed, which
// gives the pages different hills.
ArtTile credits_page(int page) {
  Canvas c(W, H);
  paint_scenery(c, {Ramp::blue, 0.08, 0.3, Ramp::grey, 170, 0.03, 831 + static_cast<uint32_t>(page)});
  static constexpr std::string_view LINES[3][6] = {
      {"TOLMAR", "", "A FIRST PERSON GAME ON A", "SECTOR AND PORTAL RENDERER", "", "MADE BY THE TOLMAR PROJECT"},
      {"PICTURES", "", "EVERY PICTURE, FONT AND", "MAP OF THIS SAMPLE DATA", "IS DRAWN BY THE PROJECT'S", "OWN GENERATOR"},
      {"THANKS", "", "FOR PLAYING", "", "BRING YOUR OWN GAME DATA", "FOR THE FULL GAME"},
  };
  c.block_text_centred(W / 2, 30, LINES[page][0], Ramp::yellow, 3);
  // Entry 0 is the heading, so the loop starts at 1 and fills rows 84 to 140. An empty entry still
  // takes its 14 rows and makes a gap.
  for (int i = 1; i < 6; ++i) c.text_centred(W / 2, 70 + i * 14, LINES[page][i], {Ramp::grey, 0.9}, 1, true);
  return c.finish();
}

ArtTile statistics_background(bool first_episode) {
  Canvas c(W, H);
  Ramp ramp = first_episode ? Ramp::brick : Ramp::teal;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) c.set(x, y, ramp, 0.25 + 0.06 * smooth_noise(x, y, 24, 14, 9, 841));
  }
  c.panel(4, 60, 190, 150, {ramp, 0.14}, 2, true);
  c.panel(196, 28, 314, 176, {Ramp::steel, 0.35}, 2);
  // This window spans 112 by 142 pixels in grey at level 0.1, the size and fill of
  // statistics_figure's canvas. If only one is changed, the figure's rectangle will show against
  // the window.
  c.panel(199, 31, 311, 173, {Ramp::grey, 0.1}, 1, true);
  c.fill_rect(0, 186, W, 199, {ramp, 0.12});
  return c.finish();
}

// The speaking figure of the statistics screen: idle, speaking, and
// pointing up or down in the closing animation.
ArtTile statistics_figure(Body body, int pose) {
  Pose p = pose_for(frames::Act::stand, 0, 1);
  if (pose == 2) p.arm_r = 150, p.spread_r = 20, p.elbow_r = 10;
  if (pose == 3) p.arm_r = 70, p.elbow_r = 50;
  // The speaking pose changes the eyes alone. body is passed by value, so the caller's copy keeps
  // its normal eyes for the next pose.
  if (pose == 1) body.eyes.level = 0.95, body.eyes.ramp = Ramp::fire;
  // Drawn opaque into the background's window, so it paints the window too.
  Canvas c(112, 142);
  c.fill_rect(0, 0, 112, 142, {Ramp::grey, 0.1});
  Canvas figure(112, 142);
  View v{20, 4, 0, 150.0 / 56, 0};
  // The feet are placed at row 200 on a canvas 142 high, so the legs are cut off and the figure
  // fills the window from the thighs or so upwards.
  render(humanoid(body, p), v, figure, 56, 200);
  figure.creases(3, 0.72);
  figure.outline(0.08);
  c.paste(figure, 0, 0);
  return c.finish();
}

Canvas ending_scene() {
  Canvas c(W, 150);
  paint_scenery(c, {Ramp::orange, 0.2, 0.75, Ramp::stone, 75, 0.0, 851});
  paint_city(c, 80, 852);
  return c;
}

// The ending's figures are drawn opaque over the scene at their places, so
// each carries the piece of the scene behind it.
constexpr int SENTINEL_X = 176, TOWER_X = 86, FIGURES_Y = 59 - 50;

Canvas scene_piece(const Canvas& scene, int x, int y, int w, int h) {
  Canvas c(w, h);
  // The negative offset moves the scene so that its point (x, y) lands on the piece's corner. The
  // sentinel's piece thus holds columns 176 to 215 and rows 9 to 78.
  c.paste(scene, -x, -y);
  return c;
}

// The blinking figure of the ending: a sentinel whose eyes go dark.
ArtTile sentinel(const Canvas& scene, bool lit) {
  Body b;
  b.suit = b.trim = b.boots = b.skin = metal(Ramp::steel, 0.45);
  b.head = HeadKind::dome;
  // The eyes are the only difference between the two pictures, so switching them looks like a
  // blink with nothing else moving.
  b.eyes = lit ? glowing(Ramp::brick, 0.8) : matte(Ramp::grey, 0.15);
  Canvas figure(40, 70);
  render(humanoid(b, pose_for(frames::Act::stand, 0, 1)), {25, 4, 0, 60.0 / 56, 0}, figure, 20, 69);
  figure.outline(0.08);
  Canvas c = scene_piece(scene, SENTINEL_X, FIGURES_Y, 40, 70);
  c.paste(figure, 0, 0);
  return c.finish();
}

// The tower of the ending: standing, hit, burning, smoke, ruins.
ArtTile tower(const Canvas& scene, int stage) {
  Canvas c = scene_piece(scene, TOWER_X, FIGURES_Y, 64, 96);
  // Stages 0 to 3 keep the tower whole; 4 and 5 show the stump.
  if (stage < 4) {
    c.fill_polygon({{22, 95}, {42, 95}, {36, 20}, {28, 20}}, {Ramp::stone, 0.35}, Shading::rod_y);
    c.fill_ellipse(32, 18, 9, 6, {Ramp::stone, 0.45}, Shading::ball);
    c.fill_rect(31, 2, 33, 14, {Ramp::steel, 0.5});
  } else {
    c.fill_polygon({{18, 95}, {46, 95}, {40, 70}, {30, 76}, {24, 64}}, {Ramp::stone, 0.25});
  }
  if (stage >= 1 && stage <= 4) {
    // The cloud grows through radii 12, 18, 24 and 30 while its centre sinks by 4 each stage.
    // Stages 1 and 2 are fire with a yellow core, 3 and 4 are grey smoke. Stage 5 has none,
    // leaving bare ruins.
    double r = 6 + stage * 6;
    c.fill_ellipse(32, 22 + stage * 4, r, r, {stage >= 3 ? Ramp::grey : Ramp::fire, stage >= 3 ? 0.35 : 0.8}, Shading::ball);
    if (stage < 3) c.fill_ellipse(32, 22 + stage * 4, r * 0.5, r * 0.5, {Ramp::yellow, 0.95});
  }
  return c.finish();
}

ArtTile closing_picture(bool second) {
  Canvas c(W, H);
  if (second) {
    paint_scenery(c, {Ramp::violet, 0.05, 0.3, Ramp::grey, 185, 0.05, 861});
    paint_planet(c, 210, 80, 40, Ramp::teal);
    c.block_text_centred(W / 2, 150, "THE END", Ramp::yellow, 3);
  } else {
    paint_scenery(c, {Ramp::orange, 0.15, 0.7, Ramp::moss, 150, 0.0, 862});
    paint_figure(c, humanoid(hero(), pose_for(frames::Act::stand, 0, 1)), 150, 90, 160, 190);
    c.block_text_centred(W / 2, 20, "TO BE CONTINUED", Ramp::yellow, 2);
  }
  return c.finish();
}

}  // namespace

void draw_screens(ArtBook& book) {
  book.put(3280, help_page(1));
  book.put(2445, help_page(2));
  book.put(2492, title_splash());
  book.put(2493, title_background());
  book.put(2497, caption("TOLMAR", Ramp::yellow, 5));
  book.put(2498, caption("THE LAST RELAY", Ramp::orange, 2));
  book.put(2502, caption("SAMPLE DATA", Ramp::sky, 2));
  book.put(3281, loading_background());
  for (int i = 0; i < 3; ++i) book.put(2504 + i, credits_page(i));
  Body episode_one = hero();
  // The weapon is removed before the copy below is made, so both statistics figures are unarmed
  // and differ only in their suits.
  episode_one.has_weapon = false;
  Body other = episode_one;
  other.suit = metal(Ramp::olive, 0.55);
  book.put(3240, statistics_background(false));
  book.put(3245, statistics_background(true));
  constexpr int POSE_OF[4] = {0, 1, 3, 2};  // B idle, A speaking, D pointing down, C pointing up
  for (int i = 0; i < 4; ++i) {
    // Each background is followed by its own four figures: 3241 to 3244 after 3240, and 3246 to
    // 3249 after 3245.
    book.put(3241 + i, statistics_figure(other, POSE_OF[i]));
    book.put(3246 + i, statistics_figure(episode_one, POSE_OF[i]));
  }
  // The scene is painted once, and the sentinel and tower pieces are cut from this same canvas, so
  // they match the picture they are laid over.
  Canvas scene = ending_scene();
  book.put(3260, scene.finish());
  book.put(3261, sentinel(scene, true));
  book.put(3262, sentinel(scene, false));
  for (int i = 0; i < 6; ++i) book.put(3263 + i, tower(scene, i));
  book.put(3292, closing_picture(false));
  book.put(3293, closing_picture(true));
}

}  // namespace sampledata::art
