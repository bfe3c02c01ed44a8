// The game's tile fonts: the proportional font (with its own lower case),
// the big menu font, the small font, the status-bar digits and the small
// digits, and the spinning menu cursor. Letter shapes come from the engine
// font's 5 x 7 and 3 x 5 designs; each font gives them its own size and light.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "art_canvas.h"
#include "art_model.h"

namespace sampledata::art {

namespace {

constexpr int PROPORTIONAL_BASE = 2789;  // tile = base + character code
constexpr int SMALL_FONT_BASE = 3039;
constexpr int STATUS_DIGIT_BASE = 2424;
constexpr int SMALL_DIGIT_BASE = 2962;
constexpr int BIG_DIGITS = 2930;
constexpr int BIG_LETTERS = 2940;
constexpr int CURSOR_FIRST = 2813;
constexpr int CURSOR_FRAMES = 7;
constexpr int CURSOR_WIDTH_TILE = 2820;

// A glyph as a grid of set cells, cropped to the columns it uses.
struct Cells {
  int width = 0, height = 0;
  std::vector<bool> set;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && set[static_cast<size_t>(y * width + x)]; }
};

Cells cells_of(const char* rows, int columns, bool crop) {
  std::vector<std::string> lines(1);
  for (const char* p = rows; *p; ++p) {
    if (*p == '/') lines.emplace_back();
    else lines.back() += *p;
  }
  int first = crop ? columns : 0, last = crop ? -1 : columns - 1;
  for (const std::string& l : lines) {
    for (int c = 0; c < static_cast<int>(l.size()); ++c) {
      if (l[static_cast<size_t>(c)] == '#') first = std::min(first, c), last = std::max(last, c);
    }
  }
  if (last < first) first = 0, last = 0;
  Cells g{last - first + 1, static_cast<int>(lines.size()), {}};
  for (const std::string& l : lines) {
    for (int c = first; c <= last; ++c) g.set.push_back(c < static_cast<int>(l.size()) && l[static_cast<size_t>(c)] == '#');
  }
  return g;
}

// Proportional font: white letters lit from above with a dark shadow below
// right; the shadow's column is the one that keeps letters apart, so that
// the launcher's longest lines fit their 288 pixels.
ArtTile proportional_glyph(char code) {
  Cells g = cells_of(glyph_menu(code), 5, true);
  Canvas c(g.width + 1, 9);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.at(x, y)) c.set(x + 1, y + 1, Ramp::grey, 0.1);
    }
  }
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.at(x, y)) c.set(x, y, Ramp::grey, 0.98 - 0.035 * y);
    }
  }
  return c.finish(false);
}

// Big menu font: letters doubled in width, rows stretched to 13, with a
// bevelled face in a gold ramp and a dark rim. The rim's right column is left
// to the next letter's left one, so that a label drawn from x 52 ends before
// its value at x 152.
ArtTile big_glyph(char code) {
  Cells g = cells_of(glyph_menu(code), 5, true);
  constexpr int ROWS = 13;  // the seven rows of a letter; a descender adds two
  int w = g.width * 2 + 1, h = ROWS + 2 + (g.height > 7 ? 2 : 0);
  Canvas c(w, h);
  auto cell_at = [&](int x, int y) {  // canvas pixel to glyph cell
    if (x < 1 || y < 1 || x > g.width * 2 || y >= h - 1) return false;
    return g.at((x - 1) / 2, y <= ROWS ? (y - 1) * 7 / ROWS : 7);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (cell_at(x, y)) {
        double level = 0.95 - 0.4 * (y - 1) / ROWS;
        if (!cell_at(x - 1, y) || !cell_at(x, y - 1)) level += 0.06;
        if (!cell_at(x + 1, y) || !cell_at(x, y + 1)) level -= 0.18;
        c.set(x, y, Ramp::yellow, level);
      } else if (cell_at(x - 1, y) || cell_at(x + 1, y) || cell_at(x, y - 1) || cell_at(x, y + 1) ||
                 cell_at(x + 1, y + 1) || cell_at(x - 1, y - 1)) {
        c.set(x, y, Ramp::orange, 0.12);
      }
    }
  }
  return c.finish(false);
}

// Small font and small digits: 3 x 5 letters with a shadow, in 4 x 6 tiles.
ArtTile small_glyph(char code, Ramp ramp) {
  Cells g = cells_of(glyph_3x5(code), 3, false);
  Canvas c(4, 6);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.at(x, y)) c.set(x + 1, y + 1, Ramp::grey, 0.08);
    }
  }
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.at(x, y)) c.set(x, y, ramp, 0.96 - 0.06 * y);
    }
  }
  return c.finish(false);
}

// Status-bar digits: seven-segment figures, 7 x 10; only lit segments are
// drawn, so the compact display's numbers stay legible over the view.
ArtTile status_digit(int digit) {
  // Segments a..g as bits 0..6: top, upper right, lower right, bottom, lower left, upper left, middle.
  constexpr int LIT[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  struct Segment {
    double x0, y0, x1, y1;
  };
  constexpr Segment SEGMENTS[7] = {{1.5, 0.5, 5.5, 0.5}, {6.0, 1.0, 6.0, 4.5}, {6.0, 5.5, 6.0, 9.0}, {1.5, 9.5, 5.5, 9.5},
                                   {1.0, 5.5, 1.0, 9.0}, {1.0, 1.0, 1.0, 4.5}, {1.5, 5.0, 5.5, 5.0}};
  Canvas c(7, 10);
  for (int s = 0; s < 7; ++s) {
    if (!(LIT[digit] >> s & 1)) continue;
    const Segment& g = SEGMENTS[s];
    c.line(g.x0, g.y0, g.x1, g.y1, 1.5, {Ramp::fire, 0.72});
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 7; ++x) c.lighten(x, y, 0.2 - 0.04 * y);
  }
  return c.finish(false);
}

// The menu cursor: a gold star-wheel turning about its upright axis; half a
// turn brings it back to its first look, so seven frames loop smoothly.
Model cursor_model() {
  Material gold{Ramp::yellow, 0.66, false, 0.5, {}};
  Material core{Ramp::fire, 0.8, true, 0, {}};
  Model m;
  m.drum({0, 0, -1}, {0, 0, 1}, 6, gold);
  for (int i = 0; i < 4; ++i) {
    double a = i * std::numbers::pi / 2 + std::numbers::pi / 4;
    m.capsule({0, 0, 0}, {std::cos(a) * 7.5, std::sin(a) * 7.5, 0}, 1.3, gold);
  }
  m.ball({0, 0, 0}, 3, core);
  return m;
}

ArtTile cursor_frame(double yaw) {
  View v{yaw, 0, 0, 1, 0};
  return centred_sprite(cursor_model(), v, 17, 17);
}

void put_proportional(ArtBook& book) {
  for (int code = 33; code <= 126; ++code) book.put(PROPORTIONAL_BASE + code, proportional_glyph(static_cast<char>(code)));
}

void put_big(ArtBook& book) {
  for (int d = 0; d < 10; ++d) book.put(BIG_DIGITS + d, big_glyph(static_cast<char>('0' + d)));
  for (int l = 0; l < 26; ++l) book.put(BIG_LETTERS + l, big_glyph(static_cast<char>('A' + l)));
  book.put(2929, big_glyph('-'));
  const char punctuation[] = ".,!?;:";
  for (int i = 0; i < 6; ++i) book.put(3002 + i, big_glyph(punctuation[i]));
  book.put(3022, big_glyph('\''));
}

void put_small(ArtBook& book) {
  for (int code = 33; code <= 95; ++code) book.put(SMALL_FONT_BASE + code, small_glyph(static_cast<char>(code), Ramp::grey));
  for (int d = 0; d < 10; ++d) book.put(SMALL_DIGIT_BASE + '0' + d, small_glyph(static_cast<char>('0' + d), Ramp::grey));
  book.put(3020, small_glyph(':', Ramp::grey));
  book.put(3021, small_glyph('/', Ramp::grey));
  for (int d = 0; d < 10; ++d) book.put(STATUS_DIGIT_BASE + '0' + d, status_digit(d));
}

}  // namespace

void draw_fonts(ArtBook& book) {
  put_proportional(book);
  put_big(book);
  put_small(book);
  for (int i = 0; i < CURSOR_FRAMES; ++i) book.put(CURSOR_FIRST + i, cursor_frame(i * 180.0 / CURSOR_FRAMES));
  book.put(CURSOR_WIDTH_TILE, cursor_frame(0));
}

}  // namespace sampledata::art
