#pragma once
// The launcher's text in the game's own font tiles, drawn into its 320 x 200
// frame of palette indices: single tiles with a shade and a palette remap,
// the big menu font, the small font with centring, wrapping and shortening,
// and the animated cursor pair beside a selected menu item.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/launcher_state.h"

namespace tolmar {

inline constexpr int32_t LAUNCHER_FRAME_WIDTH = 320;
inline constexpr int32_t LAUNCHER_FRAME_HEIGHT = 200;
inline constexpr size_t LAUNCHER_FRAME_BYTES = 64000;
// x = 160 asks the text operations to centre.
inline constexpr int32_t CENTRE_X = 160;
inline constexpr int32_t WRAP_WIDTH = 288;
inline constexpr int32_t WRAP_LINE_STEP = 9;
inline constexpr int32_t CURSOR_FIRST_TILE = 2813;
inline constexpr int32_t CURSOR_FRAMES = 7;
inline constexpr int32_t SMALL_FONT_BASE = 2789;  // tile = base + character code

// 320 bytes a row, row 0 on top.
using LauncherFrame = std::vector<uint8_t>;
inline LauncherFrame blank_launcher_frame() { return LauncherFrame(LAUNCHER_FRAME_BYTES, 0); }

enum class TileAnchor : uint8_t { Centre, TopLeft };

void draw_launcher_tile(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t tile,
                        int32_t shade, int32_t remap, TileAnchor anchor);
// The animated cursor tile of this moment.
int32_t animated_cursor_tile(const LauncherState& state);

// The big font's tile for a character; -1 when it has no glyph.
int32_t big_font_tile(uint32_t code_point);
int32_t menu_text_width(const ArtTable& tiles, std::string_view text);
void draw_centered_text(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t shade,
                        std::string_view text);
void draw_selection_cursor(const ArtTable& tiles, LauncherFrame& frame, const LauncherState& state,
                           std::string_view text, int32_t y);

int32_t small_text_width(const ArtTable& tiles, std::string_view text);
// Small-font text from x on, never centred; answers the x after it.
int32_t draw_small_text_from(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t shade,
                             int32_t remap, std::string_view text);
// Answers the x after the last character (160 when the text was wrapped).
int32_t draw_menu_text_at(const LauncherState& state, LauncherFrame& frame, int32_t x, int32_t y, int32_t shade,
                          int32_t remap, std::string_view text);
// Answers the y below the last line.
int32_t draw_wrapped_text(const LauncherState& state, LauncherFrame& frame, int32_t y, int32_t shade,
                          int32_t remap, std::string_view text);
std::string shorten_text(const ArtTable& tiles, std::string_view text, int32_t max_width);

}  // namespace tolmar
