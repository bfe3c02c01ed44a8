// The game's main routine: start-up in its fixed order, then the outer loop
// of title, demos and games, for ever; the program ends through the game's
// exit, the runtime's fatal path or the window's close.
#include <cstdio>
#include <cstring>

#include "actors/actor_seams.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "engine/engine_seams.h"
#include "engine/engine_startup.h"
#include "engine/frame_end.h"
#include "engine/palette.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "game/command_line.h"
#include "game/demos.h"
#include "game/game.h"
#include "net/packet.h"
#include "game/game_clock_task.h"
#include "game/game_exit.h"
#include "game/game_loop.h"
#include "game/game_main.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "game/messages.h"
#include "game/palette_lookups.h"
#include "game/player_resets.h"
#include "game/saves.h"
#include "game/service_check.h"
#include "game/prediction.h"
#include "game/setup.h"
#include "game/state_log.h"
#include "game/view_hooks.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "gamesound/taunts.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "player/local_input.h"
#include "player/player_services.h"
#include "player/hit_reactions.h"
#include "player/sector.h"
#include "player/shooting.h"
#include "player/sector_anims.h"
#include "runtime/grp.h"
#include "runtime/util.h"
#include "sound/sound_settings.h"
#include "view/menus.h"
#include "view/screens.h"

namespace tolmar {

uint8_t logo_shown = 0;

namespace {

constexpr char GROUP_FILE[] = "tolmar.grp";
constexpr uint8_t SCAN_ESCAPE = 1;
constexpr int32_t FALLBACK_VIDEO_MODE = 2;
constexpr int32_t FALLBACK_WIDTH = 320;
constexpr int32_t FALLBACK_HEIGHT = 200;
constexpr int32_t KEY_WAIT_REST_MS = 5;
constexpr char UART_RULE[] =
    "=========================================================================";
constexpr const char* UART_WARNING[] = {
    "WARNING: 8250 UART detected.",
    "Music is being disabled and lower quality sound is being set.  We apologize",
    "for this, but it is necessary to maintain high frame rates while trying to",
    "play the game on an 8250.  We suggest upgrading to a 16550 or better UART",
    "for maximum performance.  Press any key to continue.",
};

bool several_connected() { return connection_list[0] > 1; }

void exit_for_actors(const char* text, GameExitCode code) { exit_game_with_code(text, static_cast<int32_t>(code)); }

// A save or load the menus asked for goes out with the next input record.
bool take_menu_save_request(uint8_t* slot, uint8_t* save) {
  if (save_request.state != 1) return false;
  *slot = save_request.slot;
  *save = save_request.save;
  save_request.state = 0;
  return true;
}

}  // namespace

// The game's routines behind the lower folders' slots: the runtime's exit
// hook and exit requests, the actors' exit, the engine's input pump.
void install_game_slots() {
  set_exit_hook(&game_shutdown_hook);
  set_game_exit_routine(&exit_game_with_message);
  set_game_exit_handler(&exit_for_actors);
  set_game_pump(&sample_and_send_input);
  install_player_routines();
  install_weapon_routines();
  install_hit_reactions();
  PlayerServices player;
  player.close_demo_recording = &close_demo_recording;
  player.take_save_request = &take_menu_save_request;
  player.predicted_yaw = &predicted_local_yaw;
  set_player_services(player);
  install_player_resets();
  install_sector_routines();
  set_sector_hooks({&render_viewscreen_into_tile, &carry_predicted_player});
  install_view_hooks();
}

namespace {

void take_player_set() {
  std::memset(ready_count, 0, sizeof ready_count);
  input_ready_mark = 0;
  // A game of one unless the launcher started a network game, whose player
  // set the network layer hands over through its slot.
  start_player_chain(1);
  local_player = 0;
  net_game_started();
  viewed_player = local_player;
  if (several_connected()) std::printf("Multiplayer initialized.\n");
}

void start_sound() {
  std::printf("Checking music inits.\n");
  std::fflush(stdout);
  open_music_output();
  std::printf("Checking sound inits.\n");
  std::fflush(stdout);
  open_effects_output();
  load_timbre_bank_file();
}

// "-8" in a game of several machines with music on: the warning, then a key.
void warn_of_serial_line() {
  if (!uart_8250 || !several_connected() || !music_toggle || music_device == NO_SOUND_DEVICE) return;
  std::printf("%s\n", UART_RULE);
  for (const char* line : UART_WARNING) std::printf("%s\n", line);
  std::printf("%s\n", UART_RULE);
  std::fflush(stdout);
  flush_key_chars();
  while (!key_char_waiting()) {
    receive_game_packets();
    platform_sleep_ms(KEY_WAIT_REST_MS);
  }
  (void)get_key_char();
}

void choose_first_game() {
  GameSettings& g = game_settings;
  if (several_connected()) {
    g.player_count = connection_list[0];
  } else if (user_map_name[0] != '\0') {
    g.level_choice = 7;
    g.episode_choice = 0;
    g.start_mode = 1;
  }
  exchange_player_info();
  if (g.player_count > 1) {
    players_at_start = g.player_count;
    if (g.start_mode == 0) {
      g.no_enemies_choice = 1;
      g.skill_choice = 0;
    }
  }
  g.return_level = -1;
}

void open_taunt_sounds() {
  start_taunt_sounds(game_settings.taunt_file_name);
  if (numlumps > 0) std::printf("Using .VRK file:%s\n", game_settings.taunt_file_name);
}

void load_palettes() {
  std::printf("Loading palette/lookups.\n");
  std::fflush(stdout);
  set_configured_video_mode();
  load_palette_lookups();
  apply_brightness(game_settings.gamma_level >> 2, players[local_player].screen_palette);
}

// "/0" .. "/9" in a game of one player: the loading picture, then the slot;
// the title sequence when it cannot be loaded.
void load_game_at_start() {
  GameSettings& g = game_settings;
  if (g.start_mode < 2 || several_connected()) return;
  show_loading_screen("LOADING SAVED GAME...");
  if (load_saved_game(static_cast<uint8_t>(g.start_mode - 2)) != 0) g.start_mode = 0;
}

// The first step of each pass of the outer loop.
void begin_pass() {
  GameSettings& g = game_settings;
  if (g.start_mode == 1) {
    start_new_game(static_cast<uint8_t>(g.episode_choice), static_cast<uint8_t>(g.level_choice),
                   static_cast<uint8_t>(g.skill_choice));
    begin_level(FLOW_IN_GAME);
  } else if (g.start_mode >= 2) {
    update_view_window();
  } else {
    show_title_sequence();
  }
}

[[noreturn]] void run_outer_loop() {
  for (;;) {
    begin_pass();
    int32_t always_run = game_settings.always_run;
    if (game_settings.start_mode != 0 || play_demos() == 0) {
      game_settings.always_run = always_run;
      game_settings.start_mode = 0;
      run_frame_loop();
      continue;
    }
    stop_all_sounds();
    clamp_sound_locks();
    logo_shown = 1;
  }
}

}  // namespace

void set_configured_video_mode() {
  if (set_video_mode(screen_mode, screen_width, screen_height) >= 0) return;
  std::printf("\nVESA driver for ( %i * %i ) not found/supported!\n", screen_width, screen_height);
  screen_mode = FALLBACK_VIDEO_MODE;
  screen_width = FALLBACK_WIDTH;
  screen_height = FALLBACK_HEIGHT;
  set_video_mode(screen_mode, screen_width, screen_height);
}

// Long: the start-up of the modules in their fixed order.
void initialise_game() {
  compile_startup_script(main_script_name);
  select_setup_file();
  load_setup_settings();
  if (sound_off) sound_toggle = 0;
  if (music_off) music_toggle = 0;
  // The engine printed what is wrong with the palette; the end says so too,
  // for a user who does not see the log.
  if (start_engine() != 0) exit_game_with_code("\nERROR: Could not load palette.dat.", 1);
  start_game_clock();
  std::printf("* Hold Esc to Abort. *\n");
  std::printf("Loading art header.\n");
  std::fflush(stdout);
  load_art_files("tiles000.art");
  read_save_slot_names();
  take_player_set();
  players[local_player].screen_palette = base_palette;
  if (net_topology == NET_TOPOLOGY_UNSET) net_topology = NET_TOPOLOGY_PEER;
  start_sound();
}

// Long: the main routine's steps in their fixed order.
void run_game(int32_t argc, char** argv) {
  // The runtime's switch search reads the game's own argument vector.
  c_argc = argc;
  c_argv = argv;
  open_state_log();
  game_settings.player_count = 1;
  std::printf("\n");
  if (group_add_archive(GROUP_FILE) < 0) exit_game_with_message("\nERROR: Could not open TOLMAR.GRP.");
  parse_command_line(argc, argv);
  if (show_heap_size) std::printf("Using %d bytes for heap.\n", HEAP_BUDGET_BYTES);
  install_game_slots();
  require_service_slots();
  initialise_game();
  warn_of_serial_line();
  choose_first_game();
  open_taunt_sounds();
  load_palettes();
  if (key_down[SCAN_ESCAPE]) exit_game_with_message(ORDINARY_QUIT);
  stop_all_sounds();
  clamp_sound_locks();
  load_game_at_start();
  std::fflush(stdout);
  run_outer_loop();
}

}  // namespace tolmar
