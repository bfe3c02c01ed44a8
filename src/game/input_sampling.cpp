#include "game/input_sampling.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "engine/game_clock.h"
#include "game/game_clock_task.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/input_coding.h"
#include "game/messages.h"
#include "game/prediction.h"
#include "game/random_input.h"
#include "net/packet.h"
#include "player/local_input.h"

namespace tolmar {

int32_t last_tic_clock = 0;
uint8_t player_present[MAX_PLAYERS] = {};
int32_t input_sums[INPUT_SUM_COUNT] = {};
int32_t relayed_tics = 0;
int32_t lag_min[MAX_PLAYERS] = {};
int32_t lag_max = 0;
int32_t reported_lag = 0;
int32_t sync_sent = 0;

namespace {

constexpr int32_t MAX_UNACKED = 16;
constexpr int32_t MAX_BEHIND = 200;
// How far the local ring may run ahead of the ticks run. A machine held up
// in a long loop samples on; past this its own rows not run would be
// overwritten, and with the others at most MAX_BEHIND ahead of it, their
// rows could no longer find a free row here either.
constexpr int32_t MAX_AHEAD = INPUT_RING_SIZE - MAX_BEHIND - 16;
constexpr int32_t TIMING_PERIOD = 32;
constexpr int32_t SUM_TURN = 0;
constexpr int32_t SUM_BUTTONS = 1;
constexpr int32_t SUM_MOVE_X = 2;
constexpr int32_t SUM_LOOK = 3;
constexpr int32_t SUM_MOVE_Y = 4;

bool network_game() { return connection_list[0] >= 2; }

bool someone_far_behind(int32_t local_end) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p != local_player && input_ring_end[p] < local_end - MAX_BEHIND) return true;
  }
  return false;
}

std::optional<RandomInput>& random_input() {
  static std::optional<RandomInput> generator;
  static bool read = false;
  if (!read) {
    read = true;
    generator = random_input_from_switch(local_player);
  }
  return generator;
}

void take_local_sample() {
  if (std::optional<RandomInput>& generator = random_input()) {
    local_input = generator->next();
  } else {
    read_local_input(local_player);
  }
  input_sums[SUM_TURN] += local_input.turn;
  input_sums[SUM_BUTTONS] |= static_cast<int32_t>(local_input.buttons);
  input_sums[SUM_MOVE_X] += local_input.move_x;
  input_sums[SUM_LOOK] += local_input.look;
  input_sums[SUM_MOVE_Y] += local_input.move_y;
}

// The period's record: the amounts averaged (truncated), the buttons of
// every sample.
InputRecord averaged_record(int32_t period) {
  InputRecord r{};
  r.move_x = static_cast<int16_t>(input_sums[SUM_MOVE_X] / period);
  r.move_y = static_cast<int16_t>(input_sums[SUM_MOVE_Y] / period);
  r.turn = static_cast<int8_t>(input_sums[SUM_TURN] / period);
  r.look = static_cast<int8_t>(input_sums[SUM_LOOK] / period);
  r.buttons = static_cast<uint32_t>(input_sums[SUM_BUTTONS]);
  std::fill(std::begin(input_sums), std::end(input_sums), 0);
  return r;
}

// Several players on one machine: the others' rows come along. A computer
// player's record is built when the tick takes the row (game_tick.cpp).
void advance_local_players() {
  if (game_settings.player_count < 2) return;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p != local_player) input_ring_end[p] += 1;
  }
}

void measure_lags(int32_t local_end) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p == local_player) continue;
    int32_t lag = local_end - input_ring_end[p];
    lag_min[p] = std::min(lag_min[p], lag);
    lag_max = std::max(lag_max, lag);
  }
}

void adapt_jitter_allowance() {
  int32_t d = lag_max - jitter_allowance;
  lag_max = 0;
  if (d > 0) jitter_allowance += (d + 3) / 4;
  // Rounded down for a negative d: (1 - d) / 4 is never negative.
  if (d < 0) jitter_allowance -= (1 - d) / 4;
  // Ticks run only while the ring is further ahead than the allowance.
  jitter_allowance = std::min(jitter_allowance, MAX_AHEAD - 1);
}

// A player other than the first slows or hurries its clock toward the
// first player's report.
void adjust_clock() {
  int32_t d = lag_min[first_player] - reported_lag;
  int32_t step = 0;
  if (std::abs(d) > 8) step = d >> 1;
  else if (std::abs(d) >= 3) step = d > 0 ? 1 : -1;
  game_clock.fetch_sub(4 * step, std::memory_order_relaxed);
  lag_min[first_player] -= step;
  reported_lag += step;
}

void reset_lag_minimums() { std::fill(std::begin(lag_min), std::end(lag_min), INT32_MAX); }

int8_t timing_byte(int16_t player) { return static_cast<int8_t>(std::clamp(lag_min[player], -128, 127)); }

int32_t append_record(uint8_t* buffer, int32_t length, int16_t player, int32_t row) {
  const InputRecord& now = input_ring[input_ring_row(row)][player];
  const InputRecord& before = input_ring[input_ring_row(row - 1)][player];
  uint8_t flags = delta_flags(now, before);
  buffer[length++] = flags;
  return static_cast<int32_t>(write_delta_fields(flags, now, buffer + length) - buffer);
}

void send_peer_input(int32_t row, bool boundary) {
  uint8_t* m = packet_buffer;
  int32_t n = 0;
  m[n++] = row == 0 ? MSG_PEER_INPUT_FIRST : MSG_PEER_INPUT;
  if (boundary) {
    if (local_player == first_player) {
      for (int16_t p = next_player_in_chain(first_player); valid_player(p); p = next_player_in_chain(p)) {
        m[n++] = static_cast<uint8_t>(timing_byte(p));
      }
    } else {
      adjust_clock();
    }
    reset_lag_minimums();
  }
  n = append_record(m, n, local_player, row);
  n = append_unsent_sync_bytes(m, n, PACKET_BYTES);
  send_to_other_players(m, n);
}

void send_input_to_relay(int32_t row, bool boundary) {
  if (boundary) {
    adjust_clock();
    reset_lag_minimums();
  }
  uint8_t* m = packet_buffer;
  int32_t n = 0;
  m[n++] = MSG_INPUT_TO_RELAY;
  n = append_record(m, n, local_player, row);
  n = append_unsent_sync_bytes(m, n, PACKET_BYTES);
  send_to_player(first_player, m, n);
}

bool present(int16_t p) { return player_present[p] != 0; }

void send_to_players_after_first(const uint8_t* bytes, int32_t length, bool only_present) {
  for (int16_t p = next_player_in_chain(first_player); valid_player(p); p = next_player_in_chain(p)) {
    if (!only_present || present(p)) send_to_player(p, bytes, length);
  }
}

// One tick of every present player's records, from the first player to all.
void relay_tick(int32_t t) {
  uint8_t* m = packet_buffer;
  int32_t n = 0;
  m[n++] = MSG_RELAYED_INPUTS;
  if (t % TIMING_PERIOD == 0) {
    for (int16_t p = next_player_in_chain(first_player); valid_player(p); p = next_player_in_chain(p)) {
      if (present(p)) m[n++] = static_cast<uint8_t>(timing_byte(p));
    }
    reset_lag_minimums();
  }
  uint8_t* fields_start = m + n;
  int32_t flag_count = 0;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) flag_count += present(p) ? 1 : 0;
  uint8_t* fields = fields_start + flag_count;
  int32_t slot = 0;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (!present(p)) continue;
    const InputRecord& now = input_ring[input_ring_row(t)][p];
    uint8_t flags = delta_flags(now, input_ring[input_ring_row(t - 1)][p]);
    fields_start[slot++] = flags;
    fields = write_delta_fields(flags, now, fields);
  }
  n = append_unsent_sync_bytes(m, static_cast<int32_t>(fields - m), PACKET_BYTES);
  send_to_players_after_first(m, n, true);
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (present(p) && (input_ring[input_ring_row(t)][p].buttons & BUTTON_QUIT)) player_present[p] = 0;
  }
}

bool every_present_player_has(int32_t tick) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (present(p) && input_ring_end[p] <= tick) return false;
  }
  return true;
}

// The first player in the relay mode passes on every tick all have sent.
void relay_inputs(int32_t period) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (input_ring_end[p] <= relayed_tics) {
      const uint8_t leaving = MSG_LEAVING;
      send_to_players_after_first(&leaving, 1, false);
      return;
    }
  }
  while (every_present_player_has(relayed_tics)) {
    relay_tick(relayed_tics);
    relayed_tics += period;
  }
}

void send_local_record(int32_t row, int32_t period) {
  bool boundary = row % TIMING_PERIOD == 0;
  if (net_topology == NET_TOPOLOGY_RELAY) {
    if (local_player == first_player) relay_inputs(period);
    else send_input_to_relay(row, boundary);
  } else {
    send_peer_input(row, boundary);
  }
}

}  // namespace

// Long: the sample's steps in their fixed order, with its early returns.
void sample_and_send_input() {
  check_quick_exit();
  if (game_clock.load(std::memory_order_relaxed) < last_tic_clock + CLOCKS_PER_TIC || !input_enabled) return;
  // One sample per call: a late clock is caught up over the calls that follow.
  last_tic_clock += CLOCKS_PER_TIC;
  receive_game_packets_nested();
  if (!valid_player(local_player) || !input_enabled) return;
  if (max_unacked_messages() >= MAX_UNACKED) return;
  int32_t n = input_ring_end[local_player];
  if (someone_far_behind(n) || n - tics_run >= MAX_AHEAD) return;
  take_local_sample();
  // A machine alone sends nothing, so it has no packet periods either.
  int32_t period = network_game() && (tics_per_packet == 2 || tics_per_packet == 4) ? tics_per_packet : 1;
  if (n % period != 0) {
    input_ring[input_ring_row(n)][local_player] = input_ring[input_ring_row(n - 1)][local_player];
    input_ring_end[local_player] = n + 1;
    return;
  }
  input_ring[input_ring_row(n)][local_player] = averaged_record(period);
  input_ring_end[local_player] = n + 1;
  if (!network_game()) {
    advance_local_players();
    return;
  }
  measure_lags(n);
  if ((n + 1) % TIMING_PERIOD == 1) adapt_jitter_allowance();
  if (!quick_exit) send_local_record(n, period);
}

void reset_input_exchange() {
  std::fill(std::begin(input_sums), std::end(input_sums), 0);
  relayed_tics = 0;
  lag_max = 0;
  reported_lag = 0;
  sync_sent = 0;
  std::fill(std::begin(lag_min), std::end(lag_min), 0);
  reset_local_input();
}

int32_t append_unsent_sync_bytes(uint8_t* buffer, int32_t length, int32_t capacity) {
  if (!valid_player(local_player)) return length;
  int32_t head = sync_ring_head[local_player];
  // A ring's worth at most: older bytes are gone from it.
  sync_sent = std::max(sync_sent, head - SYNC_RING_SIZE);
  while (sync_sent < head && length < capacity) {
    buffer[length++] = sync_ring[local_player][sync_sent & (SYNC_RING_SIZE - 1)];
    sync_sent += 1;
  }
  return length;
}

bool random_input_switch_on() { return random_input().has_value(); }

}  // namespace tolmar
