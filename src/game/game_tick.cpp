/*
 * Runs one tick as a fixed chain of steps: serve save requests, check the score limit, count
 * timers down, copy each player's row of the input ring into current_inputs, then let players and
 * movers act on it. The steps after the copy read current_inputs and walk the player chain, so a
 * leaver is unlinked before the players run. A pause stops the player ticks and the movers, while
 * timers, input taking and sync bytes go on. A successful load ends the tick before the later
 * steps.
 */
#include "game/game_tick.h"

#include <cstdio>
#include <cstring>

#include "actors/actor_seams.h"
#include "actors/debris.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpolation.h"
#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "game/demos.h"
#include "game/game.h"
#include "net/score_limit.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/game_view.h"
#include "game/prediction.h"
#include "game/saves.h"
#include "player/computer_player.h"
#include "player/frags.h"
#include "player/player_tick.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "view/message_log.h"

namespace tolmar {

SaveRequest save_request = {};
uint8_t taunt_timer = 0;
int32_t game_start_timer = 0;

namespace {

constexpr int16_t GAME_SAVED_QUOTE = 122;
constexpr int32_t LAST_SAVE_SLOT = 9;
constexpr int32_t LEVELS_BEFORE_WRAP = 6;
constexpr int32_t LOCKSTEP_CLOCKS_PER_TIC = 4;
constexpr int32_t MESSAGE_BAR_CREEP = 16;
constexpr int32_t MESSAGE_BAR_MAX_VIEW_SIZE = 8;
constexpr int32_t SYNC_INTERVAL = 8;
constexpr int32_t LAST_PLAYER_SOUND = 177;
constexpr int16_t LEAVER_DEBRIS = 2286;
constexpr int32_t LEAVER_DEBRIS_COUNT = 8;
constexpr uint8_t LEAVER_TINT = 48;
constexpr char MASTER_LEFT_TEXT[] =
    " \nThe 'MASTER/First player' just quit the game.  All\nplayers are returned from the game. This only happens "
    "in 5-8\nplayer mode as a different network scheme is used.";

bool paused() { return game_settings.paused != 0; }

const char* player_name(int16_t player) { return game_settings.player_names[player]; }

// Quote 122 to the local player: the local text, or the name and the other.
void announce_save(int16_t requester, const char* own_text, const char* other_text) {
  // The quote's shared text is rewritten in place, so it must be complete before the quote is
  // shown below.
  char* quote = quote_texts[GAME_SAVED_QUOTE];
  if (requester == local_player) {
    std::snprintf(quote, QUOTE_BYTES, "%s", own_text);
  } else {
    // The precision stops the read after PLAYER_NAME_SIZE characters, even when the name has no
    // terminator by then.
    std::snprintf(quote, QUOTE_BYTES, "%.*s%s", PLAYER_NAME_SIZE, player_name(requester), other_text);
  }
  show_player_quote(local_player, GAME_SAVED_QUOTE);
}

// True when a multiplayer game was just loaded: the tick ends there.
bool handle_save_requests() {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    uint32_t buttons = current_inputs[p].buttons;
    if (!(buttons & BUTTON_SAVE_REQUEST)) continue;
    uint8_t slot = static_cast<uint8_t>((buttons >> BUTTON_SLOT_SHIFT) & BUTTON_SLOT_MASK);
    // The input carries four bits; only the ten slots exist.
    if (slot > LAST_SAVE_SLOT) continue;
    bool save = (buttons & BUTTON_SAVE_FLAG) != 0;
    save_request = {2, slot, static_cast<uint8_t>(save), static_cast<uint8_t>(p)};
    if (save) {
      // A save that failed here keeps its own message on the screen.
      int32_t saved = save_game(slot);
      save_request.state = 0;
      if (saved == 0) announce_save(p, "MULTIPLAYER GAME SAVED", " SAVED A MULTIPLAYER GAME");
      // A save ends the walk whether it worked or not, while a failed load lets the next player's
      // request have its turn.
      return false;
    }
    int32_t loaded = load_saved_game(slot);
    save_request.state = 0;
    if (loaded != 0) continue;
    announce_save(p, "MULTIPLAYER GAME LOADED", " LOADED A MULTIPLAYER GAME");
    return true;
  }
  return false;
}

void check_score_limit() {
  const GameSettings& g = game_settings;
  if (g.player_count <= 1 || g.game_mode == GAME_MODE_COOPERATIVE) return;
  int32_t limit = effective_score_limit();
  // The winner doubles as a latch: once it is set, later ticks return here and the level is not
  // advanced again.
  if (limit <= 0 || frag_limit_winner >= 0) return;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    // Self kills count against a player: with a limit of 10, 12 kills and 3 self kills make 9 and
    // play goes on. If two players reach the limit in one tick, the earlier in the chain wins.
    if (players[p].player_kills - players[p].self_kills < limit) continue;
    frag_limit_winner = p;
    for (int16_t q = first_player; valid_player(q); q = next_player_in_chain(q)) {
      players[q].flow_flags = FLOW_LEVEL_DONE;
    }
    int32_t next = game_settings.level + 1;
    // Level 4 leads to 5, but 5 gives 6, which wraps to 0.
    game_settings.level = game_settings.level_choice = next >= LEVELS_BEFORE_WRAP ? 0 : next;
    return;
  }
}

void count_down_message_timers() {
  for (int16_t& timer : message_timers) {
    if (timer <= 0) continue;
    // The border is redrawn just once, on the tick a timer runs out; a timer already at zero was
    // skipped above.
    if (--timer == 0) redraw_border = 1;
  }
  int32_t gap = message_bar_goal - message_bar_y;
  // Near its goal the bar creeps one step a tick, so a gap of 10 closes in 10 ticks. A gap of 40,
  // or a view size above 8, makes it jump.
  if (gap >= -MESSAGE_BAR_CREEP && gap <= MESSAGE_BAR_CREEP && game_settings.view_size <= MESSAGE_BAR_MAX_VIEW_SIZE) {
    message_bar_y += gap > 0 ? 1 : (gap < 0 ? -1 : 0);
  } else {
    message_bar_y = message_bar_goal;
  }
}

void count_down_timers() {
  lockstep_clock += LOCKSTEP_CLOCKS_PER_TIC;
  game_settings.active_camera = -1;
  if (quake_timer > 0) --quake_timer;
  if (taunt_timer > 0) --taunt_timer;
  count_down_message_timers();
  if (game_start_timer > 0 && --game_start_timer == 0) redraw_status_bar = redraw_border = 1;
  tick_parity += 1;
}

// A game of several players on one machine with computer opponents. Their
// records are built as their tick is taken, from the world the last tick
// left: built when sampled, they would depend on how far the sampling ran
// ahead of the ticks, which differs from run to run.
bool computer_players_drive() {
  const GameSettings& g = game_settings;
  return g.computer_opponents && g.player_count >= 2 && connection_list[0] < 2 && g.demo_state != DEMO_PLAYING;
}

void take_inputs() {
  InputRecord* row = input_ring[input_ring_row(tics_run)];
  // Computer records go into the ring row first, because the loop below copies that row for human
  // and computer players alike.
  if (computer_players_drive()) build_computer_inputs(tics_run, row);
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) current_inputs[p] = row[p];
  // Advanced last: the row and the computer inputs above are both chosen by the old count.
  tics_run += 1;
}

// The leaver's body breaks up and is gone; the others read of it.
void remove_leaver_body(int16_t player) {
  PlayerState& p = players[player];
  p.tint_amount = LEAVER_TINT;
  std::memset(p.tint_color, LEAVER_TINT, sizeof p.tint_color);
  // The tint above applies even without a body. From here on the index must be in range and the
  // sprite must still be on a status list.
  if (p.sprite < 0 || p.sprite >= MAX_SPRITES || sprites[p.sprite].statnum >= MAX_STATUS) return;
  sprites[p.sprite].extra = 0;
  sprites[p.sprite].cstat |= SPRITE_INVISIBLE;
  // The debris is spawned from the body's sprite, so this has to come before the deletion.
  if (!game_settings.invulnerable) spawn_debris_pieces(p.sprite, LEAVER_DEBRIS, LEAVER_DEBRIS_COUNT, player);
  delete_sprite(p.sprite);
}

void remove_leaver(int16_t player) {
  close_demo_recording();
  if (player == local_player) exit_game_with_message(ORDINARY_QUIT);
  // Noted before the unlink, after which first_player may no longer name the leaver.
  bool was_head = player == first_player;
  if (player == viewed_player) {
    // The successor is looked up while the leaver is still linked; the last in the chain hands the
    // view to the first player.
    int16_t next = next_player_in_chain(player);
    viewed_player = valid_player(next) ? next : first_player;
  }
  unlink_player(player);
  game_settings.player_count -= 1;
  if (connection_list[0] <= 1) play_global_sound(LAST_PLAYER_SOUND);
  redraw_border = redraw_status_bar = 1;
  // Must follow the unlink and the new player count, since the frag bar's height depends on both:
  // when player 4 leaves players 0 to 3, two rows become one and the view grows.
  update_view_window();
  char text[MESSAGE_LINE_BYTES];
  std::snprintf(text, sizeof text, "%.*s is history!", PLAYER_NAME_SIZE, player_name(player));
  remove_leaver_body(player);
  add_message_line(text);
  // In the relay topology the others' inputs pass through the first player, so its leaving ends
  // the game; a peer game goes on.
  if (was_head && net_topology == NET_TOPOLOGY_RELAY) exit_game_with_message(MASTER_LEFT_TEXT);
}

void remove_leaving_players() {
  for (int16_t p = first_player; valid_player(p);) {
    // Read before the removal, which takes p out of the chain the loop is walking.
    int16_t next = next_player_in_chain(p);
    if (current_inputs[p].buttons & BUTTON_QUIT) remove_leaver(p);
    p = next;
  }
}

void append_sync_byte() {
  // take_inputs has already advanced tics_run, so bytes are added at counts 7, 15, 23 and so on,
  // and only in a network game.
  if (connection_list[0] <= 1 || tics_run % SYNC_INTERVAL != SYNC_INTERVAL - 1 || !valid_player(local_player)) return;
  // Starting from the random state makes machines differ here even when their players still stand
  // in the same places.
  uint32_t sum = random_state;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    const PlayerState& s = players[p];
    sum += static_cast<uint32_t>(s.x + s.y + s.z + s.pitch) + static_cast<uint16_t>(s.yaw);
  }
  int32_t& head = sync_ring_head[local_player];
  // Only the low byte is kept, so sums a multiple of 256 apart look equal. The head counts on
  // without wrapping; the mask finds the slot and needs a power-of-two ring size.
  sync_ring[local_player][head & (SYNC_RING_SIZE - 1)] = static_cast<uint8_t>(sum);
  head += 1;
}

void run_players() {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    // Keys are handled during a pause too, and the pause is tested afresh after each player's
    // keys.
    player_special_keys(p);
    if (paused()) continue;
    player_tick(p);
    player_use(p);
  }
}

// The movers in their fixed order.
void run_movers() {
  wake_dormant_actors();
  move_projectiles();
  carry_through_transports();
  move_player_sprites();
  move_falling_sprites();
  move_effect_sprites();
  move_active_actors();
  move_sector_effectors();
  update_standing_objects();
  run_sector_animations();
  move_ambient_sound_sprites();
}

}  // namespace

// Long: the tick's steps in the fixed order every machine runs them in.
uint8_t run_game_tic() {
  // Runs before take_inputs, so it sees the buttons taken by the tick before and acts on a world
  // between two ticks.
  if (handle_save_requests()) return 1;
  check_score_limit();
  count_down_timers();
  count_down_sound_voices();
  take_inputs();
  interp_update_all();
  remove_leaving_players();
  append_sync_byte();
  if (game_settings.demo_state == DEMO_RECORDING) record_demo_inputs();
  if (!paused()) {
    // One draw per unpaused tick, shared through tic_random; an extra draw on one machine would
    // set its random sequence apart.
    tic_random = static_cast<uint16_t>(engine_random());
    update_dummy_players();
  }
  run_players();
  if (!paused()) run_movers();
  verify_prediction();
  // Every second tick, so 15 times a second, and during a pause as well.
  if ((tick_parity & 1) == 0) {
    flicker_animated_walls();
    run_shade_cyclers();
    update_positional_sounds();
  }
  return 0;
}

}  // namespace tolmar
