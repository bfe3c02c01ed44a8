/*
 * Stores the state of the key sheet, the prompt lines and the title card, and paints them over the
 * presented picture. Setters and the toggle write to slots guarded by a mutex, and the draw calls
 * read them back. Each layout first picks a whole-number scale from the area, then places its text
 * in multiples of that scale through draw_text_8x8. The slot mutexes are not recursive and are
 * held one at a time, so code holding one must not call a function that takes the same one.
 */
#include "overlay/hud.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "overlay/font8x8.h"
#include "runtime/net_log.h"
#include "runtime/text_filters.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr std::string_view KEY_SHEET_HEADER = "CONTROLS  -  CHANGE THEM IN SETUP  -  F1 CLOSES";
constexpr std::string_view KEY_SHEET_CREDIT = "BRAX ZOLTA 3D  -  THE TOLMAR PROGRAM  -  OWN CODE AND OWN ARTWORK";
constexpr std::string_view GAME_TITLE = "BRAX ZOLTA 3D";
constexpr std::string_view TITLE_SUBTITLE = "A SECTOR AND PORTAL ADVENTURE IN EIGHT BITS";
constexpr std::string_view TITLE_CREDIT_1 = "CODE, PICTURES, SOUNDS: THE TOLMAR TEAM";
constexpr std::string_view TITLE_CREDIT_2 = "PLAY ALONE, OR WITH UP TO SEVEN FRIENDS, ACROSS THE INTERNET.";
constexpr std::string_view CORNER_LINE_1 = "BRAX ZOLTA 3D  - THE TOLMAR PROGRAM";
constexpr std::string_view CORNER_LINE_2 = "MADE ANEW:  EVERY LINE, EVERY PICTURE.";
constexpr std::string_view PRESS_ANY_KEY = "PRESS ANY KEY";
// The layouts below place these texts by their lengths.
static_assert(KEY_SHEET_HEADER.size() * 8 == 376 && KEY_SHEET_CREDIT.size() * 8 == 520);
static_assert(GAME_TITLE.size() == 13 && TITLE_SUBTITLE.size() == 43 && TITLE_CREDIT_1.size() == 39 &&
              TITLE_CREDIT_2.size() == 61);
// draw_corner_credit aligns these two lines by the literal widths 280 and 304, so a change of text
// has to change both places.
static_assert(CORNER_LINE_1.size() * 8 == 280 && CORNER_LINE_2.size() * 8 == 304);

// Nothing ties the value to its lock; callers must hold the lock for as long as they use a
// reference into the value. The braces start the plain values at zero, which gives title card mode
// None and a null key sheet source.
template <class T>
struct Slot {
  std::mutex lock;
  T value{};
};

// An absent vector means the sheet is hidden; a present but empty one is a visible sheet without
// lines.
Slot<std::optional<std::vector<KeySheetLine>>> KEY_SHEET;
Slot<std::vector<PromptLine>> PROMPT_LINES;
Slot<uint8_t> TITLE_CARD_MODE;
Slot<KeySheetSource> KEY_SHEET_SOURCE;

// Counts characters rather than bytes, since a multi-byte character still takes one 8-pixel cell
// on screen.
size_t char_count(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); pos += utf8_char_length(text, pos)) ++n;
  return n;
}

// x of a text of `chars` characters at `scale`, centred in the area.
size_t centred_x(const PictureArea& area, size_t chars, size_t scale) {
  return centred_in(area.x, area.width, chars * 8 * scale);
}

// Tries scales 3, 2 and 1 and takes the largest that fits both ways. With 10 rows a unit is 608 x
// 165, so a 1280 x 720 area gets 2: 1824 is too wide, 1216 x 330 fits. When nothing fits the
// answer is still 1, and the caller has to cope with a sheet larger than the area.
size_t key_sheet_scale(const PictureArea& area, size_t rows) {
  for (size_t s = 3; s >= 1; --s)
    if (608 * s <= area.width && (11 * rows + 55) * s <= area.height) return s;
  return 1;
}

}  // namespace

void draw_text_8x8(const PictureView& picture, size_t x, size_t y, std::string_view text, uint32_t colour,
                   size_t scale) {
  if (scale == 0) return;
  // The advance sits in the loop header so that a character without a glyph, skipped by the
  // continue below, still leaves a blank cell and the columns stay aligned.
  for (size_t pos = 0; pos < text.size(); pos += utf8_char_length(text, pos), x += 8 * scale) {
    auto glyph = font8x8_glyph(utf8_char_at(text, pos));
    if (!glyph) continue;
    for (size_t row = 0; row < 8; ++row)
      for (size_t bit = 0; bit < 8; ++bit)
        if ((*glyph)[row] >> bit & 1)
          for_each_pixel_in(picture, x + bit * scale, y + row * scale, scale, scale,
                            [colour](uint32_t& p) { p = colour; });
  }
}

void set_key_sheet_source(KeySheetSource source) {
  std::lock_guard lock(KEY_SHEET_SOURCE.lock);
  KEY_SHEET_SOURCE.value = source;
}

void toggle_key_sheet() {
  // The source pointer is copied out so that its lock is free again before the source runs.
  KeySheetSource source;
  {
    std::lock_guard lock(KEY_SHEET_SOURCE.lock);
    source = KEY_SHEET_SOURCE.value;
  }
  bool was_shown = key_sheet_visible();
  // The lines are built outside the slot's lock: the source reads a file.
  std::optional<std::vector<KeySheetLine>> lines;
  // Without a source this stores an empty vector, not an absent one, because only a present value
  // counts as shown.
  if (!was_shown) lines = source ? source() : std::vector<KeySheetLine>{};
  {
    std::lock_guard lock(KEY_SHEET.lock);
    KEY_SHEET.value = std::move(lines);
  }
  bool shown = !was_shown;
  net_log(shown ? "key sheet: on" : "key sheet: off");
}

bool hud_showing() {
  if (key_sheet_visible()) return true;
  {
    std::lock_guard lock(PROMPT_LINES.lock);
    if (!PROMPT_LINES.value.empty()) return true;
  }
  std::lock_guard lock(TITLE_CARD_MODE.lock);
  return TITLE_CARD_MODE.value != static_cast<uint8_t>(TitleCardMode::None);
}

bool key_sheet_visible() {
  std::lock_guard lock(KEY_SHEET.lock);
  return KEY_SHEET.value.has_value();
}

void draw_key_sheet(const PictureView& picture, const PictureArea& area) {
  // Held through the whole drawing, because the lines are used by reference inside the slot.
  std::lock_guard lock(KEY_SHEET.lock);
  if (!KEY_SHEET.value) return;
  const std::vector<KeySheetLine>& lines = *KEY_SHEET.value;
  size_t n = lines.size();
  size_t e = n - n / 2;
  size_t s = key_sheet_scale(area, e);
  size_t w = 608 * s, h = (e + 5) * 11 * s + 8 * s;
  size_t left = centred_in(area.x, area.width, w);
  // Guards the unsigned subtraction: a sheet taller than the area starts at its top instead of
  // wrapping round to a huge offset.
  size_t top = h > area.height ? area.y : area.y + (area.height - h) / 2;
  // Two quarterings leave a sixteenth of each channel.
  for_each_pixel_in(picture, left, top, w, h, [](uint32_t& p) { p = quarter_channels(quarter_channels(p)); });
  draw_text_8x8(picture, centred_in(left, w, 376 * s), top + 4 * s, KEY_SHEET_HEADER, HUD_TITLE_YELLOW, s);
  for (size_t k = 0; k < n; ++k) {
    size_t c = k / e, r = k % e;
    // Columns are 296 units apart. A label of 16 characters fills 128 units, the keys start at
    // 136, and 19 characters of keys end at 288, short of the next column. Rows are 11 units high,
    // and the first two are left to the header and a gap.
    size_t x = left + (296 * c + 16) * s, y = top + 4 * s + (r + 2) * 11 * s;
    draw_text_8x8(picture, x, y, hud_font_text(lines[k].label, 16), HUD_DIM_GREY, s);
    draw_text_8x8(picture, x + 136 * s, y, hud_font_text(lines[k].keys, 19), HUD_TEXT_WHITE, s);
  }
  draw_text_8x8(picture, centred_in(left, w, 520 * s), top + 4 * s + (e + 3) * 11 * s, KEY_SHEET_CREDIT, HUD_DIM_GREY,
                s);
}

void set_prompt_lines(std::vector<PromptLine> lines) {
  std::lock_guard lock(PROMPT_LINES.lock);
  PROMPT_LINES.value = std::move(lines);
}

void draw_prompt_lines(const PictureView& picture, const PictureArea& area) {
  std::lock_guard lock(PROMPT_LINES.lock);
  const std::vector<PromptLine>& lines = PROMPT_LINES.value;
  if (lines.empty()) return;
  size_t longest = 0;
  for (const PromptLine& line : lines) longest = std::max(longest, char_count(line.text));
  // The longest line plus a margin of 8 units on either side. For 40 characters that is 336, so an
  // area 1280 wide gets scale 3; the scale stays within 1 to 4.
  size_t g = 8 * longest + 16;
  size_t s = area.width < g ? 1 : std::min<size_t>(area.width / g, 4);
  size_t pitch = 14 * s;
  size_t top = centred_in(area.y, area.height, pitch * lines.size());
  for (size_t k = 0; k < lines.size(); ++k)
    draw_text_8x8(picture, centred_x(area, char_count(lines[k].text), s), top + pitch * k, lines[k].text,
                  lines[k].colour, s);
}

void set_title_card_mode(uint8_t mode) {
  std::lock_guard lock(TITLE_CARD_MODE.lock);
  TITLE_CARD_MODE.value = mode;
}

namespace {

void draw_full_title_card(const PictureView& picture, const PictureArea& area) {
  size_t logo_w = area.width * 11 / 20;
  size_t t = area.y + area.height * 3 / 20;
  // The logo's height is known only once it has been drawn, and the text below is placed from it,
  // so the logo must come first.
  size_t logo_h = draw_title_logo(picture, area.x + (area.width - logo_w) / 2, t, logo_w);
  // The longest credit has 61 characters, 488 units, which leaves 40 units of margin in 528.
  size_t m = area.width < 528 ? 1 : std::min<size_t>(area.width / 528, 4);
  auto line = [&](std::string_view text, size_t y, uint32_t colour) {
    draw_text_8x8(picture, centred_x(area, text.size(), m), y, text, colour, m);
  };
  size_t y = t + logo_h + area.height / 12;
  line(GAME_TITLE, y, HUD_TITLE_YELLOW);
  y += 16 * m;
  line(TITLE_SUBTITLE, y, HUD_TEXT_WHITE);
  y += 12 * m;
  line(TITLE_CREDIT_1, y, HUD_TEXT_WHITE);
  line(TITLE_CREDIT_2, y + 24 * m, HUD_DIM_GREY);
  line(PRESS_ANY_KEY, area.y + area.height - area.height / 10, HUD_DIM_GREY);
}

void draw_corner_credit(const PictureView& picture, const PictureArea& area) {
  // Signed arithmetic from here on, since in a small area the subtractions below can fall under
  // zero.
  auto rx = static_cast<int64_t>(area.x + area.width);
  auto lw = static_cast<int64_t>(area.width / 6);
  int64_t lh = 190 * lw / 600, g = static_cast<int64_t>(area.width / 30);
  size_t ly = offset_position(area.y + area.height, -lh - g);
  draw_title_logo(picture, offset_position(0, rx - lw - g), ly, static_cast<size_t>(lw));
  auto m = static_cast<int64_t>(std::max<size_t>(area.height / 500, 1));
  // Both credit lines end this far from the right edge, one gap to the left of the logo. In an
  // area 1920 wide the logo is 320 and the gap 64, so the text ends 448 before the edge.
  int64_t o = lw + 2 * g;
  int64_t mid = static_cast<int64_t>(ly) + 190 * lw / 1200;
  draw_text_8x8(picture, offset_position(0, rx - 280 * m - o), offset_position(0, mid - 10 * m), CORNER_LINE_1,
                HUD_TEXT_WHITE, static_cast<size_t>(m));
  draw_text_8x8(picture, offset_position(0, rx - 304 * m - o), offset_position(0, mid + m), CORNER_LINE_2,
                HUD_DIM_GREY, static_cast<size_t>(m));
}

}  // namespace

void draw_title_card(const PictureView& picture, const PictureArea& area) {
  // The mode is copied out so that the slot is not locked while the card is drawn.
  uint8_t mode;
  {
    std::lock_guard lock(TITLE_CARD_MODE.lock);
    mode = TITLE_CARD_MODE.value;
  }
  if (mode == static_cast<uint8_t>(TitleCardMode::Full))
    draw_full_title_card(picture, area);
  else if (mode == static_cast<uint8_t>(TitleCardMode::Corner))
    draw_corner_credit(picture, area);
}

}  // namespace tolmar
