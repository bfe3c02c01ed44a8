// After a level: the multiplayer totals of a match, and in a game of one
// player the level's statistics (time against par, enemies and secrets)
// with their tally sounds and the animated figure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "engine/frame_end.h"
#include "engine/screen_capture.h"
#include "platform/input.h"
#include "player/frags.h"
#include "sound/sound_settings.h"
#include "view/fonts.h"
#include "view/menus.h"
#include "view/screen_steps.h"
#include "view/screens.h"

namespace tolmar {

namespace {

// Draws the match totals and the one-player statistics. The totals are a single still picture that
// waits for a key. The statistics are redrawn whole each frame from the clock, so lines appear as
// it passes fixed counts, and a key works by setting it forward. What the clock cannot tell, which
// sounds have been played, is kept in a stage number that starts at 0 and climbs to 7; each part
// waits for the value that the part before it leaves.
constexpr int16_t TOTALS_PANEL = 2456;
constexpr int16_t TOTALS_LOGO = 2499;
constexpr int16_t TOTALS_BADGE = 2503;
constexpr uint8_t SMALL_TEXT_FLAGS = 154;
constexpr uint8_t SCREENSHOT_SCAN = 88;
constexpr int32_t NO_MUSIC_DEVICE = 13;
constexpr int32_t TALLY_SOUND = 14;
constexpr int32_t END_MUSIC_SOUND = 249;
// Past the tallies the clock jumps here: the figure's closing animation.
constexpr int32_t CLOSING_CLOCK = 1000000000;
constexpr int32_t CLOSING_CLOCKS = 319;
// Past the last line's threshold of 601, so that a jump here shows them all.
constexpr int32_t ALL_LINES_CLOCK = 780;

// The statistics pictures of an episode.
struct StatisticsArt {
  // The members a and b are the poses while the tallies run, c and d those of the closing
  // animation.
  int16_t background, a, b, c, d;
};
constexpr StatisticsArt USUAL_ART = {3240, 3242, 3241, 3244, 3243};
constexpr StatisticsArt SECOND_EPISODE_ART = {3245, 3247, 3246, 3249, 3248};

const StatisticsArt& art() { return game_settings.episode == 1 ? SECOND_EPISODE_ART : USUAL_ART; }

bool music_on() { return music_toggle != 0 && music_device != NO_MUSIC_DEVICE; }

// A text of a fixed-size table row, never read past its end.
std::string row_text(const char* row, size_t size) { return std::string(row, strnlen(row, size)); }

// The level just finished: the game has moved `level` on to the next one
// by now, and kept the finished one as return_level - 1.
int32_t finished_level_slot() {
  const GameSettings& g = game_settings;
  // In the first episode a return_level of 1 gives slot 0. A slot outside the table becomes -1,
  // which callers turn into an empty title or times of 0.
  int32_t slot = g.episode * LEVELS_PER_VOLUME + g.return_level - 1;
  return slot >= 0 && slot < LEVEL_TABLE_SIZE ? slot : -1;
}

std::string finished_level_title() {
  int32_t slot = finished_level_slot();
  return slot < 0 ? std::string() : row_text(level_titles[slot], TITLE_BYTES);
}

void text(int16_t x, int16_t y, const std::string& words) {
  draw_proportional_text(x, y, words.c_str(), 0, TEXT_FLAGS);
}

void small(int16_t x, int16_t y, const std::string& words, uint8_t remap) {
  draw_small_text(x, y, words.c_str(), remap, SMALL_TEXT_FLAGS);
}

// F12 held on a waiting screen: released, and the screen saved.
void screenshot_if_asked() {
  if (!key_down[SCREENSHOT_SCAN]) return;
  key_down[SCREENSHOT_SCAN] = 0;
  char name[] = "brax0000.pcx";
  (void)capture_screen_pcx(name, 0);
}

PlayerState& local() { return players[valid_player(local_player) ? local_player : 0]; }

std::string totals_heading() {
  if (frag_limit_winner < 0 || !valid_player(frag_limit_winner)) return "MULTIPLAYER TOTALS";
  std::string name = row_text(game_settings.player_names[frag_limit_winner], PLAYER_NAME_SIZE);
  if (name.empty()) return "PLAYER " + std::to_string(frag_limit_winner + 1) + " WINS!";
  return name + " WINS!";
}

void draw_totals_row(int32_t i, int32_t n) {
  int16_t y = static_cast<int16_t>(90 + 7 * i);
  small(30, y, std::to_string(i + 1), 0);
  std::string name = row_text(game_settings.player_names[i], PLAYER_NAME_SIZE);
  if (!name.empty()) small(38, y, name, players[i].color_palette);
  int32_t total = 0;
  for (int32_t j = 0; j < n; ++j) {
    // Column j is the player killed. The heading and the deaths row repeat this spacing, so the
    // three must change together.
    int16_t x = static_cast<int16_t>(92 + 23 * j);
    if (j == i) {
      small(x, y, tally_text(players[i].self_kills, 4), 2);
      // Self-kills count against the total: 5 and 3 frags with 2 self-kills give 6.
      total -= players[i].self_kills;
    } else {
      small(x, y, tally_text(frag_table[i][j], 4), 0);
      total += frag_table[i][j];
    }
  }
  small(285, y, tally_text(total, 4), 2);
}

void draw_deaths_row(int32_t n) {
  for (int32_t j = 0; j < n; ++j) {
    int32_t deaths = players[j].self_kills;
    for (int32_t k = 0; k < n; ++k) deaths += frag_table[k][j];
    small(static_cast<int16_t>(92 + 23 * j), 152, tally_text(deaths, 4), 2);
  }
  constexpr int16_t DEATHS_TILES[] = {3107, 3108, 3104, 3123, 3111, 3122};
  for (int32_t k = 0; k < 6; ++k) put_tile(45 + 4 * k, 152, DEATHS_TILES[k], 0, 8, SMALL_TEXT_FLAGS, whole_frame());
}

void show_totals() {
  if (music_on()) play_global_sound(END_MUSIC_SOUND);
  draw_totals_table();
  finish_frame();
  fade_darkness(DARKNESS_BLACK, 0, 7);
  wait_for_key();
  screenshot_if_asked();
}

void draw_statistics_titles() {
  draw_big_font_text(SCREEN_CENTRE_X, 14, 0, 0, finished_level_title().c_str());
  draw_big_font_text(SCREEN_CENTRE_X, 30, 0, 0, "COMPLETED");
  text(SCREEN_CENTRE_X, 192, "PRESS ANY KEY TO CONTINUE");
}

void draw_figure(int32_t t, int32_t& stage, bool& leave) {
  const StatisticsArt& a = art();
  if (t >= CLOSING_CLOCK && t <= CLOSING_CLOCK + CLOSING_CLOCKS) {
    // Steps of 16 counts, 15 to a round. CLOSING_CLOCK itself gives 10, where nothing is drawn, so
    // 0 first comes 80 counts later and the 320 counts end with that one full round.
    int32_t q = (t / 16) % 15;
    if (q == 0 || q == 1 || q == 4 || q == 5) draw_picture(199, 31, a.d, FIGURE_FLAGS);
    if (q == 2 || q == 3) draw_picture(199, 31, a.c, FIGURE_FLAGS);
    // The secrets leave stage 6; moving on to 7 plays the two sounds once although this step lasts
    // 16 counts.
    if (q == 0 && stage == 6) {
      constexpr int32_t REMARKS[] = {195, 196, 197, 199};
      play_global_sound(169);
      // Display only: the C library's numbers, never the game's generator.
      play_global_sound(REMARKS[std::rand() & 3]);
      stage = 7;
    }
    return;
  }
  // Reached when the closing animation has run out. An idle screen is sent back to 1024 from 10241
  // on and so normally stays below this.
  if (t > 10360) {
    leave = true;
    return;
  }
  // Each pose lasts 32 counts: clock 70 gives 2. Pose 0 leaves the background alone.
  int32_t pose = (t >> 5) & 3;
  if (pose == 2) draw_picture(199, 31, a.a, FIGURE_FLAGS);
  if (pose == 1 || pose == 3) draw_picture(199, 31, a.b, FIGURE_FLAGS);
}

void draw_times(int32_t t, int32_t& stage) {
  if (t <= 180) return;
  text(10, 68, "Your Time:");
  text(10, 78, "Par time:");
  text(10, 87, "Tarnwells' Time:");
  if (t < 241) {
    if (stage < 2) stage = 1;
    return;
  }
  // Also taken from stage 0, when a key has moved the clock past the first threshold.
  if (stage < 2) {
    play_global_sound(TALLY_SOUND);
    stage = 2;
  }
  int32_t slot = finished_level_slot();
  text(151, 69, statistics_time_text(local().level_tics));
  text(151, 78, statistics_time_text(slot < 0 ? 0 : level_par_times[slot]));
  text(151, 87, statistics_time_text(slot < 0 ? 0 : level_maker_times[slot]));
}

void draw_enemies(int32_t t, int32_t& stage) {
  if (t <= 360) return;
  text(10, 103, "Enemies Killed:");
  text(10, 112, "Enemies Left:");
  // A jump of the clock to 780 plays both sounds in one frame and skips stage 3.
  if (stage == 2) {
    play_global_sound(244);
    if (t < 421) {
      stage = 3;
    } else {
      play_global_sound(TALLY_SOUND);
      stage = 4;
    }
  }
  if (stage == 3 && t >= 421) {
    play_global_sound(TALLY_SOUND);
    stage = 4;
  }
  if (t < 421) return;
  const PlayerState& p = local();
  text(150, 102, tally_text(p.enemies_killed, 3));
  // From skill 4 on no number is shown; below it, more kills than the total read as 0 left.
  if (game_settings.skill < 4)
    text(150, 112, tally_text(std::max(0, p.enemies_total - p.enemies_killed), 3));
  else
    text(150, 112, "N/A");
}

void draw_secrets(int32_t t, int32_t& stage) {
  if (t < 541) return;
  text(10, 129, "Secrets Found:");
  text(10, 139, "Secrets Missed:");
  if (t < 601) {
    if (stage == 4) stage = 5;
    return;
  }
  // Stage 4 is still possible here when the clock jumped over the span that sets 5.
  if (stage == 4 || stage == 5) {
    play_global_sound(TALLY_SOUND);
    stage = 6;
  }
  const PlayerState& p = local();
  text(150, 129, tally_text(p.secrets_found, 3));
  text(150, 139, tally_text(p.secrets_total - p.secrets_found, 3));
}

// A key on the statistics: the first shows every line at once, the next
// starts the figure's closing animation. Keys before the screen settled do
// nothing.
void take_statistics_key() {
  if (!key_typed()) return;
  if (clock_now() < 121) {
    flush_key_chars();
    return;
  }
  screenshot_if_asked();
  if (clock_now() < ALL_LINES_CLOCK) {
    // Flushed so that the closing animation takes a second key.
    flush_key_chars();
    set_clock(ALL_LINES_CLOCK);
  } else if (clock_now() < CLOSING_CLOCK) {
    set_clock(CLOSING_CLOCK);
  }
}

void show_statistics() {
  draw_picture(0, 0, art().background, FIGURE_FLAGS);
  draw_statistics_titles();
  if (music_on()) play_global_sound(END_MUSIC_SOUND);
  finish_frame();
  flush_key_chars();
  fade_darkness(DARKNESS_BLACK, 0, 1);
  set_clock(0);
  int32_t stage = 0;
  bool first = true;
  while (local().flow_flags & FLOW_LEVEL_DONE) {
    // Shows what the previous pass drew; before the first pass the opening frame has been shown
    // already.
    if (!first) finish_frame();
    first = false;
    if (!draw_statistics_frame(clock_now(), stage)) return;
    take_statistics_key();
  }
}

}  // namespace

std::string statistics_time_text(int32_t tics) {
  int32_t v = std::max(0, tics);
  char out[8];
  // There are 26 tics to a second, so 2000 tics give 01:16. Minutes wrap after 59: a full hour
  // reads 00:00 again.
  std::snprintf(out, sizeof out, "%02d:%02d", (v / 1560) % 60, (v / 26) % 60);
  return out;
}

std::string tally_text(int32_t value, int32_t width) {
  // At most 9 digits, as ten to the 9th still fits in 32 bits.
  int32_t top = 1, digits = std::clamp(width, 1, 9);
  for (int32_t i = 0; i < digits; ++i) top *= 10;
  // The minus sign takes one place: width 3 allows -99 to 999, width 1 nothing below 0.
  int32_t bottom = digits > 1 ? -(top / 10 - 1) : 0;
  char out[16];
  std::snprintf(out, sizeof out, "%-*d", digits, std::clamp(value, bottom, top - 1));
  return out;
}

bool draw_statistics_frame(int32_t t, int32_t& stage) {
  draw_picture(0, 0, art().background, FIGURE_FLAGS);
  bool leave = false;
  draw_figure(t, stage, leave);
  if (leave) return false;
  draw_statistics_titles();
  // This order lets a single frame after a jump go through stages 2, 4 and 6.
  draw_times(t, stage);
  draw_enemies(t, stage);
  draw_secrets(t, stage);
  // Back to a clock still past every line's threshold, so that the screen can idle on with all
  // lines shown and the figure's cycle in step.
  if (t >= 10241 && t <= 20479) set_clock(1024);
  return true;
}

void draw_totals_table() {
  int32_t n = std::clamp(players_at_start, 0, MAX_PLAYERS);
  put_tile(0, 0, TOTALS_PANEL, 16, 0, PICTURE_FLAGS, whole_frame());
  draw_picture(160, 34, TOTALS_LOGO, CENTRED_FLAGS);
  draw_picture(260, 36, TOTALS_BADGE, CENTRED_FLAGS);
  text(SCREEN_CENTRE_X, 60, totals_heading());
  text(SCREEN_CENTRE_X, 68, finished_level_title());
  text(SCREEN_CENTRE_X, 165, "PRESS ANY KEY TO CONTINUE");
  small(23, 80, "   NAME                                           KILLS", 8);
  for (int32_t j = 0; j < n; ++j) small(static_cast<int16_t>(92 + 23 * j), 80, tally_text(j + 1, 4), 3);
  for (int32_t i = 0; i < n; ++i) draw_totals_row(i, n);
  draw_deaths_row(n);
}

// A match of several that is not cooperative gets the totals; the statistics follow only with
// player_count at 1 or less and a mode other than 1. In other games the same two tests decide
// between the statistics and nothing.
void show_totals_and_statistics(uint8_t mode) {
  const GameSettings& g = game_settings;
  if (players_at_start > 1 && g.game_mode != GAME_MODE_COOPERATIVE) {
    show_totals();
    if (mode == 1 || g.player_count > 1) return;
    fade_out();
  } else if (mode == 1 || g.player_count > 1) {
    return;
  }
  show_statistics();
}

}  // namespace tolmar
