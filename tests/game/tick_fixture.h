#pragma once
// A game of a few players in an empty world, its tick state at a level's
// start: the chain, the input ring, the clocks and the counters cleared.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "game/game.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "net/score_limit.h"
#include "game/level_setup.h"
#include "game/messages.h"
#include "game/prediction.h"
#include "player/frags.h"
#include "view/message_log.h"

class TickFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(1); }
  void TearDown() override { tolmar::set_score_limit(0); }

  // `connected` machines, as many players in the chain; player 0 local.
  void start(int32_t connected) {
    using namespace tolmar;
    game_settings = GameSettings{};
    game_settings.player_count = connected;
    game_settings.show_messages = 1;
    std::memset(players, 0, sizeof players);
    for (PlayerState& p : players) p.sprite = -1;
    start_player_chain(connected);
    local_player = viewed_player = 0;
    reset_sprite_lists();
    sector_count = 0;
    wall_count_total = 0;
    random_state = 17;
    tic_random = 0;
    quake_timer = 0;
    tick_parity = 0;
    taunt_timer = 0;
    game_start_timer = 0;
    lockstep_clock = 0;
    save_request = {};
    std::memset(message_lines, 0, sizeof message_lines);
    std::memset(message_timers, 0, sizeof message_timers);
    message_bar_y = message_bar_goal = 0;
    redraw_border = redraw_status_bar = 0;
    net_topology = NET_TOPOLOGY_PEER;
    std::memset(ready_count, 0, sizeof ready_count);
    input_ready_mark = 0;
    clear_input_ring();
    zero_frag_counts();
    stop_all_sounds();
    forget_sound_lengths();
  }

  // Records present for every chain player up to `ticks`.
  void supply(int32_t ticks) {
    using namespace tolmar;
    for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) input_ring_end[p] = ticks;
  }

  // The other machines' ready messages for the waits of a save or load
  // ahead of time, each with the note given (a load's outcome).
  void others_ready(int32_t waits, uint8_t note = tolmar::READY_NOTE_NONE) {
    using namespace tolmar;
    const uint8_t message[2] = {MSG_READY, note};
    for (int32_t w = 0; w < waits; ++w) {
      for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
        if (p != local_player) count_ready_message(p, message, note == READY_NOTE_NONE ? 1 : 2);
      }
    }
  }

  void press(int16_t player, int32_t tick, uint32_t buttons) {
    tolmar::input_ring[tolmar::input_ring_row(tick)][player].buttons = buttons;
  }
};
