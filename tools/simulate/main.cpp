// Runs the actors of one map under a compiled script for a number of ticks
// through the game's own tick, with no window, no sound and empty inputs,
// and prints what the scripts' 'debug' says, the game's state hash after
// every tick and, at the end, a hash of the sectors and walls, the number of
// sprites in use and the count of actors and of standing objects left of
// each picture. Builds made
// with other optimisation levels or sanitizers, or for other processors,
// must print the same lines: the first piece of the lockstep checks.
//
//   tolmar_simulate ARCHIVE MAP SCRIPT [TICKS [INPUTS]] [-- SWITCH...]
//
// The arguments after "--" are the game's own switches, read as the game
// reads them: "-- /q4 /a", for one, makes a game of four players on this
// machine of whom the three but the first are computer players, whose
// records the tick builds from their own generator.
//
// As in the game, TOLMAR_STATELOG=FILE writes the state log and
// TOLMAR_RANDOM_INPUT=SEED gives the player the test switch's generated
// controls instead of empty ones. INPUTS, when given, names a text file of
// the player's input instead: lines "FIRST LAST BUTTONS [MOVE_X MOVE_Y]" hold
// the buttons (decimal or 0x hex) and the walk in world axes on ticks FIRST to
// LAST of the run, a line "arm" gives the player every weapon with its full
// ammunition and "face ANGLE" turns him to the heading (0..2047) before the
// first tick; '#' starts a comment. The run then
// ends with the line "ammo A0 .. A11" of the player's ammunition and the
// line "player X Y SECTOR" of where he is.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <map>
#include <optional>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/movement.h"
#include "actors/player_record.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/command_line.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "game/random_input.h"
#include "game/state_log.h"
#include "platform/input.h"
#include "player/hit_reactions.h"
#include "player/sector.h"
#include "player/shooting.h"
#include "runtime/grp.h"

namespace {

using namespace tolmar;

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s ARCHIVE MAP SCRIPT [TICKS [INPUTS]] [-- SWITCH...]\n", program);
  return 2;
}

// The arguments split at "--": the program name with the driver's own, and
// the program name with the game's switches after it, null-terminated as
// the game's command line reads them.
struct Arguments {
  std::vector<char*> own;
  std::vector<char*> switches;
};

Arguments split_arguments(int argc, char** argv) {
  Arguments a;
  a.own.push_back(argv[0]);
  a.switches.push_back(argv[0]);
  bool game = false;
  for (int i = 1; i < argc; ++i) {
    if (!game && std::strcmp(argv[i], "--") == 0) {
      game = true;
      continue;
    }
    (game ? a.switches : a.own).push_back(argv[i]);
  }
  a.switches.push_back(nullptr);
  return a;
}

// The compiler asks before it falls back to the archive's script; no.
void answer_no(uint8_t) {
  if (input_state().key_chars.empty()) push_key_char('n');
}

// A game on this machine alone at skill 2, before the level is entered (its
// sprites count the level's enemies): one player, or as many as "/q" asks,
// in a chain on this one machine. False when a switch ends the game.
bool start_game(std::vector<char*>& switches) {
  std::memset(players, 0, sizeof players);
  game_settings.player_count = 1;
  if (read_command_line(static_cast<int32_t>(switches.size()) - 1, switches.data())) return false;
  game_settings.skill = 2;
  take_chosen_options();
  start_player_chain(game_settings.player_count);
  connection_list[0] = 1;
  local_player = 0;
  viewed_player = 0;
  return true;
}

// The sprite slots taken at the end, to see that nothing piles up.
int32_t sprites_in_use() {
  int32_t used = 0;
  for (const SpriteRecord& s : sprites) used += s.statnum != FREE_LIST ? 1 : 0;
  return used;
}

struct HeldButtons {
  int32_t first;
  int32_t last;
  uint32_t buttons;
  int16_t move_x;
  int16_t move_y;
};

struct InputPlan {
  bool arm = false;
  int32_t face = -1;  // the player's heading at the start, 0..2047; -1 keeps the map's
  std::vector<HeldButtons> held;
};

// Reads the plan; false with a message on the first line it cannot take.
bool read_input_plan(const char* path, InputPlan* plan) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return false;
  }
  std::string line;
  for (int32_t number = 1; std::getline(in, line); ++number) {
    std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "arm") {
      plan->arm = true;
      continue;
    }
    int32_t angle = -1;
    std::string rest;
    if (first == "face" && (words >> angle) && angle >= 0 && angle < 2048 && !(words >> rest)) {
      plan->face = angle;
      continue;
    }
    HeldButtons h{};
    std::string last;
    std::string buttons;
    char* end = nullptr;
    if (words >> last >> buttons) {
      h.first = static_cast<int32_t>(std::strtol(first.c_str(), &end, 10));
      bool ok = *end == '\0';
      h.last = static_cast<int32_t>(std::strtol(last.c_str(), &end, 10));
      ok = ok && *end == '\0';
      h.buttons = static_cast<uint32_t>(std::strtoul(buttons.c_str(), &end, 0));
      ok = ok && *end == '\0' && h.first >= 1 && h.last >= h.first;
      int32_t move_x = 0;
      int32_t move_y = 0;
      if (words >> move_x) ok = ok && static_cast<bool>(words >> move_y);
      ok = ok && move_x >= INT16_MIN && move_x <= INT16_MAX && move_y >= INT16_MIN && move_y <= INT16_MAX;
      h.move_x = static_cast<int16_t>(move_x);
      h.move_y = static_cast<int16_t>(move_y);
      if (ok && !(words >> first)) {
        plan->held.push_back(h);
        continue;
      }
    }
    std::fprintf(stderr, "%s:%d: expected \"FIRST LAST BUTTONS [MOVE_X MOVE_Y]\", \"arm\" or \"face ANGLE\"\n", path,
                 number);
    return false;
  }
  return true;
}

// Every weapon, each with the most ammunition it may hold.
void arm_player(PlayerState& p) {
  for (int32_t w = 0; w < PLAYER_WEAPON_COUNT; ++w) {
    p.has_weapon[w] = 1;
    p.ammo[w] = static_cast<int16_t>(ammo_limit[w]);
  }
}

// The next tick's record of the one player: the plan's buttons for the
// tick when there is a plan, else the generator's, else empty, as nobody
// presses a key.
void supply_input(const InputPlan* plan, std::optional<RandomInput>& generator, int32_t tick) {
  InputRecord record{};
  if (plan) {
    for (const HeldButtons& h : plan->held) {
      if (tick < h.first || tick > h.last) continue;
      record.buttons |= h.buttons;
      record.move_x = static_cast<int16_t>(record.move_x + h.move_x);
      record.move_y = static_cast<int16_t>(record.move_y + h.move_y);
    }
  } else if (generator) {
    record = generator->next();
  }
  input_ring[input_ring_row(tics_run)][0] = record;
  input_ring_end[0] = tics_run + 1;
}

// How many awake or dormant actors, and how many standing objects, of each
// picture are left.
void print_actor_census() {
  std::map<int16_t, int32_t> census;
  for (const SpriteRecord& s : sprites) {
    if (s.statnum == 1 || s.statnum == 2) census[s.picnum] += 1;
  }
  for (const auto& [picture, count] : census) std::printf("actors %d %d\n", picture, count);
  std::map<int16_t, int32_t> standing;
  for (const SpriteRecord& s : sprites) {
    if (s.statnum == STATUS_STANDING) standing[s.picnum] += 1;
  }
  for (const auto& [picture, count] : standing) std::printf("standing %d %d\n", picture, count);
}

}  // namespace

// Long: the run's steps in their fixed order.
int main(int argc, char** argv) {
  Arguments arguments = split_arguments(argc, argv);
  argc = static_cast<int>(arguments.own.size());
  argv = arguments.own.data();
  if (argc < 4 || argc > 6) return usage(argv[0]);
  int32_t ticks = argc >= 5 ? std::atoi(argv[4]) : 300;
  if (ticks < 0) return usage(argv[0]);
  InputPlan plan;
  if (argc == 6 && !read_input_plan(argv[5], &plan)) return 2;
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
  install_weapon_routines();
  if (!start_game(arguments.switches)) return 2;
  open_state_log();
  std::optional<RandomInput> generator = random_input_from_switch(local_player);
  if (!enter_level_map(argv[2], FLOW_IN_GAME)) {
    std::fprintf(stderr, "cannot load the map %s\n", argv[2]);
    return 1;
  }
  if (plan.arm) arm_player(players[0]);
  if (plan.face >= 0) {
    PlayerState& player = players[0];
    player.yaw = player.prev_yaw = static_cast<int16_t>(plan.face);
    if (player.sprite >= 0) sprites[player.sprite].ang = player.yaw;
  }
  for (int32_t tick = 1; tick <= ticks; ++tick) {
    supply_input(argc == 6 ? &plan : nullptr, generator, tick);
    run_game_tic();
    apply_forced_difference();
    log_tick_state();
    std::printf("tick %d %016" PRIx64 "\n", tics_run, simulation_state_hash());
  }
  std::printf("world %016" PRIx64 "\n", world_hash());
  std::printf("sprites %d\n", sprites_in_use());
  if (argc == 6) {
    std::printf("ammo");
    for (int16_t a : players[0].ammo) std::printf(" %d", a);
    std::printf("\n");
    std::printf("player %d %d %d\n", players[0].x, players[0].y, players[0].current_sector);
  }
  print_actor_census();
  std::fflush(stdout);
  release_art_files();
  group_close_archives();
  return 0;
}
