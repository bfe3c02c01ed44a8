/*
 * Receives the packets of a network game, checks them and turns them into input rows, settings,
 * chat, sounds, level starts or loads. A packet passes from receive through handle_game_packet,
 * which checks its length and sender, to dispatch, which picks a handler by the type byte. Input
 * handlers append to input_ring and sync_ring at each player's own end position, so messages must
 * be taken in the order sent. A level start, load or quit met by a nested receive waits in HELD
 * until the next top receive. exchange_player_info sends this machine's settings before it
 * receives the others'.
 */
#include "game/messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "game/game_tick.h"
#include "game/input_coding.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "game/prediction.h"
#include "game/saves.h"
#include "game/state_log.h"
#include "net/packet.h"
#include "platform/present.h"
#include "sound/sound_settings.h"
#include "view/message_log.h"

namespace tolmar {

uint8_t packet_buffer[PACKET_BYTES] = {};
char chat_line[CHAT_LINE_BYTES] = {};

namespace {

constexpr int32_t TIMING_PERIOD = 32;
// The type byte and ten fields. In a user map game the map's name starts right behind them, at
// byte 11.
constexpr int32_t NEW_GAME_BYTES = 11;
constexpr int32_t MAX_USER_MAP_NAME = 127;
constexpr int32_t LAST_EPISODE = 3;
constexpr int32_t LAST_LEVEL = 10;
constexpr int32_t LAST_SKILL = 4;
constexpr int32_t LAST_GAME_MODE = 2;
constexpr int32_t LAST_SAVE_SLOT = 9;
constexpr int32_t LAST_WEAPON = 11;
constexpr int32_t MAX_TAUNT = 10;
constexpr int32_t SOUND_CHAT = 243;
constexpr uint8_t TAUNT_TICKS = 7;
constexpr char VERSION_TEXT[] = "\nYou cannot play Brax with different versions.";

// A message the nested receive left for the next receive outside the
// engine's loops.
struct HeldMessage {
  bool held = false;
  int16_t sender = -1;
  int32_t length = 0;
  uint8_t bytes[PACKET_BYTES] = {};
};
// One place is enough, because receiving stops while it is filled and later packets stay with the
// network layer.
HeldMessage HELD;

bool starts_level_load_or_quit(uint8_t type) {
  return type == MSG_NEW_GAME || type == MSG_NEW_USER_MAP_GAME || type == MSG_LOAD_GAME || type == MSG_QUIT;
}

// Rows that one input message fills. A tics_per_packet other than 2 or 4 counts as 1, so the ring
// end moves forward with each stored record.
int32_t period() { return tics_per_packet == 2 || tics_per_packet == 4 ? tics_per_packet : 1; }

void report_out_of_sync(int16_t sender) {
  out_of_sync = 1;
  log_state_event("out of sync: player " + std::to_string(sender) + " is a ring ahead");
}

// Whether rows row .. row + count - 1 may be written without overwriting
// a row not yet run.
bool rows_free(int16_t sender, int32_t row, int32_t count) {
  // The last row written must stay less than one ring length past tics_run. With tics_run at 100
  // and a count of 2, the highest row accepted is 98 + INPUT_RING_SIZE; one more would land on row
  // 100, which has not run yet.
  if (row + count - 1 - tics_run < INPUT_RING_SIZE) return true;
  report_out_of_sync(sender);
  return false;
}

// Row `row` of the player from the one before with the message's fields;
// copies into the period's further rows. Returns the bytes read.
size_t store_record(int16_t player, int32_t row, uint8_t flags, const uint8_t* in, size_t available) {
  // The message holds differences from the previous row, so that row must already be stored for
  // this player. A skipped message would spoil the rows after it.
  InputRecord record = input_ring[input_ring_row(row - 1)][player];
  size_t read = read_delta_fields(flags, in, available, record);
  for (int32_t k = 0; k < period(); ++k) input_ring[input_ring_row(row + k)][player] = record;
  // With a period of 4, row 40 fills rows 40 to 43 and the end becomes 44, the row the next
  // message is for.
  input_ring_end[player] = row + period();
  return read;
}

void append_sync_bytes(int16_t player, const uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The head keeps counting up and only the index is masked, which needs SYNC_RING_SIZE to be a
    // power of two.
    sync_ring[player][sync_ring_head[player] & (SYNC_RING_SIZE - 1)] = bytes[i];
    sync_ring_head[player] += 1;
  }
}

int32_t players_after_first() {
  int32_t count = 0;
  for (int16_t p = next_player_in_chain(first_player); valid_player(p); p = next_player_in_chain(p)) ++count;
  return count;
}

// Where the flag byte of a peer input message for `row` lies: after the
// timing bytes that the first player sends every 32 rows.
int32_t peer_flags_at(int16_t sender, int32_t row) {
  // With three players after the first, his message for row 64 has timing bytes at 1 to 3 and the
  // flags at 4. His message for row 65 has the flags at 1.
  return row % TIMING_PERIOD == 0 && sender == first_player ? 1 + players_after_first() : 1;
}

// Peer mode: one player's record of his next row.
void take_peer_input(int16_t sender, const uint8_t* m, int32_t length) {
  // The message does not carry its row number: it is taken to be the row at which the sender's
  // input ends here.
  int32_t row = input_ring_end[sender];
  int32_t at = peer_flags_at(sender, row);
  if (length < at + 1 || !rows_free(sender, row, period())) return;
  int32_t mine = position_after_first(local_player);
  // The timing bytes lie in chain order, one for each player after the first. This machine's own
  // byte is read as a signed lag.
  if (at > 1 && mine >= 0) reported_lag = static_cast<int8_t>(m[1 + mine]);
  uint8_t flags = m[at++];
  size_t wanted = delta_length(flags);
  size_t read = store_record(sender, row, flags, m + at, static_cast<size_t>(length - at));
  if (read < wanted) {
    std::printf("INVALID GAME PACKET!!! (%d too many bytes)\n", static_cast<int32_t>(wanted - read));
    return;
  }
  at += static_cast<int32_t>(read);
  // Whatever follows the fields is sync bytes; their number is simply the length that remains.
  append_sync_bytes(sender, m + at, length - at);
}

void restart_peer_input(int16_t sender, const uint8_t* m, int32_t length) {
  // The length is checked as for row 0 before any counter is cleared, so a message that is too
  // short leaves the running positions as they were.
  if (length < peer_flags_at(sender, 0) + 1) return;
  predicted_tics = 0;
  relayed_tics = 0;
  tics_run = 0;
  input_ring_end[sender] = 0;
  sync_ring_head[sender] = 0;
  sync_ring_tail = 0;
  take_peer_input(sender, m, length);
}

// Relay mode, on the first player: another player's record of his next row.
void take_input_for_relay(int16_t sender, const uint8_t* m, int32_t length) {
  if (net_topology != NET_TOPOLOGY_RELAY || local_player != first_player || length < 2) return;
  uint8_t flags = m[1];
  int32_t fields = static_cast<int32_t>(delta_length(flags));
  int32_t row = input_ring_end[sender];
  // All the fields must be present before the row is stored, so a short message changes nothing.
  if (length < 2 + fields || !rows_free(sender, row, period())) return;
  (void)store_record(sender, row, flags, m + 2, static_cast<size_t>(fields));
  append_sync_bytes(sender, m + 2 + fields, length - 2 - fields);
}

struct RelayedLayout {
  int16_t players[MAX_PLAYERS];
  uint8_t flags[MAX_PLAYERS];
  int32_t count = 0;
  int32_t own_timing_at = -1;  // this machine's timing byte, -1 for none
  int32_t fields_at = 0;
  int32_t end = 0;
};

// Relay mode, elsewhere: where each present player's fields and this
// machine's timing byte lie, or false when the message is too short.
bool lay_out_relayed(const uint8_t* m, int32_t length, int32_t row, RelayedLayout& out) {
  int32_t at = 1;
  int32_t timing = 0;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    // An absent player has no flags, fields or timing byte in the message. The layout therefore
    // depends on player_present agreeing with the sender's view.
    if (!player_present[p]) continue;
    out.players[out.count++] = p;
    if (p != first_player) timing += 1;
  }
  if (row % TIMING_PERIOD == 0) {
    if (length < at + timing) return false;
    int32_t place = 0;
    // With players 0, 1 and 2 present, 0 first and 2 local, the timing bytes lie at 1 and 2, and
    // own_timing_at is 2. The flags then lie at 3 to 5 and the fields start at 6.
    for (int32_t i = 0; i < out.count; ++i) {
      if (out.players[i] == first_player) continue;
      if (out.players[i] == local_player) out.own_timing_at = at + place;
      place += 1;
    }
    at += timing;
  }
  // The flag bytes must be there before they are read, since they tell how long the fields are.
  // The final test then covers those fields.
  if (length < at + out.count) return false;
  int32_t fields = 0;
  for (int32_t i = 0; i < out.count; ++i) {
    out.flags[i] = m[at + i];
    fields += static_cast<int32_t>(delta_length(out.flags[i]));
  }
  out.fields_at = at + out.count;
  out.end = out.fields_at + fields;
  return length >= out.end;
}

void take_relayed_inputs(int16_t sender, const uint8_t* m, int32_t length) {
  if (net_topology != NET_TOPOLOGY_RELAY || sender != first_player || local_player == first_player) return;
  // One message holds the same row for all its players, so the first player's end position stands
  // for the whole message.
  int32_t row = input_ring_end[first_player];
  RelayedLayout layout;
  if (!lay_out_relayed(m, length, row, layout) || !rows_free(sender, row, period())) return;
  if (layout.own_timing_at >= 0) reported_lag = static_cast<int8_t>(m[layout.own_timing_at]);
  int32_t at = layout.fields_at;
  for (int32_t i = 0; i < layout.count; ++i) {
    int16_t p = layout.players[i];
    size_t size = delta_length(layout.flags[i]);
    // This machine's own record is passed over, but its size still moves the read position on to
    // the next player's fields.
    if (p != local_player) {
      (void)store_record(p, row, layout.flags[i], m + at, size);
      // A player who quits still has his row stored here; from the next message on he is left out
      // of the layout.
      if (input_ring[input_ring_row(row)][p].buttons & BUTTON_QUIT) player_present[p] = 0;
    }
    at += static_cast<int32_t>(size);
  }
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    // The sync bytes come once per message and are copied to each chain player but this one,
    // absent players included.
    if (p != local_player) append_sync_bytes(p, m + at, length - at);
  }
  relayed_tics += period();
}

void take_chat(const uint8_t* m, int32_t length) {
  int32_t n = 0;
  // Stops at a zero byte, at the end of the message or after 81 characters, which leaves room for
  // the terminator.
  for (int32_t i = 1; i < length && m[i] != 0 && n < CHAT_LINE_BYTES - 1; ++i) chat_line[n++] = static_cast<char>(m[i]);
  chat_line[n] = '\0';
  add_message_line(chat_line);
  log_state_event("chat " + std::string(chat_line));
  play_global_sound(SOUND_CHAT);
  redraw_status_bar = 1;
  redraw_border = 1;
}

// Bytes 1..10 of a new game: level, episode, skill and the options.
bool new_game_fields_valid(const uint8_t* m) {
  if (m[1] > LAST_LEVEL || m[2] > LAST_EPISODE || m[3] > LAST_SKILL || m[8] > LAST_GAME_MODE) return false;
  for (int32_t i : {4, 5, 6, 7, 9, 10}) {
    if (m[i] > 1) return false;
  }
  return true;
}

void take_new_game_fields(const uint8_t* m) {
  GameSettings& g = game_settings;
  g.level = g.level_choice = m[1];
  g.episode = g.episode_choice = m[2];
  g.skill = g.skill_choice = m[3];
  g.no_enemies = g.no_enemies_choice = m[4];
  g.enemy_respawn = g.enemy_respawn_choice = m[5];
  g.item_respawn = g.item_respawn_choice = m[6];
  g.inventory_respawn = g.inventory_respawn_choice = m[7];
  // Only the choice is set here. Both callers put game_mode into effect themselves before
  // begin_level.
  g.game_mode_choice = m[8];
  g.show_markers = g.show_markers_choice = m[9];
  g.friendly_fire = g.friendly_fire_choice = m[10];
}

void start_game_of_message() {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    // The resets come before start_new_game, so that the starting weapons it gives player 0 are
    // not wiped again.
    actor_services().reset_player_weapons(p);
    actor_services().reset_player_inventory(p);
  }
  start_new_game(static_cast<uint8_t>(game_settings.episode), static_cast<uint8_t>(game_settings.level),
                 static_cast<uint8_t>(game_settings.skill));
}

void take_new_game(const uint8_t* m, int32_t length) {
  if (length != NEW_GAME_BYTES || !new_game_fields_valid(m)) return;
  take_new_game_fields(m);
  start_game_of_message();
  game_settings.game_mode = game_settings.game_mode_choice;
  begin_level(FLOW_IN_GAME);
}

// A user map's name is a plain file name of the data folder or the archive.
bool plain_map_name(const uint8_t* name, int32_t length) {
  if (length < 1 || length > MAX_USER_MAP_NAME) return false;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return false;
  // Bytes below a space are refused, zero among them, so the name cannot end early once it is
  // copied as a string. Separators and colons are refused too: "a.map" passes, "maps/a.map" does
  // not.
  return std::none_of(name, name + length, [](uint8_t c) { return c < ' ' || c == '/' || c == '\\' || c == ':'; });
}

void take_new_user_map_game(const uint8_t* m, int32_t length) {
  if (length < NEW_GAME_BYTES + 1 || !new_game_fields_valid(m)) return;
  if (!plain_map_name(m + NEW_GAME_BYTES, length - NEW_GAME_BYTES)) return;
  take_new_game_fields(m);
  game_settings.game_mode = game_settings.game_mode_choice;
  int32_t n = length - NEW_GAME_BYTES;
  std::memcpy(user_map_name, m + NEW_GAME_BYTES, static_cast<size_t>(n));
  // The name arrives without a terminator, its length being what remains of the message. It is
  // copied before begin_level, which enters the map it names.
  user_map_name[n] = '\0';
  start_game_of_message();
  begin_level(FLOW_IN_GAME);
}

void take_player_name(int16_t sender, const uint8_t* m, int32_t length) {
  if (length < 2) return;
  // A different version ends the game here, before the name is stored.
  if (m[1] != MESSAGE_VERSION) exit_game_with_message(VERSION_TEXT);
  char* name = game_settings.player_names[sender];
  int32_t n = 0;
  for (int32_t i = 2; i < length && m[i] != 0 && n < PLAYER_NAME_SIZE - 1; ++i) name[n++] = static_cast<char>(m[i]);
  name[n] = '\0';
}

void take_remote_sound(const uint8_t* m, int32_t length) {
  const GameSoundServices& sound = game_sound_services();
  if (length < 2) return;
  int32_t taunt = m[1];
  // Taunts count from 1, and the number must lie within both the fixed limit and the sounds
  // actually present.
  if (taunt < 1 || taunt > MAX_TAUNT || taunt > sound.taunt_lump_count()) return;
  if (!sound_toggle || game_settings.adult_lock == 1 || fx_device == NO_SOUND_DEVICE) return;
  (void)sound.play_taunt_sound(taunt);
  taunt_timer = TAUNT_TICKS;
}

void take_weapon_order(int16_t sender, const uint8_t* m, int32_t length) {
  int32_t count = std::min(length - 1, WEAPON_CHOICE_COUNT);
  // All entries are checked before the first is written, so one bad weapon leaves the sender's
  // whole order unchanged. A shorter list replaces only its leading entries.
  if (count < 1 || std::any_of(m + 1, m + 1 + count, [](uint8_t w) { return w > LAST_WEAPON; })) return;
  for (int32_t i = 0; i < count; ++i) game_settings.weapon_order[sender][i] = m[1 + i];
}

// The sender's aiming setting: every machine must start its ticks with
// the same one, or the first tick's special keys part them.
void take_player_option(int16_t sender, const uint8_t* m, int32_t length) {
  if (length < 2) return;
  players[sender].aiming_setting = m[1];
}

void take_load_game(int16_t sender, const uint8_t* m, int32_t length) {
  if (length < 2 || m[1] > LAST_SAVE_SLOT) return;
  // The request names the slot and the sender while the load runs, and its state returns to 0
  // whether or not the load succeeds.
  save_request = {2, m[1], 0, static_cast<uint8_t>(sender)};
  (void)load_saved_game(m[1]);
  save_request.state = 0;
}

bool input_message(uint8_t type) {
  return type == MSG_RELAYED_INPUTS || type == MSG_INPUT_TO_RELAY || type == MSG_PEER_INPUT_FIRST ||
         type == MSG_PEER_INPUT;
}

// Long: the dispatch by message type.
void dispatch(int16_t sender, const uint8_t* m, int32_t length) {
  // Input the sender sent before his ready message of this level (or load)
  // was meant for the rows of the last one: dropped, whatever it would fill.
  if (input_message(m[0]) && !input_of_this_ring(sender)) return;
  switch (m[0]) {
    case MSG_RELAYED_INPUTS: take_relayed_inputs(sender, m, length); break;
    case MSG_INPUT_TO_RELAY: take_input_for_relay(sender, m, length); break;
    case MSG_CHAT: take_chat(m, length); break;
    case MSG_NEW_GAME: take_new_game(m, length); break;
    case MSG_PLAYER_NAME: take_player_name(sender, m, length); break;
    case MSG_REMOTE_SOUND: take_remote_sound(m, length); break;
    case MSG_NEW_USER_MAP_GAME: take_new_user_map_game(m, length); break;
    case MSG_WEAPON_ORDER: take_weapon_order(sender, m, length); break;
    case MSG_PLAYER_OPTION: take_player_option(sender, m, length); break;
    case MSG_PEER_INPUT_FIRST: restart_peer_input(sender, m, length); break;
    case MSG_PEER_INPUT: take_peer_input(sender, m, length); break;
    case MSG_LOAD_GAME: take_load_game(sender, m, length); break;
    case MSG_READY: count_ready_message(sender, m, length); break;
    case MSG_QUIT: exit_game_with_message(" "); break;
    default: break;  // leaving and every other type: nothing
  }
}

enum class ReceiveKind : uint8_t { top, nested };

void receive(ReceiveKind kind) {
  platform_idle();
  check_quick_exit();
  if (connection_list[0] < 2) return;
  if (HELD.held && kind == ReceiveKind::top) {
    // Cleared before the message is handled, since a receive made during the handling would
    // otherwise find it still held.
    HELD.held = false;
    handle_game_packet(HELD.sender, HELD.bytes, HELD.length);
  }
  for (;;) {
    // Tested on each pass, because handling a packet can itself lead to a nested receive that
    // holds one. Reading on would handle later packets ahead of it.
    if (HELD.held) return;
    uint8_t bytes[PACKET_BYTES];
    int16_t sender = -1;
    int32_t length = std::min(net_receive_packet(&sender, bytes), PACKET_BYTES);
    if (length <= 0) return;
    if (kind == ReceiveKind::nested && starts_level_load_or_quit(bytes[0])) {
      HELD.held = true;
      HELD.sender = sender;
      HELD.length = length;
      std::memcpy(HELD.bytes, bytes, static_cast<size_t>(length));
      return;
    }
    handle_game_packet(sender, bytes, length);
  }
}

}  // namespace

bool in_chain(int16_t player) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p == player) return true;
  }
  return false;
}

int32_t position_after_first(int16_t player) {
  int32_t at = 0;
  // In the chain 0, 2, 3, player 2 has place 0, player 3 has place 1, and player 0 gives -1.
  for (int16_t p = next_player_in_chain(first_player); valid_player(p); p = next_player_in_chain(p), ++at) {
    if (p == player) return at;
  }
  return -1;
}

void handle_game_packet(int16_t sender, const uint8_t* bytes, int32_t length) {
  if (!bytes || length <= 0 || length > PACKET_BYTES) return;
  // The handlers use the sender as an array index without testing it again, so they depend on this
  // check.
  if (!valid_player(sender) || sender == local_player || !in_chain(sender)) return;
  dispatch(sender, bytes, length);
}

void receive_game_packets() { receive(ReceiveKind::top); }

void receive_game_packets_nested() { receive(ReceiveKind::nested); }

void send_to_player(int16_t player, const uint8_t* bytes, int32_t length) {
  if (player != local_player) net_send_packet(player, bytes, length);
}

void send_to_other_players(const uint8_t* bytes, int32_t length) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) send_to_player(p, bytes, length);
}

void exchange_player_info() {
  char* own = game_settings.player_names[local_player];
  int32_t n = 0;
  for (; n < PLAYER_NAME_SIZE - 1 && player_name_setting[n] != '\0'; ++n) {
    own[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(player_name_setting[n])));
  }
  own[n] = '\0';
  if (connection_list[0] < 2) return;
  uint8_t m[PLAYER_NAME_SIZE + 3] = {MSG_PLAYER_NAME, MESSAGE_VERSION};
  std::memcpy(m + 2, own, static_cast<size_t>(n) + 1);
  // Type, version, the characters and the terminator: the name "BOB" makes a message of 6 bytes.
  send_to_other_players(m, n + 3);
  uint8_t order[1 + WEAPON_CHOICE_COUNT] = {MSG_WEAPON_ORDER};
  for (int32_t i = 0; i < WEAPON_CHOICE_COUNT; ++i) {
    // Entry 0 holds this machine's own setting until messages are received. It must be copied and
    // sent before that, because player 0's message overwrites entry 0 with his order.
    game_settings.weapon_order[local_player][i] = game_settings.weapon_order[0][i];
    order[1 + i] = static_cast<uint8_t>(game_settings.weapon_order[0][i]);
  }
  send_to_other_players(order, sizeof order);
  players[local_player].aiming_setting = players[0].aiming_setting;
  const uint8_t option[2] = {MSG_PLAYER_OPTION, static_cast<uint8_t>(players[local_player].aiming_setting)};
  send_to_other_players(option, sizeof option);
  receive_game_packets();
  wait_until_all_ready();
}

}  // namespace tolmar
