#pragma once
// The tile browser ("--tiles"): a developer tool that reads the tiles and
// palettes of a group archive, prints a summary, and then lists, dumps one
// tile as a bitmap, or shows the tiles in a window of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/art.h"
#include "platform/tool_window.h"
#include "runtime/grp.h"
#include "runtime/result.h"

namespace tolmar {

inline constexpr uint32_t VIEWER_FRAME_WIDTH = 320;
inline constexpr uint32_t VIEWER_FRAME_HEIGHT = 200;
inline constexpr uint32_t VIEWER_HOME_TILE = 2493;
inline constexpr uint32_t VIEWER_HOME_PALETTE = 3;
// The "PALETTE.DAT" palette and the five lookup palettes.
inline constexpr uint32_t VIEWER_PALETTE_COUNT = 6;
inline constexpr uint32_t VIEWER_WINDOW_WIDTH = 960;
inline constexpr uint32_t VIEWER_WINDOW_HEIGHT = 720;

struct ViewerState {
  std::string archive_path;
  GroupArchive archive;
  PaletteDat palette_dat;
  std::vector<RgbPalette> lookup_palettes;  // palettes 1..5 of the browser
  ArtTable tiles = ArtTable(MAX_ART_TILES);
  std::vector<uint8_t> frame = std::vector<uint8_t>(VIEWER_FRAME_WIDTH * VIEWER_FRAME_HEIGHT);  // row after row
  uint32_t tile = VIEWER_HOME_TILE;
  uint32_t palette = VIEWER_HOME_PALETTE;
  // The window's picture, 0x00RRGGBB, surface_width x surface_height.
  std::vector<uint32_t> surface;
  uint32_t surface_width = 0;
  uint32_t surface_height = 0;
  // Why the window loop ended early, when it did.
  std::optional<std::string> failure;
};

// Reads the program's arguments and runs the tool; ends the program with
// exit code 1 and a message when the tool fails.
void run_tile_viewer();
// The tool on these arguments (program name first); the error text on failure.
Status run_tile_browser(const std::vector<std::string>& args);

// The fixed archive paths tried after the command line and TOLMAR_GRP.
std::vector<std::string> viewer_grp_candidates();
// The first candidate that names an existing file (not a folder).
std::optional<std::string> find_viewer_archive(const std::vector<std::string>& args);
// "{path}: {members} files, {shade tables} shade tables, {tiles} tiles".
std::string viewer_summary_line(const ViewerState& state);

// Palette 0 is the "PALETTE.DAT" palette, 1..5 the lookup palettes.
const RgbPalette& viewer_palette(const ViewerState& state, uint32_t number);
// Draws the current tile into the frame, centred, reduced by a whole factor
// when it is larger than the frame.
void draw_viewer_tile(ViewerState& state);
// Steps the current tile to the next one (by `step`, wrapping) whose width
// is not 0; answers the new current tile.
uint32_t step_to_next_tile(ViewerState& state, int32_t step);

// What the dump arguments ask for: the tile, the output file and the palette.
struct DumpRequest {
  uint32_t tile = 0;
  std::string output;
  uint32_t palette = 0;
};
// The arguments after the first "--dump"; an error text for a malformed one.
Result<DumpRequest> parse_dump_arguments(const std::vector<std::string>& args);
// The 320 x 200 24-bit bitmap of the frame through the palette.
std::vector<uint8_t> viewer_frame_bmp(const ViewerState& state, uint32_t palette);

// Window: created once on the first resume, then the tile drawn.
void viewer_resumed(ViewerState& state, ToolWindowLoop& loop);
void viewer_window_event(ViewerState& state, ToolWindowLoop& loop, const ToolEvent& event);

// What a key press asks of the window.
enum class ViewerKeyOutcome : uint8_t { Ignored, Redraw, End };
ViewerKeyOutcome viewer_key_pressed(ViewerState& state, ToolKey key, char32_t character);
// Fills the surface (W x H, cleared to black) with the frame kept at 4:3.
void compose_viewer_picture(ViewerState& state, uint32_t width, uint32_t height);
// "Tolmarian tile browser — tile {} ({}x{}) palette {} [arrows, Home, P]".
std::string viewer_title(const ViewerState& state);

}  // namespace tolmar
