#pragma once
// The overlay message box: a few centred lines near the bottom of the
// 320 x 200 game picture, in the game's own font, rendered into a grid of
// cells that the presentation composites over whatever the frame shows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

inline constexpr size_t OVERLAY_GRID_WIDTH = 320;
inline constexpr size_t OVERLAY_GRID_HEIGHT = 200;

// Cell modes: darken the picture there, paint the cell's colour, leave it.
inline constexpr uint32_t OVERLAY_DARKEN = 0;
inline constexpr uint32_t OVERLAY_PAINT = 1;
inline constexpr uint32_t OVERLAY_LEAVE = 2;

struct OverlayCell {
  uint32_t mode = OVERLAY_LEAVE;
  uint32_t colour = 0;  // 0xRRGGBB, used by OVERLAY_PAINT
};

// One glyph: pixels column after column (column c, row r at c x height + r),
// 255 transparent.
struct OverlayGlyph {
  size_t width = 0;
  size_t height = 0;
  std::vector<uint8_t> pixels;
};

// Glyph i is the character 33 + i (94 of them); the colour table turns a
// pixel value into 0xRRGGBB.
struct OverlayFont {
  std::vector<OverlayGlyph> glyphs;
  std::array<uint32_t, 256> colours{};
};

// Replaces the lines; false when they equal the stored ones (nothing changed
// on screen).
bool set_overlay_lines(std::vector<std::string> lines);
// The first call installs the font; later calls drop what they are given.
void install_overlay_font(OverlayFont font);
size_t overlay_text_width(std::string_view text);
// 320 x 200 cells row after row, or none without a font or without lines.
std::optional<std::vector<OverlayCell>> render_overlay();

}  // namespace tolmar
