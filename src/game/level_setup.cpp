/*
 * Starts games and levels and keeps the machines of a network game in step while doing so.
 * start_new_game settles episode, level, skill and the player chain. begin_level, called
 * separately, shows the front screen, loads the map and its tiles, and resets input, prediction
 * and clocks. Both meet the other machines in wait_until_all_ready, which compares the counts in
 * ready_count. The same counts, set against input_ready_mark, tell whether a player's input
 * belongs to the freshly cleared ring.
 */
#include "game/level_setup.h"

#include <cstring>
#include <string>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpolation.h"
#include "actors/player_screen.h"
#include "actors/tick_state.h"
#include "engine/automap_bits.h"
#include "engine/frame_end.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "engine/render_settings.h"
#include "engine/screen_tiles.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "game/demos.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/level_entry.h"
#include "game/messages.h"
#include "game/player_resets.h"
#include "game/precache.h"
#include "game/prediction.h"
#include "game/saves.h"
#include "game/state_log.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "platform/present.h"
#include "player/frags.h"
#include "player/player_prediction.h"
#include "view/automap.h"
#include "view/frame_view.h"
#include "view/screens.h"

namespace tolmar {

// A player's entry counts the ready messages received from him, while the local player's own entry
// counts the waits this machine has begun.
uint8_t ready_count[MAX_PLAYERS] = {};
// The ready count a player must have reached before his input is taken as meant for the present
// ring.
uint8_t input_ready_mark = 0;

namespace {

// The note of each player's latest ready message and the count it made.
struct ReadyNote {
  uint8_t note;
  // This ties the note to one wait, so that ready_note_of can ignore a note from an earlier or
  // later one.
  uint8_t at_count;
};
ReadyNote ready_notes[MAX_PLAYERS] = {};

}  // namespace

namespace {

constexpr int32_t NEW_GAME_MESSAGE_TICKS = 884;
constexpr int16_t START_AMMO = 48;
constexpr int32_t START_MAP_ZOOM = 768;
constexpr int32_t READY_WAIT_REST_MS = 1;
constexpr uint8_t PINNED_SOUND_LOCK = 200;
constexpr int32_t OPENING_EPISODE = 3;
constexpr const char* OPENING_CUTSCENES[] = {"vol41a.anm", "vol42a.anm", "vol43a.anm"};
constexpr uint8_t OPENING_CUTSCENE_TYPES[] = {6, 7, 9};
constexpr int32_t OPENING_SONG = 1;
constexpr int16_t HURT_FLOORS[] = {200, 859, 1082};

// Entry 0 holds the number of connected machines. The entries after it hold, for player i at 1 +
// i, the next player in the chain.
bool network_game() { return connection_list[0] >= 2; }

// Counts grow by one a wait and wrap at 256: nearer than 128 apart, the
// signed difference orders them.
bool count_reached(uint8_t count, uint8_t wanted) { return static_cast<int8_t>(count - wanted) >= 0; }

// The chain of a game of several players on one machine; the connected
// count stays as it is.
void chain_local_players(int32_t count) {
  first_player = 0;
  // For three players the links are 0 to 1, 1 to 2, and -1 after 2.
  for (int32_t i = 0; i < count; ++i) connection_list[1 + i] = static_cast<int16_t>(i + 1 < count ? i + 1 : -1);
}

void arm_first_player() {
  PlayerState& p = players[0];
  p.map_zoom = START_MAP_ZOOM;
  p.flow_flags = 0;
  // A cooperative game leaves the weapons and ammunition as they are.
  if (game_settings.game_mode_choice == GAME_MODE_COOPERATIVE) return;
  p.weapon = WEAPON_PISTOL;
  p.prev_weapon = -1;
  p.has_weapon[WEAPON_KICK] = p.has_weapon[WEAPON_PISTOL] = 1;
  p.ammo[WEAPON_PISTOL] = START_AMMO;
  p.has_weapon[WEAPON_REMOTE] = 1;
}

// A sound the menus started plays to its end before the game begins.
void wait_for_pending_start_sound() {
  int16_t sound = pending_start_sound;
  // A lock of 200 or more marks the sound as still in use. The loop ends when it falls below that,
  // and packets are received meanwhile so the network does not stall.
  if (sound >= 0 && sound < SOUND_SLOT_COUNT) {
    while (sound_cache[sound].data && sound_cache[sound].lock >= PINNED_SOUND_LOCK) receive_game_packets();
  }
  pending_start_sound = -1;
}

void clear_and_finish_frame() {
  clear_view_window(0);
  finish_frame();
}

// The fourth episode opens with three cut-scenes for a player alone.
void play_episode_opening() {
  play_song_file(music_file_names[OPENING_SONG]);
  // Equal head and tail empty the queue, so no tile left waiting is drawn into the cut-scenes.
  screen_tile_queue_head = screen_tile_queue_tail = 0;
  // A frame without a size would give a window ending at -1, so the window is then left alone.
  if (frame_width > 0 && frame_height > 0) set_view_window(0, 0, frame_width - 1, frame_height - 1);
  clear_and_finish_frame();
  play_cutscene(OPENING_CUTSCENES[0], OPENING_CUTSCENE_TYPES[0]);
  clear_and_finish_frame();
  play_cutscene(OPENING_CUTSCENES[1], OPENING_CUTSCENE_TYPES[1]);
  play_cutscene(OPENING_CUTSCENES[2], OPENING_CUTSCENE_TYPES[2]);
  clear_and_finish_frame();
  stop_all_sounds();
}

void show_front_screen() {
  int32_t view_size = game_settings.view_size;
  game_settings.view_size = 0;
  show_level_front_screen();
  // The window is fitted while the size is still 0. The restored setting takes effect when
  // begin_level updates the window again near its end.
  update_view_window();
  game_settings.view_size = view_size;
}

void load_level_map(uint8_t entry_flags) {
  std::string name = level_map_name();
  if (enter_level_map(name.c_str(), entry_flags)) {
    log_state_event("level " + std::to_string(game_settings.episode) + " " + std::to_string(game_settings.level) +
                    " " + name);
    return;
  }
  // A level the script names no map for is told by its numbers, as the
  // switches count them.
  std::string map = name.empty() ? "of episode " + std::to_string(game_settings.episode + 1) + " level " +
                                       std::to_string(game_settings.level + 1)
                                 : name;
  // With no name, episode 1 and level 2 give "Map of episode 2 level 3 not found!".
  std::string message = "Map " + map + " not found!";
  exit_game_with_message(message.c_str());
}

void precache_and_load_tiles() {
  // Zeroed for each level, so the log line below covers this load alone.
  precache_counts = PrecacheCounts{};
  precache_level();
  load_marked_tiles();
  log_state_event("precache " + std::to_string(precache_counts.sounds_opened) + " sounds " +
                  std::to_string(precache_counts.tiles_loaded) + " tiles " +
                  std::to_string(precache_counts.receives) + " receives");
}

void start_level_song() {
  GameSettings& g = game_settings;
  // A level outside the table starts no song and leaves level_slot as it was.
  if (g.episode < 0 || g.episode >= VOLUME_COUNT || g.level < 0 || g.level >= LEVELS_PER_VOLUME) return;
  level_slot = g.episode * LEVELS_PER_VOLUME + g.level;
  play_level_song(level_slot);
}

void set_entry_flow(uint8_t entry_flags) {
  uint8_t& flow = players[local_player].flow_flags;
  bool recording = game_settings.demo_state == DEMO_RECORDING;
  // These flags outrank FLOW_RESTART: with both set the game simply goes on, and no new demo file
  // is opened. With none of the three set and no recording, the flow stays untouched.
  if (entry_flags & (FLOW_IN_GAME | FLOW_LEVEL_DONE)) {
    flow = FLOW_IN_GAME;
    if (!(entry_flags & FLOW_RESTART) && recording) open_demo_for_recording();
  } else if (entry_flags & FLOW_RESTART) {
    flow = game_settings.demo_state == DEMO_PLAYING ? FLOW_TO_TITLE : FLOW_IN_GAME;
  } else if (recording) {
    open_demo_for_recording();
  }
}

// A player whose start lies on a hurting floor begins with the kick alone.
void disarm_players_on_hurt_floors() {
  for (int16_t g = first_player; valid_player(g); g = next_player_in_chain(g)) {
    int16_t own = players[g].sprite;
    // A player who got no sprite has no floor to test.
    if (own < 0 || own >= MAX_SPRITES) continue;
    int16_t sector = sprites[own].sector_index;
    if (sector < 0 || sector >= sector_count || !picture_listed(HURT_FLOORS, sectors[sector].floor_tile)) continue;
    // The resets come first because the lines below override the weapon state they leave.
    reset_player_weapons(g);
    reset_player_inventory(g);
    PlayerState& p = players[g];
    p.has_weapon[WEAPON_PISTOL] = 0;
    p.ammo[WEAPON_PISTOL] = 0;
    p.weapon = WEAPON_KICK;
    p.prev_weapon = -1;
    p.weapon_frame = 0;
  }
}

void choose_level_palette() {
  PlayerState& p = players[local_player];
  p.screen_palette = base_palette;
  apply_brightness(game_settings.gamma_level >> 2, base_palette);
  // This replaces the base palette set above, and begin_level shows the result once the other
  // machines are ready.
  p.screen_palette = level_screen_palette(p);
  palette_changed = 1;
}

}  // namespace

void start_new_game(uint8_t episode, uint8_t level, uint8_t skill) {
  wait_for_pending_start_sound();
  wait_until_all_ready();
  // Input stays off from here until reset_level_timers turns it on at the end of begin_level.
  input_enabled = 0;
  GameSettings& g = game_settings;
  // The totals of the match just ended, unless a demo is being played.
  bool previous_match = g.return_level >= 0 && g.player_count >= 2 && g.game_mode != GAME_MODE_COOPERATIVE;
  // return_level is 0 or more once a level has begun, and this test must come before it is set
  // back to -1 below.
  if (g.record_demo_requested != DEMO_PLAYING && previous_match) show_level_end_screens(1);
  if (episode == OPENING_EPISODE && level == 0 && g.player_count <= 1 && g.adult_lock == 0) play_episode_opening();
  game_start_timer = NEW_GAME_MESSAGE_TICKS;
  g.level = level;
  g.episode = episode;
  g.skill = skill;
  g.secret_exit_taken = 0;
  // set_up_sky holds on to a scale of 65536, so clearing it here keeps the last game's sky from
  // stretching the new one's.
  sky_y_scale = 0;
  g.return_level = -1;
  g.secret_level = 0;
  last_save_slot = -1;
  arm_first_player();
  drawing_reflection = 0;
  // A network game of several players keeps the chain it already has.
  if (g.player_count > 1 && !network_game()) {
    chain_local_players(g.player_count);
  } else if (g.player_count <= 1) {
    first_player = 0;
    connection_list[1] = -1;
  }
}

// Long: the entry's steps in their fixed order.
void begin_level(uint8_t entry_flags) {
  GameSettings& g = game_settings;
  bool demo_entry = (entry_flags & ENTRY_DEMO_PLAYBACK) != 0;
  // An entry for demo playback keeps the demo state it came with, while others take the requested
  // one.
  if (!demo_entry) g.demo_state = g.record_demo_requested;
  take_chosen_options();
  // Playback is possible through the entry flag alone, so a mere request for it is dropped here.
  if (!demo_entry && g.demo_state == DEMO_PLAYING) g.demo_state = 0;
  close_effects_output();
  clamp_sound_locks();
  show_front_screen();
  load_level_map(entry_flags);
  tile_load_trace = 0;
  map_seen_marking = 0;
  // The old song stops before the slow loading and the new one starts after it. During demo
  // playback the music is left alone.
  if (g.demo_state != DEMO_PLAYING) stop_song();
  precache_and_load_tiles();
  if (g.demo_state != DEMO_PLAYING) start_level_song();
  set_entry_flow(entry_flags);
  // The map has to be loaded by now, since this reads the sector under each player's sprite.
  disarm_players_on_hurt_floors();
  // This follows the placing and disarming, so the predicted copy is loaded from a finished
  // player.
  reset_player_prediction();
  choose_level_palette();
  screen_tile_queue_head = screen_tile_queue_tail = 0;
  tick_parity = 0;
  tic_random = 0;
  // From here on a value of 0 or more tells start_new_game that a level has been played.
  g.return_level = static_cast<int16_t>(g.level + 1);
  clear_input_ring();
  // This must run before the wait below raises the local count. At a count of 5 the mark becomes
  // 6, the wait makes the local count 6, and a player's input is accepted once his count is 6 too.
  if (network_game()) take_input_from_next_ready();
  interp_save_all();
  palette_changed = 1;
  if (network_game()) wait_until_all_ready();
  apply_brightness(g.gamma_level >> 2, players[local_player].screen_palette);
  update_view_window();
  clear_view_window(0);
  draw_view_border();
  for (uint8_t& present : player_present) present = 1;
  players[local_player].behind_view = 0;
  zero_frag_counts();
  // The clocks are zeroed last, so time spent on loading and waiting is not counted as play.
  reset_level_timers();
}

// Every machine says it is ready and counts the others' messages; the wait
// ends when no chain player's count is behind this machine's.
void wait_until_all_ready() { wait_until_all_ready_noting(READY_NOTE_NONE); }

void count_ready_message(int16_t player, const uint8_t* message, int32_t length) {
  if (!valid_player(player)) return;
  ready_count[player] += 1;
  // A message of one byte carries no note. The count is stored after its increase, so it names the
  // wait this message belongs to.
  ready_notes[player] = {length >= 2 ? message[1] : READY_NOTE_NONE, ready_count[player]};
}

uint8_t ready_note_of(int16_t player) {
  if (!valid_player(player) || !valid_player(local_player)) return READY_NOTE_NONE;
  const ReadyNote& n = ready_notes[player];
  // A player who is a wait ahead or behind gives no note, since his latest one answers a different
  // wait.
  return n.at_count == ready_count[local_player] ? n.note : READY_NOTE_NONE;
}

void wait_until_all_ready_noting(uint8_t note) {
  // Without other machines the wait ends at once and the counts do not move.
  if (connection_list[0] < 2 || !valid_player(local_player)) return;
  const uint8_t ready[2] = {MSG_READY, note};
  send_to_other_players(ready, note == READY_NOTE_NONE ? 1 : 2);
  // The local count rises with each wait, so the others must each have sent one more message
  // before this one ends.
  ready_count[local_player] += 1;
  receive_game_packets();
  for (;;) {
    bool behind = false;
    for (int16_t p = first_player; valid_player(p) && !behind; p = next_player_in_chain(p)) {
      // The comparison survives the wrap: a count of 2 against 254 differs by 4 as a signed byte,
      // so it counts as reached.
      behind = !count_reached(ready_count[p], ready_count[local_player]);
    }
    if (!behind) return;
    // A short rest keeps the loop from taking the whole processor while it waits.
    platform_sleep_ms(READY_WAIT_REST_MS);
    receive_game_packets();
  }
}

// The counters the copy runs on start again with the input ring.
void reset_player_prediction() { load_predicted_state(local_player); }

void clear_input_ring() {
  // The tic counters and rings are cleared together, since a counter left over would point into an
  // emptied ring.
  predicted_tics = 0;
  tics_run = 0;
  jitter_allowance = 1;
  std::memset(current_inputs, 0, sizeof current_inputs);
  std::memset(input_ring, 0, sizeof input_ring);
  std::memset(input_ring_end, 0, sizeof input_ring_end);
  std::memset(sync_ring_head, 0, sizeof sync_ring_head);
  sync_ring_tail = 0;
  out_of_sync = 0;
  reset_input_exchange();
}

void take_input_from_next_ready() {
  if (valid_player(local_player)) input_ready_mark = static_cast<uint8_t>(ready_count[local_player] + 1);
}

bool input_of_this_ring(int16_t player) {
  // Input sent before the player's matching ready message belongs to the previous ring and yields
  // false.
  return valid_player(player) && count_reached(ready_count[player], input_ready_mark);
}

void zero_frag_counts() {
  frag_limit_winner = -1;
  // Every player record is cleared, including those outside the chain.
  for (PlayerState& p : players) p.player_kills = p.self_kills = 0;
  std::memset(frag_table, 0, sizeof frag_table);
}

void reset_level_timers() {
  game_clock = 0;
  cloud_clock = 0;
  last_tic_clock = 0;
  lockstep_clock = 0;
  input_enabled = 1;
}

}  // namespace tolmar
