/*
 * Lays out the stored message lines as a darkened box with text in a grid of cells, leaving the
 * picture itself to the caller. The lines are shared under a mutex, while the font is published
 * once through an atomic pointer. render_overlay copies the lines, measures them, then writes the
 * box first and the glyphs over it. Positions are signed and may lie outside the grid, because
 * set_cell drops what falls beyond it.
 */
#include "overlay/overlay.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "runtime/utf8.h"

namespace tolmar {

namespace {

std::mutex OVERLAY_LINES_LOCK;
std::vector<std::string> OVERLAY_LINES;

// Published once and never freed, so readers need no lock.
std::atomic<const OverlayFont*> OVERLAY_FONT{nullptr};

// Null stands for nothing to draw: a space, a character outside the font, a table that is too
// short or a glyph of zero width. advance_of then moves on by 5.
const OverlayGlyph* glyph_of(const OverlayFont& font, uint32_t ch) {
  if (ch < 33 || ch > 126 || ch - 33 >= font.glyphs.size()) return nullptr;
  const OverlayGlyph& g = font.glyphs[ch - 33];
  return g.width == 0 ? nullptr : &g;
}

size_t advance_of(const OverlayFont& font, uint32_t ch) {
  // Digits advance by 8 whatever their glyph's width, so a changing number keeps its place.
  if (ch >= '0' && ch <= '9') return 8;
  const OverlayGlyph* g = glyph_of(font, ch);
  return g ? g->width : 5;
}

size_t text_width(const OverlayFont& font, std::string_view text) {
  size_t w = 0;
  for (size_t pos = 0; pos < text.size(); pos += utf8_char_length(text, pos))
    w += advance_of(font, utf8_char_at(text, pos));
  return w;
}

void set_cell(std::vector<OverlayCell>& cells, int64_t x, int64_t y, OverlayCell cell) {
  if (x < 0 || y < 0 || x >= static_cast<int64_t>(OVERLAY_GRID_WIDTH) ||
      y >= static_cast<int64_t>(OVERLAY_GRID_HEIGHT))
    return;
  cells[static_cast<size_t>(y) * OVERLAY_GRID_WIDTH + static_cast<size_t>(x)] = cell;
}

void draw_box(std::vector<OverlayCell>& cells, int64_t left, int64_t right, int64_t top) {
  for (int64_t y = top; y <= 190; ++y)
    for (int64_t x = left; x < right; ++x) set_cell(cells, x, y, {OVERLAY_DARKEN, 0});
}

void draw_line(std::vector<OverlayCell>& cells, const OverlayFont& font, std::string_view text, int64_t top) {
  int64_t w = static_cast<int64_t>(text_width(font, text));
  // A line wider than the grid starts at column 0 and loses its right end in set_cell.
  int64_t x = w > 320 ? 0 : (320 - w) / 2;
  for (size_t pos = 0; pos < text.size(); pos += utf8_char_length(text, pos)) {
    uint32_t ch = utf8_char_at(text, pos);
    if (const OverlayGlyph* g = glyph_of(font, ch)) {
      for (size_t c = 0; c < g->width; ++c)
        for (size_t r = 0; r < g->height; ++r) {
          size_t i = c * g->height + r;
          // A glyph shorter than its stated size has nothing more to draw.
          if (i >= g->pixels.size() || g->pixels[i] == 255) continue;
          set_cell(cells, x + static_cast<int64_t>(c), top + static_cast<int64_t>(r),
                   {OVERLAY_PAINT, font.colours[g->pixels[i]]});
        }
    }
    x += static_cast<int64_t>(advance_of(font, ch));
  }
}

}  // namespace

// Comparing and replacing under one lock keeps the answer true to what was stored.
bool set_overlay_lines(std::vector<std::string> lines) {
  std::lock_guard lock(OVERLAY_LINES_LOCK);
  if (lines == OVERLAY_LINES) return false;
  OVERLAY_LINES = std::move(lines);
  return true;
}

void install_overlay_font(OverlayFont font) {
  if (OVERLAY_FONT.load() != nullptr) return;
  auto* installed = new OverlayFont(std::move(font));
  const OverlayFont* expected = nullptr;
  // If two threads both saw no font, just one exchange succeeds; the loser deletes its own copy,
  // which no reader has seen.
  if (!OVERLAY_FONT.compare_exchange_strong(expected, installed)) delete installed;
}

size_t overlay_text_width(std::string_view text) {
  const OverlayFont* font = OVERLAY_FONT.load();
  // Without a font, digits still count 8 and other characters 5, so "A 1" measures 18.
  return font ? text_width(*font, text) : text_width(OverlayFont{}, text);
}

std::optional<std::vector<OverlayCell>> render_overlay() {
  const OverlayFont* font = OVERLAY_FONT.load();
  if (!font) return std::nullopt;
  std::vector<std::string> lines;
  {
    std::lock_guard lock(OVERLAY_LINES_LOCK);
    lines = OVERLAY_LINES;
  }
  if (lines.empty()) return std::nullopt;
  // New cells start in the mode that leaves the picture alone, so only the box and the glyphs need
  // writing.
  std::vector<OverlayCell> cells(OVERLAY_GRID_WIDTH * OVERLAY_GRID_HEIGHT);
  auto n = static_cast<int64_t>(lines.size());
  int64_t w = 0;
  for (const std::string& line : lines) w = std::max(w, static_cast<int64_t>(text_width(*font, line)));
  w = std::min<int64_t>(w, 312);
  int64_t left = (320 - w) / 2, right = std::min<int64_t>(w / 2 + 160, 314);
  int64_t box_top = 183 - 10 * n;
  // Two lines, the wider 100 across, give columns 104 to 215 and rows 163 to 190. A box that would
  // start outside the grid is left out, from 19 lines on or for text wider than 308, and the text
  // is drawn without it.
  if (box_top >= 0 && left - 6 >= 0) draw_box(cells, left - 6, right + 6, box_top);
  // Each line is 10 rows below the last, the first one 5 rows under the top of the box: two lines
  // start at rows 168 and 178.
  for (int64_t k = 0; k < n; ++k) draw_line(cells, *font, lines[static_cast<size_t>(k)], 188 - 10 * n + 10 * k);
  return cells;
}

}  // namespace tolmar
