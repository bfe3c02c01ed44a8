#pragma once
// Overlays drawn at window resolution over the presented picture: the F1
// key sheet, the prompt lines of the first-run window and the title card.
// Each keeps its state in a slot behind its own lock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/picture.h"

namespace tolmar {

inline constexpr uint32_t HUD_TITLE_YELLOW = 0xF0D060;
inline constexpr uint32_t HUD_TEXT_WHITE = 0xE8E8E8;
inline constexpr uint32_t HUD_DIM_GREY = 0x9A9A9A;

struct KeySheetLine {
  std::string label;
  std::string keys;
};

struct PromptLine {
  std::string text;
  uint32_t colour = 0;  // 0xRRGGBB
};

enum class TitleCardMode : uint8_t { None = 0, Full = 1, Corner = 2 };

// Where the key sheet's lines come from when it opens. The platform installs
// the controls help here (it owns the key bindings); without a source the
// sheet opens with no lines.
using KeySheetSource = std::vector<KeySheetLine> (*)();
void set_key_sheet_source(KeySheetSource source);

// Shows the sheet (building its lines afresh) or hides it, and logs
// "key sheet: on" or "key sheet: off".
void toggle_key_sheet();
bool key_sheet_visible();
void draw_key_sheet(const PictureView& picture, const PictureArea& area);

// Replaces the prompt lines; an empty list removes them.
void set_prompt_lines(std::vector<PromptLine> lines);
void draw_prompt_lines(const PictureView& picture, const PictureArea& area);

void set_title_card_mode(uint8_t mode);
void draw_title_card(const PictureView& picture, const PictureArea& area);

// Whether the key sheet, prompt lines or title card draw anything: only
// these can reach past the game picture's area into the letterbox bars.
bool hud_showing();

// Draws the title logo scaled to the requested width (clamped to 8..1200) at
// (x, y) and answers its height.
size_t draw_title_logo(const PictureView& picture, size_t x, size_t y, size_t requested_width);
// How many times the scaled logo has been built (it is cached by width).
uint64_t title_logo_builds();

// Draws UTF-8 text with the 8x8 font; every character advances 8 x scale.
void draw_text_8x8(const PictureView& picture, size_t x, size_t y, std::string_view text, uint32_t colour,
                   size_t scale);

// The logo picture itself: 600 x 190 pixels of red, green, blue, alpha.
inline constexpr size_t TITLE_LOGO_WIDTH = 600;
inline constexpr size_t TITLE_LOGO_HEIGHT = 190;
const std::vector<uint8_t>& title_logo_rgba();

}  // namespace tolmar
