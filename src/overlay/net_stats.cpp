/*
 * Gathers frame instants, tick counters and a snapshot of the network game, turns them into
 * coloured text lines and draws these as a shaded panel. record_frame_time feeds a short history
 * of frames, and draw_net_stats takes the peer snapshot and asks current_lines for text, which is
 * rebuilt only when the cached copy has aged enough. The figures and the line texts come from
 * functions that work on their arguments alone, so they can be tested without the shared state.
 * Where both locks are needed, the cache lock is taken before the frame lock.
 */
#include "overlay/net_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "overlay/hud.h"
#include "runtime/net_log.h"
#include "runtime/text_filters.h"
#include "runtime/timer.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

using namespace std::chrono_literals;

constexpr auto REBUILD_PERIOD = 250ms;
constexpr auto FRAME_WINDOW = 2s;
constexpr size_t PEER_NAME_CHARS = 8;

// The instant and the tick count of a build are kept with its lines because the next build
// measures the clock rate from them.
struct StatsCache {
  std::vector<StatsLine> lines;
  StatsInstant built_at;
  uint64_t tick_count = 0;
};

uint8_t NET_STATS_VISIBLE = 0;
std::mutex FRAME_TIMES_LOCK;
std::deque<StatsInstant> FRAME_TIMES;
std::mutex NET_STATS_CACHE_LOCK;
std::optional<StatsCache> NET_STATS_CACHE;

// Cuts the text at 95 characters plus the terminator instead of overrunning the buffer. The
// arguments must match the pattern's conversions exactly, as with printf itself.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

size_t char_count(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += utf8_char_length(text, at)) ++count;
  return count;
}

// Pads by characters, so names with multi-byte characters line up too; a text already at the width
// or beyond is returned as it is.
std::string left_aligned(std::string text, size_t width) {
  size_t count = char_count(text);
  if (count < width) text.append(width - count, ' ');
  return text;
}

StatsLine frames_line(const FrameFigures& frames) {
  uint32_t colour = frames.worst_ms <= 25 ? STATS_GREEN : frames.worst_ms <= 50 ? STATS_YELLOW : STATS_RED;
  return {format("FPS %4zu   WORST %3.0f MS", frames.fps, frames.worst_ms), colour};
}

// A rate more than 3 off 120 is red however small the lateness: 31 ticks in 0.25 s make 124 and
// turn the line red, while 30 make 120 and leave the colour to the lateness. The elapsed time must
// not be zero, which net_stats_lines checks before calling.
StatsLine clock_line(const ClockFigures& clock, double late_ms) {
  double rate = static_cast<double>(clock.ticks) / clock.elapsed_s;
  uint32_t colour = std::abs(rate - 120) > 3 ? STATS_RED
                    : late_ms <= 2          ? STATS_GREEN
                    : late_ms <= 8          ? STATS_YELLOW
                                            : STATS_RED;
  return {format("CLOCK %3.0f/S  LATE %3.0f MS", rate, late_ms), colour};
}

void add_peer_lines(std::vector<StatsLine>& lines, const PeerStats& peers) {
  lines.push_back({format("NET %s  %u PLAYER%s", peers.is_host ? "HOST" : "GUEST", unsigned{peers.player_count},
                          peers.player_count == 1 ? "" : "S"),
                   STATS_WHITE});
  size_t shown = std::min(peers.rows.size(), STATS_PEER_ROWS);
  for (size_t i = 0; i < shown; ++i) {
    const PeerStatsRow& row = peers.rows[i];
    // Silence outranks ping, because the last ping says little about a peer that has stopped
    // answering. Silence of 1500 ms keeps the ping's colour and only adds the red SILENT line
    // below; past 2000 ms the row itself turns red as well.
    uint32_t colour = row.silent_ms > 2000 ? STATS_RED
                      : row.ping_ms < 61   ? STATS_GREEN
                      : row.ping_ms < 151  ? STATS_YELLOW
                                           : STATS_RED;
    std::string name = left_aligned(hud_font_text(row.name, PEER_NAME_CHARS), PEER_NAME_CHARS);
    lines.push_back({name + format(" %4u MS  RESENT %3u", row.ping_ms, row.resend_count), colour});
    if (row.silent_ms > 1000)
      lines.push_back({format("  SILENT %.1f S", static_cast<double>(row.silent_ms) / 1000), STATS_RED});
  }
}

// The lines as last built, rebuilt at most four times a second from the
// frame's snapshot of the network game. The cache lock is held over the
// frame read: that order is the only one.
std::vector<StatsLine> current_lines(StatsInstant now, const std::optional<PeerStats>& peers) {
  std::lock_guard<std::mutex> hold(NET_STATS_CACHE_LOCK);
  // A fresh cache is returned whatever the new snapshot says, so a change among the peers can take
  // up to 250 ms to show.
  if (NET_STATS_CACHE && now - NET_STATS_CACHE->built_at < REBUILD_PERIOD) return NET_STATS_CACHE->lines;
  uint64_t ticks = TICK_COUNT.load();
  std::optional<ClockFigures> clock;
  // The first build has no earlier tick count to compare with, so it leaves the clock figures out.
  // After the panel was hidden, the next build averages the rate over the whole time since the
  // last one.
  if (NET_STATS_CACHE) {
    clock = ClockFigures{std::chrono::duration<double>(now - NET_STATS_CACHE->built_at).count(),
                         ticks - NET_STATS_CACHE->tick_count};
    if (clock->elapsed_s <= 0) clock.reset();
  }
  FrameFigures frames;
  {
    std::lock_guard<std::mutex> hold_frames(FRAME_TIMES_LOCK);
    frames = frame_figures(FRAME_TIMES, now);
  }
  // Reading and zeroing in one step makes each build report the worst lateness since the one
  // before, and loses no value stored in between.
  uint64_t late_us = TICK_MAX_LATE_US.exchange(0);
  NET_STATS_CACHE = StatsCache{net_stats_lines(frames, clock, late_us, peers), now, ticks};
  return NET_STATS_CACHE->lines;
}

}  // namespace

void keep_recent_frame(std::deque<StatsInstant>& times, StatsInstant now) {
  times.push_back(now);
  while (!times.empty() && now - times.front() > FRAME_WINDOW) times.pop_front();
}

void record_frame_time() {
  std::lock_guard<std::mutex> hold(FRAME_TIMES_LOCK);
  // The clock is read with the lock held, which keeps the stored instants in order even if several
  // threads record.
  keep_recent_frame(FRAME_TIMES, StatsClock::now());
}

void toggle_net_stats() {
  NET_STATS_VISIBLE = NET_STATS_VISIBLE ? 0 : 1;
  net_log(std::string("hud: ") + (NET_STATS_VISIBLE ? "on" : "off"));
}

bool net_stats_visible() { return NET_STATS_VISIBLE != 0; }

// The two figures cover different spans: the count takes the last second, the worst gap the whole
// history passed in. Instants at 0, 16 and 50 ms, seen at 50 ms, give 3 frames and a worst gap of
// 34 ms; fewer than two instants give 0.
FrameFigures frame_figures(const std::deque<StatsInstant>& times, StatsInstant now) {
  FrameFigures figures;
  figures.fps = static_cast<size_t>(
      std::count_if(times.begin(), times.end(), [&](StatsInstant t) { return now - t <= 1s; }));
  for (size_t i = 1; i < times.size(); ++i)
    figures.worst_ms =
        std::max(figures.worst_ms, std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
  return figures;
}

std::vector<StatsLine> net_stats_lines(const FrameFigures& frames, const std::optional<ClockFigures>& clock,
                                       uint64_t late_us, const std::optional<PeerStats>& peers) {
  std::vector<StatsLine> lines{frames_line(frames)};
  if (clock && clock->elapsed_s > 0) lines.push_back(clock_line(*clock, static_cast<double>(late_us) / 1000));
  if (peers) add_peer_lines(lines, *peers);
  lines.push_back({"CTRL+I HIDES THIS", STATS_GREY});
  return lines;
}

void draw_net_stats_panel(const PictureView& picture, const PictureArea& area, const std::vector<StatsLine>& lines,
                          std::optional<uint8_t> player_count) {
  size_t scale = std::max<size_t>(area.height / 560, 1);
  size_t widest = 0;
  for (const StatsLine& line : lines) widest = std::max(widest, char_count(line.text));
  size_t text_width = 8 * scale * widest;
  // The shading is the text plus 4 units on either side, and 4 more units stay clear at the right
  // edge of the area.
  size_t panel_width = text_width + 12 * scale;
  // Falls back to 0 when the panel is wider than the room, since the unsigned difference would
  // wrap.
  size_t left = area.x + area.width >= panel_width ? area.x + area.width - panel_width : 0;
  // The game's name bar takes one row for every four players.
  size_t band = 0;
  // Rounds up to whole rows and counts no players as one. Five players in an area 800 high give 2
  // rows and a band of 800 * 2 * 19 / 400 = 76 pixels.
  if (player_count) band = area.height * ((std::max<size_t>(*player_count, 1) + 3) / 4) * 19 / 400;
  size_t top = area.y + band;
  for_each_pixel_in(picture, left, top + 4 * scale, 8 * scale + text_width, lines.size() * 10 * scale + 6 * scale,
                    [](uint32_t& p) { p = quarter_channels(p); });
  for (size_t k = 0; k < lines.size(); ++k)
    draw_text_8x8(picture, left + 4 * scale, top + 7 * scale + 10 * scale * k, lines[k].text, lines[k].colour, scale);
}

void draw_net_stats(const PictureView& picture, const PictureArea& area) {
  if (!NET_STATS_VISIBLE) return;
  // One snapshot serves both the lines and the height of the name band; the band follows it at
  // once, even while the lines come from the cache.
  std::optional<PeerStats> peers = peer_stats();
  std::vector<StatsLine> lines = current_lines(StatsClock::now(), peers);
  draw_net_stats_panel(picture, area, lines, peers ? std::optional<uint8_t>(peers->player_count) : std::nullopt);
}

// The locks are taken one after the other, never together, so this cannot clash with the order in
// current_lines.
void reset_net_stats_for_tests() {
  {
    std::lock_guard<std::mutex> hold(NET_STATS_CACHE_LOCK);
    NET_STATS_CACHE.reset();
  }
  std::lock_guard<std::mutex> hold(FRAME_TIMES_LOCK);
  FRAME_TIMES.clear();
}

}  // namespace tolmar
