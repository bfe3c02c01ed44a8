// Times the game's whole frame on one core: each sample level and the large
// map entered as the game enters a level, the player turning on his start
// spot, at 320 x 200, 1280 x 800 and 1600 x 1200. Per frame it times the
// tick, the frame view (with, at the same eye, the opaque pass and the
// masked pass apart), the overlay pass with the status bar, and the
// presentation into a 1920 x 1080 window surface (SDL's dummy driver).
// Each figure is printed in milliseconds and in frame fills: the best time
// of filling one frame with memset, measured in the same run. Then the tick
// alone with sixteen players on the first sample level, and the goals.
//
//   tolmar_framebench [ARCHIVE] [REPEATS] [MAP]
//
// MAP measures that map alone (for profiling).
// Meant for a release build; run it on a quiet core (taskset -c N).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "engine/engine_startup.h"
#include "engine/palette.h"
#include "engine/render_masked.h"
#include "engine/render_view.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/level_entry.h"
#include "game/level_setup.h"
#include "game/level_state.h"
#include "game/palette_lookups.h"
#include "game/player_resets.h"
#include "game/setup.h"
#include "game/simulation_slots.h"
#include "game/prediction.h"
#include "game/view_hooks.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "player/hit_reactions.h"
#include "player/local_input.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "player/shooting.h"
#include "bench_clock.h"
#include "runtime/grp.h"
#include "view/frame_view.h"
#include "view/overlay_pass.h"
#include "view/sprite_frames.h"

namespace {

using namespace tolmar;
using benchclock::Clock;
using benchclock::fill_milliseconds;
using benchclock::milliseconds;

constexpr int32_t WARM_FRAMES = 8;
constexpr int32_t FRAMES = 64;
constexpr int32_t CROWD_TICKS = 240;
constexpr int32_t CROWD = 16;
constexpr int32_t WHOLE = 65536;  // the view's interpolation fraction
constexpr int8_t TURN = 12;       // a full turn in about 85 ticks

const char* const MAPS[] = {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP", "LEVEL1.MAP", "TLARGE.MAP"};
const char* const LARGE_MAP = "TLARGE.MAP";

struct Size {
  int32_t width, height;
};
const Size SIZES[] = {{320, 200}, {1280, 800}, {1600, 1200}};
const Size GOAL_SIZE = {1600, 1200};

// The parts of a frame, in the order they run.
enum Part { TICK, OPAQUE, MASKED, VIEW, OVERLAY, PRESENT, PARTS };
const char* const PART_NAMES[PARTS] = {"tick", "opaque", "masked", "view", "overlay", "present"};

struct Times {
  double ms[PARTS] = {};
  uint64_t pictures = 14695981039346656037ull;  // FNV-1a of every frame measured
  double frame() const { return ms[TICK] + ms[VIEW] + ms[OVERLAY] + ms[PRESENT]; }
};



// The script compiler asks before it falls back to the archive's script; no.
void answer_no(uint8_t) {
  if (input_state().key_chars.empty()) push_key_char('n');
}

// What the game's start-up installs for the tick and the view, without its
// exits, input pump or sound.
void install_game_routines() {
  install_simulation_slots();
  set_sector_hooks({&render_viewscreen_into_tile, &carry_predicted_player});
  install_view_hooks();
}

bool start(const std::string& archive) {
  // No window or sound device of this machine: a window surface in memory.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("TOLMAR_WINDOW", "0,0,1920,1080,0", 1);
  if (group_add_archive(archive.c_str()) < 0) {
    std::fprintf(stderr, "tolmar_framebench: cannot open %s\n", archive.c_str());
    return false;
  }
  init_platform();
  if (start_engine() != 0 || load_art_files("tiles000.art") != 0) {
    std::fprintf(stderr, "tolmar_framebench: cannot start the engine on %s\n", archive.c_str());
    return false;
  }
  load_tables_file();
  script_from_group_only = 1;
  set_platform_service_hook(answer_no);
  compile_startup_script("GAME.CON");
  if (script_errors != 0) return false;
  install_game_routines();
  set_setup_defaults();  // the settings of a fresh setup file: full detail, the status bar
  if (set_video_mode(1, SIZES[0].width, SIZES[0].height) < 0) return false;
  load_palette_lookups();
  apply_brightness(0, base_palette);
  return true;
}

// A game of `count` players (one machine each, player 0 here) entering the
// map at skill 2 with the view of a new game; false when the map is missing.
bool enter(const char* map, int32_t count) {
  std::memset(players, 0, sizeof players);
  for (PlayerState& p : players) p.sprite = -1;
  start_player_chain(count);
  game_settings.player_count = count;
  game_settings.game_mode = game_settings.game_mode_choice = count > 1 ? 1 : 0;
  game_settings.skill = 2;
  local_player = viewed_player = 0;
  choose_user_map(map);
  game_settings.skill_choice = 2;
  start_game_state(0, static_cast<uint8_t>(game_settings.level_choice), 2);
  clear_input_ring();
  std::string message;
  if (!enter_level_state(FLOW_IN_GAME, &message)) {
    std::fprintf(stderr, "tolmar_framebench: %s\n", message.c_str());
    return false;
  }
  update_view_window();
  return true;
}

// Every player turns; the odd ones walk a little as well.
void supply_inputs() {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    InputRecord& in = input_ring[input_ring_row(tics_run)][p];
    in = InputRecord{};
    in.turn = TURN;
    if (p & 1) in.move_x = 200;
    input_ring_end[p] = tics_run + 1;
  }
}

// One frame as the game draws it, each part timed; the frame's pixels are
// folded into `pictures`.
void run_frame(Times& frame, uint64_t& pictures) {
  auto t0 = Clock::now();
  supply_inputs();
  run_game_tic();
  auto t1 = Clock::now();
  // The opaque and the masked pass (with the sprites' frames chosen) at the
  // frame's eye, apart; the frame view then draws over them as the game
  // does, with whatever else its view holds (a mirror, linked rooms).
  const ViewEye eye = interpolated_eye(viewed_player, WHOLE);
  render_view(eye.x, eye.y, eye.z, eye.angle, eye.pitch, eye.sector);
  auto t2 = Clock::now();
  choose_sprite_frames(eye.x, eye.y, eye.angle, WHOLE);
  draw_masked_pass();
  auto t3 = Clock::now();
  draw_view(viewed_player, WHOLE);
  auto t4 = Clock::now();
  draw_overlay(WHOLE);
  auto t5 = Clock::now();
  copy_frame_into_platform(frame_pixels, frame_bytes_per_line, frame_width, frame_height);
  auto t6 = Clock::now();
  frame.ms[TICK] = milliseconds(t1 - t0);
  frame.ms[OPAQUE] = milliseconds(t2 - t1);
  frame.ms[MASKED] = milliseconds(t3 - t2);
  frame.ms[VIEW] = milliseconds(t4 - t3);
  frame.ms[OVERLAY] = milliseconds(t5 - t4);
  frame.ms[PRESENT] = milliseconds(t6 - t5);
  for (int32_t y = 0; y < frame_height; ++y) {
    const uint8_t* row = frame_pixels + static_cast<size_t>(y) * frame_bytes_per_line;
    for (int32_t x = 0; x < frame_width; ++x) pictures = (pictures ^ row[x]) * 1099511628211ull;
  }
}

// Each part's time per frame: the level is entered afresh for every repeat,
// so that each draws the same frames, and every frame's part keeps its best
// time of the repeats (other work on the machine only ever adds time); the
// mean of those over the frames.
bool measure(const char* map, int32_t repeats, Times* result) {
  std::vector<Times> best(FRAMES);
  for (Times& t : best)
    for (double& ms : t.ms) ms = 1e9;
  for (int32_t r = 0; r < repeats; ++r) {
    if (!enter(map, 1)) return false;
    Times frame;
    uint64_t pictures = Times{}.pictures;
    for (int32_t i = 0; i < WARM_FRAMES; ++i) run_frame(frame, pictures);
    pictures = Times{}.pictures;
    for (int32_t i = 0; i < FRAMES; ++i) {
      run_frame(frame, pictures);
      for (int32_t part = 0; part < PARTS; ++part) best[i].ms[part] = std::min(best[i].ms[part], frame.ms[part]);
    }
    // The same frames every time, or the figures compare different work.
    if (r > 0 && result->pictures != pictures) std::fprintf(stderr, "tolmar_framebench: %s drew other frames\n", map);
    result->pictures = pictures;
  }
  for (int32_t part = 0; part < PARTS; ++part) {
    double sum = 0;
    for (const Times& t : best) sum += t.ms[part];
    result->ms[part] = sum / FRAMES;
  }
  return true;
}

// The mean time of a tick with sixteen players, each tick's best of the
// repeats; negative when the map cannot be entered or not every player
// stands in it.
double crowd_tick_milliseconds(const char* map, int32_t repeats) {
  std::vector<double> best(CROWD_TICKS, 1e9);
  for (int32_t r = 0; r < repeats; ++r) {
    if (!enter(map, CROWD)) return -1;
    int32_t standing = 0;
    for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) standing += players[p].sprite >= 0;
    if (standing != CROWD) {
      std::fprintf(stderr, "tolmar_framebench: %d of %d players in %s\n", standing, CROWD, map);
      return -1;
    }
    for (int32_t i = 0; i < WARM_FRAMES; ++i) {
      supply_inputs();
      run_game_tic();
    }
    for (int32_t i = 0; i < CROWD_TICKS; ++i) {
      auto t0 = Clock::now();
      supply_inputs();
      run_game_tic();
      best[i] = std::min(best[i], milliseconds(Clock::now() - t0));
    }
  }
  double sum = 0;
  for (double ms : best) sum += ms;
  return sum / CROWD_TICKS;
}

struct Row {
  const char* map;
  Size size;
  double fill;
  Times times;
};

void print_row(const Row& row) {
  std::printf("%-10s %4dx%-4d %7.4f", row.map, row.size.width, row.size.height, row.fill);
  for (int32_t part = 0; part < PARTS; ++part)
    std::printf(" %7.3f %6.1f", row.times.ms[part], row.times.ms[part] / row.fill);
  std::printf(" %7.3f %6.1f  %016llx\n", row.times.frame(), row.times.frame() / row.fill,
              static_cast<unsigned long long>(row.times.pictures));
}

void print_goal(const char* what, double value, const char* unit, double limit, bool under) {
  std::printf("goal %-48s %9.3f %-5s %s %7.3f  %s\n", what, value, unit, under ? "<" : "<=", limit,
              (under ? value < limit : value <= limit) ? "met" : "NOT MET");
}

void print_goals(const std::vector<Row>& rows, double crowd_ms) {
  std::printf("\n");
  for (const Row& row : rows) {
    if (row.size.width != GOAL_SIZE.width || row.size.height != GOAL_SIZE.height) continue;
    const bool large = std::strcmp(row.map, LARGE_MAP) == 0;
    std::string name = std::string(row.map) + ": view at 1600x1200, fills";
    print_goal(name.c_str(), row.times.ms[VIEW] / row.fill, "fills", large ? 80 : 40, false);
    name = std::string(row.map) + ": presentation, fills";
    print_goal(name.c_str(), row.times.ms[PRESENT] / row.fill, "fills", 15, false);
    name = std::string(row.map) + ": whole frame at 1600x1200";
    print_goal(name.c_str(), row.times.frame(), "ms", 1.7, true);
  }
  print_goal("tick with sixteen players", crowd_ms, "ms", 0.5, true);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string archive = argc > 1 ? argv[1] : "TOLMAR.GRP";
  const int32_t repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const char* only_map = argc > 3 ? argv[3] : nullptr;
  benchclock::stay_on_one_core();
  if (!start(archive)) return 1;
  std::printf("%-10s %-9s %7s", "map", "frame", "fill ms");
  for (const char* name : PART_NAMES) std::printf(" %7s %6s", name, "fills");
  std::printf(" %7s %6s  %-16s\n", "frame", "fills", "pictures");
  std::vector<Row> rows;
  for (const Size& size : SIZES) {
    if (set_video_mode(1, size.width, size.height) < 0) return 1;
    const double fill = fill_milliseconds(static_cast<size_t>(size.width) * size.height);
    for (const char* map : MAPS) {
      if (only_map && std::strcmp(only_map, map) != 0) continue;
      Row row{map, size, fill, {}};
      if (!measure(map, repeats, &row.times)) return 1;
      print_row(row);
      rows.push_back(row);
    }
  }
  if (set_video_mode(1, GOAL_SIZE.width, GOAL_SIZE.height) < 0) return 1;
  const double crowd_ms = crowd_tick_milliseconds(MAPS[0], repeats);
  if (crowd_ms < 0) return 1;
  std::printf("\n%-10s %d players: tick %.3f ms\n", MAPS[0], CROWD, crowd_ms);
  print_goals(rows, crowd_ms);
  std::fflush(stdout);
  release_art_files();
  group_close_archives();
  return 0;
}
