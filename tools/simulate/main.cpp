// Runs the actors of one map under a compiled script for a number of ticks
// through the game's own tick, with no window, no sound and empty inputs,
// and prints what the scripts' 'debug' says, the game's state hash after
// every tick and, at the end, a hash of the sectors and walls and the count
// of actors left of each picture. Builds made
// with other optimisation levels or sanitizers must print the same lines:
// the first piece of the lockstep checks.
//
//   tolmar_simulate ARCHIVE MAP SCRIPT [TICKS]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "game/state_log.h"
#include "platform/input.h"
#include "player/hit_reactions.h"
#include "player/sector.h"
#include "runtime/grp.h"

namespace {

using namespace tolmar;

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s ARCHIVE MAP SCRIPT [TICKS]\n", program);
  return 2;
}

// The compiler asks before it falls back to the archive's script; no.
void answer_no(uint8_t) {
  if (input_state().key_chars.empty()) push_key_char('n');
}

// A one-player game at skill 2, before the level is entered (its sprites
// count the level's enemies).
void start_one_player_game() {
  std::memset(players, 0, sizeof players);
  start_player_chain(1);
  game_settings.player_count = 1;
  game_settings.skill = 2;
  local_player = 0;
  viewed_player = 0;
}

// The next tick's record of the one player: empty, as nobody presses a key.
void supply_empty_input() {
  input_ring[input_ring_row(tics_run)][0] = InputRecord{};
  input_ring_end[0] = tics_run + 1;
}

// How many awake or dormant actors of each picture are left, by picture.
void print_actor_census() {
  std::map<int16_t, int32_t> census;
  for (const SpriteRecord& s : sprites) {
    if (s.statnum == 1 || s.statnum == 2) census[s.picnum] += 1;
  }
  for (const auto& [picture, count] : census) std::printf("actors %d %d\n", picture, count);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage(argv[0]);
  int32_t ticks = argc == 5 ? std::atoi(argv[4]) : 300;
  if (ticks < 0) return usage(argv[0]);
  if (group_add_archive(argv[1]) < 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  load_tables_file();
  if (load_art_files("tiles000.art") != 0) {
    std::fprintf(stderr, "cannot load the art files of %s\n", argv[1]);
    return 1;
  }
  script_from_group_only = 1;
  set_platform_service_hook(answer_no);
  compile_startup_script(argv[3]);
  if (script_errors != 0) return 1;
  install_player_resets();
  install_hit_reactions();
  install_sector_routines();
  start_one_player_game();
  if (!enter_level_map(argv[2], FLOW_IN_GAME)) {
    std::fprintf(stderr, "cannot load the map %s\n", argv[2]);
    return 1;
  }
  for (int32_t tick = 1; tick <= ticks; ++tick) {
    supply_empty_input();
    run_game_tic();
    std::printf("tick %d %016" PRIx64 "\n", tics_run, simulation_state_hash());
  }
  std::printf("world %016" PRIx64 "\n", world_hash());
  print_actor_census();
  std::fflush(stdout);
  release_art_files();
  group_close_archives();
  return 0;
}
