// The launcher's font drawing. Widths and advances follow the game's menus
// exactly, quirks included (see the comments), so that the launcher's
// screens line up as the game's do.
#include "frontend/menu_text.h"

#include <algorithm>

#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

// Measures and draws text in two tile fonts, a big one for titles and menu rows and a small one
// for the rest, and copies the glyph tiles into the 8-bit frame. Strings are walked as UTF-8
// characters, each mapped to a tile number or to -1, which advances a fixed blank width. Glyphs
// and cursors all end in draw_launcher_tile, which does the clipping, remapping and shading.
// Measuring and drawing must advance alike for small text, since centring, wrapping and shortening
// rely on the measured width.
constexpr int32_t NO_GLYPH_ADVANCE = 5;
constexpr int32_t DIGIT_ADVANCE = 8;
constexpr int32_t BIG_FONT_LIFT = 12;  // big glyphs hang 12 rows above the text's y
// Big text is centred around x = 155, half of this, while small text is centred on CENTRE_X
// itself.
constexpr int32_t CENTRING_WIDTH = 310;

// Rounds down for negative values too, where plain division rounds towards zero: -3 gives -2, not
// -1. Negative values arise when big text is wider than CENTRING_WIDTH.
int32_t floor_half(int32_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Accepts any number, including the -1 of a character without a glyph, and answers nullptr when
// the table has no such tile.
const ArtTile* tile_at(const ArtTable& tiles, int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= tiles.size()) return nullptr;
  return &tiles[static_cast<size_t>(number)];
}

int32_t tile_width(const ArtTable& tiles, int32_t number) {
  const ArtTile* tile = tile_at(tiles, number);
  return tile ? static_cast<int32_t>(tile->width) : 0;
}

// Takes one byte of the word and sign-extends it: 0xFE00 with shift 8 gives 0xFE, which is -2.
int32_t signed_byte(int32_t word, int shift) { return static_cast<int8_t>(static_cast<uint32_t>(word) >> shift & 0xFF); }

// The space is outside the range, so it yields -1 and becomes a blank advance of NO_GLYPH_ADVANCE.
int32_t small_font_tile(uint32_t code_point) {
  return code_point >= 33 && code_point <= 126 ? SMALL_FONT_BASE + static_cast<int32_t>(code_point) : -1;
}

bool is_digit(uint32_t code_point) { return code_point >= '0' && code_point <= '9'; }

template <typename Visit>
void for_each_char(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    Utf8Char ch = utf8_char(text, i);
    visit(ch.code);
    i += ch.length;
  }
}

// The text without its last character.
std::string_view drop_last_char(std::string_view text) {
  // Characters differ in byte length, so the start of the last one is found by walking from the
  // front. Cutting a byte off the end could split a character. Empty text stays empty.
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += utf8_char(text, i).length) last = i;
  return text.substr(0, last);
}

// The words are views into the given text, which must outlive them. Runs of white space, also at
// the ends, produce no empty words.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    if (size_t n = white_space_length_at(text.substr(i))) {
      i += n;
      continue;
    }
    size_t start = i;
    while (i < text.size() && white_space_length_at(text.substr(i)) == 0) i += utf8_char(text, i).length;
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

void draw_launcher_tile(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t number,
                        int32_t shade, int32_t remap, TileAnchor anchor) {
  const ArtTile* tile = tile_at(state.launcher_tiles, number);
  // A shade count of zero has to stop here: the clamp below would get an upper bound of -1, under
  // its lower bound. The size check covers all writes to the frame.
  if (!tile || tile->empty() || state.shade_count == 0 || frame.size() < LAUNCHER_FRAME_BYTES) return;
  auto width = static_cast<int32_t>(tile->width);
  auto height = static_cast<int32_t>(tile->height);
  if (anchor == TileAnchor::Centre) {
    // Bytes 1 and 2 of anim are signed offsets added to the half size: a tile 20 wide with offset
    // 3 moves 13 pixels left of x.
    x -= signed_byte(tile->anim, 8) + width / 2;
    y -= signed_byte(tile->anim, 16) + height / 2;
  }
  shade = std::clamp(shade, 0, static_cast<int32_t>(state.shade_count) - 1);
  const uint8_t* shade_table = state.palette_shade_tables.data() + static_cast<size_t>(shade) * 256;
  const PaletteRemap* map = nullptr;
  // A remap number that is out of range or has no table draws the tile in its own colours.
  if (remap >= 0 && static_cast<size_t>(remap) < state.palette_remaps.size() && state.palette_remaps[remap])
    map = &*state.palette_remaps[remap];
  // Clips by starting inside the tile: at x = -5 the first column drawn is 5, landing on screen
  // column 0. Tile pixels are stored column by column, the frame row by row.
  for (int32_t c = std::max(0, -x); c < width && x + c < LAUNCHER_FRAME_WIDTH; ++c) {
    const uint8_t* column = tile->pixels.data() + static_cast<size_t>(c) * tile->height;
    for (int32_t r = std::max(0, -y); r < height && y + r < LAUNCHER_FRAME_HEIGHT; ++r) {
      uint8_t p = column[r];
      // Transparency is decided before the remap.
      if (p == TRANSPARENT_PIXEL) continue;
      frame[static_cast<size_t>((y + r) * LAUNCHER_FRAME_WIDTH + x + c)] = shade_table[map ? (*map)[p] : p];
    }
  }
}

int32_t animated_cursor_tile(const LauncherState& state) {
  // Eight ticks of the 120 Hz clock per frame make 15 frames a second.
  return CURSOR_FIRST_TILE + static_cast<int32_t>(animation_ticks(state) / 8 % CURSOR_FRAMES);
}

// Lower case shares the capitals' tiles, so 'c' and 'C' both give 2942. Callers must handle -1 for
// characters this font lacks.
int32_t big_font_tile(uint32_t c) {
  if (c >= '0' && c <= '9') return 2930 + static_cast<int32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return 2940 + static_cast<int32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return 2940 + static_cast<int32_t>(c - 'a');
  switch (c) {
    case '!': return 3004;
    case '\'': return 3022;
    case ',': return 3003;
    case '-': return 2929;
    case '.': return 3002;
    case ':': return 3007;
    case ';': return 3006;
    case '?': return 3005;
    default: return -1;
  }
}

// The centring measure counts one pixel less per glyph than drawing
// advances, as the game's menus do; a glyph whose tile is missing counts -1.
int32_t menu_text_width(const ArtTable& tiles, std::string_view text) {
  int32_t width = 0;
  for_each_char(text, [&](uint32_t c) {
    int32_t tile = big_font_tile(c);
    width += tile < 0 ? NO_GLYPH_ADVANCE : tile_width(tiles, tile) - 1;
  });
  return width;
}

void draw_centered_text(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t shade,
                        std::string_view text) {
  // CENTRE_X is a request to centre, not a position: text measuring 100 starts at (310 - 100) / 2
  // = 105. Any other x is the left edge.
  if (x == CENTRE_X) x = floor_half(CENTRING_WIDTH - menu_text_width(state.launcher_tiles, text));
  for_each_char(text, [&](uint32_t c) {
    int32_t tile = big_font_tile(c);
    if (tile < 0) {
      x += NO_GLYPH_ADVANCE;
      return;
    }
    draw_launcher_tile(state, frame, x, y - BIG_FONT_LIFT, tile, shade, 0, TileAnchor::TopLeft);
    x += tile_width(state.launcher_tiles, tile);
  });
}

void draw_selection_cursor(const ArtTable& tiles, LauncherFrame& frame, const LauncherState& state,
                           std::string_view text, int32_t y) {
  // The real drawn width, one pixel per glyph more than menu_text_width. The left edge needs the
  // centring measure, but the right cursor must clear the text as drawn.
  int32_t drawn = 0;
  for_each_char(text, [&](uint32_t c) {
    int32_t tile = big_font_tile(c);
    drawn += tile < 0 ? NO_GLYPH_ADVANCE : tile_width(tiles, tile);
  });
  int32_t x0 = floor_half(CENTRING_WIDTH - menu_text_width(tiles, text));
  auto q = static_cast<int32_t>(animation_ticks(state) / 8 % CURSOR_FRAMES);
  draw_launcher_tile(state, frame, x0 - 22, y, CURSOR_FIRST_TILE + q, 0, 0, TileAnchor::Centre);
  // The right cursor runs the same frames backwards, on a fresh look at the clock.
  q = static_cast<int32_t>(animation_ticks(state) / 8 % CURSOR_FRAMES);
  // Both cursors show the first tile at q = 0; at q = 1 the left shows the second and the right
  // the last, then they keep moving in opposite directions.
  int32_t right = CURSOR_FIRST_TILE + CURSOR_FRAMES - 1 - (q + CURSOR_FRAMES - 1) % CURSOR_FRAMES;
  draw_launcher_tile(state, frame, x0 + drawn + 20, y, right, 0, 0, TileAnchor::Centre);
}

int32_t small_text_width(const ArtTable& tiles, std::string_view text) {
  int32_t width = 0;
  for_each_char(text, [&](uint32_t c) {
    // Digits are tested first because their fixed advance replaces the tile's width, as in
    // draw_small_text_from. Numbers with equally many digits thus measure the same.
    if (is_digit(c)) width += DIGIT_ADVANCE;
    else if (int32_t tile = small_font_tile(c); tile >= 0) width += tile_width(tiles, tile);
    else width += NO_GLYPH_ADVANCE;
  });
  return width;
}

int32_t draw_menu_text_at(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t shade,
                          int32_t remap, std::string_view text) {
  if (x == CENTRE_X) {
    int32_t width = small_text_width(state.launcher_tiles, text);
    // Text without a space cannot be wrapped, so it stays on one line and the frame edges clip it.
    // The wrapped case returns CENTRE_X, not the end of the text.
    if (width > WRAP_WIDTH && text.find(' ') != std::string_view::npos) {
      draw_wrapped_text(state, frame, y, shade, remap, text);
      return CENTRE_X;
    }
    x = CENTRE_X - floor_half(width);
  }
  return draw_small_text_from(state, frame, x, y, shade, remap, text);
}

// Returns the x after the last character, where further text can continue.
int32_t draw_small_text_from(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t shade,
                             int32_t remap, std::string_view text) {
  for_each_char(text, [&](uint32_t c) {
    int32_t tile = small_font_tile(c);
    if (tile < 0) {
      x += NO_GLYPH_ADVANCE;
      return;
    }
    draw_launcher_tile(state, frame, x, y, tile, shade, remap, TileAnchor::TopLeft);
    x += is_digit(c) ? DIGIT_ADVANCE : tile_width(state.launcher_tiles, tile);
  });
  return x;
}

// Fills lines greedily and returns the y below the last one; text without words draws nothing and
// returns y unchanged.
int32_t draw_wrapped_text(const LauncherState& state, LauncherFrame& frame, int32_t y, int32_t shade,
                          int32_t remap, std::string_view text) {
  auto draw_line = [&](const std::string& line) {
    // Shortening to WRAP_WIDTH also ends the mutual recursion: draw_menu_text_at wraps just what
    // is wider than that.
    draw_menu_text_at(state, frame, CENTRE_X, y, shade, remap, shorten_text(state.launcher_tiles, line, WRAP_WIDTH));
    y += WRAP_LINE_STEP;
  };
  std::string line;
  for (std::string_view word : words_of(text)) {
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    // A word too wide by itself still gets its own line, without an empty line before it, and
    // draw_line then shortens it.
    if (small_text_width(state.launcher_tiles, candidate) > WRAP_WIDTH && !line.empty()) {
      draw_line(line);
      line = std::string(word);
    } else {
      line = std::move(candidate);
    }
  }
  if (!line.empty()) draw_line(line);
  return y;
}

std::string shorten_text(const ArtTable& tiles, std::string_view text, int32_t max_width) {
  if (small_text_width(tiles, text) <= max_width) return std::string(text);
  std::string_view prefix = text;
  // The dots are measured along with the prefix, so the result fits max_width unless the dots
  // alone are wider. Trimming afterwards turns a cut at "NEXT " into "NEXT...".
  while (!prefix.empty() && small_text_width(tiles, std::string(prefix) + "...") > max_width)
    prefix = drop_last_char(prefix);
  return std::string(trim_white_space_end(prefix)) + "...";
}

}  // namespace tolmar
