#pragma once
// The statistics panel in the top right corner of the game picture: frame
// rate and worst frame gap, the rate and lateness of the 120 Hz tick clock,
// and during a network game one row per remote player. Shown with Ctrl+I or
// TOLMAR_HUD; the platform records each shown frame and draws the panel.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/packet.h"
#include "overlay/picture.h"

namespace tolmar {

using StatsClock = std::chrono::steady_clock;
using StatsInstant = StatsClock::time_point;

inline constexpr uint32_t STATS_GREEN = 0x7EE07E;
inline constexpr uint32_t STATS_YELLOW = 0xF0D060;
inline constexpr uint32_t STATS_RED = 0xFF6A5A;
inline constexpr uint32_t STATS_WHITE = 0xE8E8E8;
inline constexpr uint32_t STATS_GREY = 0x9A9A9A;
// At most this many peers get a row.
inline constexpr size_t STATS_PEER_ROWS = 7;

// Notes the instant of a shown frame for the frame-rate figures.
void record_frame_time();
// Shows or hides the statistics panel (Ctrl+I).
void toggle_net_stats();
bool net_stats_visible();
// Draws the panel when it is shown.
void draw_net_stats(const PictureView& picture, const PictureArea& area);

// --- the pieces, for tests ---

struct StatsLine {
  std::string text;
  uint32_t colour = 0;
  friend bool operator==(const StatsLine&, const StatsLine&) = default;
};

struct FrameFigures {
  size_t fps = 0;
  double worst_ms = 0;
};
// Frames at most 1 s before `now`, and the longest gap between two
// consecutive ones.
FrameFigures frame_figures(const std::deque<StatsInstant>& times, StatsInstant now);
// Appends `now` and drops the instants more than 2 s older.
void keep_recent_frame(std::deque<StatsInstant>& times, StatsInstant now);

struct ClockFigures {
  double elapsed_s = 0;  // since the previous build of the lines
  uint64_t ticks = 0;    // ticks run in that time
};

// The panel's lines; the CLOCK line only with clock figures, the NET lines
// only with a snapshot of a network game.
std::vector<StatsLine> net_stats_lines(const FrameFigures& frames, const std::optional<ClockFigures>& clock,
                                       uint64_t late_us, const std::optional<PeerStats>& peers);
// Draws the lines as the panel at the area's top right, below the band the
// player count leaves for the game's name bar.
void draw_net_stats_panel(const PictureView& picture, const PictureArea& area, const std::vector<StatsLine>& lines,
                          std::optional<uint8_t> player_count);
// Forgets the cached lines and the recorded frames.
void reset_net_stats_for_tests();

}  // namespace tolmar
