// The in-game messages from the other players: what each type changes, and
// that anything malformed, out of range or from a machine outside the game
// is dropped whole while the game goes on.
#include "game/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/game_sound_services.h"
#include "game/game_settings.h"
#include "game/input_coding.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "sound/sound_settings.h"
#include "tick_fixture.h"

namespace tolmar {
namespace {

using Bytes = std::vector<uint8_t>;

// A global because the taunt service is a lambda without captures. It is part of the snapshot, so
// a taunt played by a bad message shows up as a change.
int32_t TAUNTS_PLAYED = 0;

// Everything a message may change, as bytes.
Bytes snapshot() {
  Bytes out;
  // Copies raw memory, padding included. That is sound for a before and after comparison because
  // both snapshots read the same objects.
  auto add = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  add(&game_settings, sizeof game_settings);
  add(players, sizeof players);
  add(input_ring, sizeof input_ring);
  add(input_ring_end, sizeof input_ring_end);
  add(sync_ring_head, sizeof sync_ring_head);
  add(&sync_ring_tail, sizeof sync_ring_tail);
  add(&tics_run, sizeof tics_run);
  add(&predicted_tics, sizeof predicted_tics);
  add(&save_request, sizeof save_request);
  add(chat_line, sizeof chat_line);
  add(message_lines, sizeof message_lines);
  add(ready_count, sizeof ready_count);
  add(user_map_name, sizeof user_map_name);
  add(&reported_lag, sizeof reported_lag);
  add(&taunt_timer, sizeof taunt_timer);
  add(&out_of_sync, sizeof out_of_sync);
  out.push_back(static_cast<uint8_t>(TAUNTS_PLAYED));
  return out;
}

// No terminator is added: the text ends where the message ends, and the receiver has only the
// length to go by.
Bytes text(uint8_t type, const std::string& s) {
  Bytes m = {type};
  m.insert(m.end(), s.begin(), s.end());
  return m;
}

// Puts the bytes together without checking them, so that the cases can also build messages of the
// wrong length or with fields out of range.
Bytes new_game(uint8_t type, std::vector<uint8_t> fields, const std::string& name = "") {
  Bytes m = {type};
  m.insert(m.end(), fields.begin(), fields.end());
  m.insert(m.end(), name.begin(), name.end());
  return m;
}

// Ten bytes are the full set. The bad cases show some of the places: byte 0 is the level, 1 the
// episode, 2 the skill, 3 a switch that may be 0 or 1, and 7 the mode. The user map cases use this
// good set so that only the name can be the reason for the drop.
const std::vector<uint8_t> GOOD_FIELDS = {1, 0, 2, 0, 0, 0, 0, 1, 0, 0};

class Messages : public TickFixture {
 protected:
  void SetUp() override {
    start(3);
    // The game stands at tick 40 with input supplied up to there, so the next input from a peer
    // belongs to row 40 and moves his end mark to 41.
    tics_run = 40;
    supply(40);
    sound_toggle = 1;
    fx_device = 0;
    game_settings.adult_lock = 0;
    TAUNTS_PLAYED = 0;
    GameSoundServices s{};
    // Ten taunts exist and they are numbered from 1, so 10 is the last good number and 0 and 11
    // are the nearest bad ones.
    s.taunt_lump_count = [] { return 10; };
    s.play_taunt_sound = [](int32_t) { return ++TAUNTS_PLAYED; };
    set_game_sound_services(s);
  }
  void TearDown() override {
    // The services go back to empty ones so that no later test calls these lambdas and counts
    // taunts here.
    set_game_sound_services({});
    TickFixture::TearDown();
  }

  // The length comes from the vector, so an empty message arrives with a length of 0 and no type
  // byte to read.
  static void send(int16_t sender, const Bytes& m) {
    handle_game_packet(sender, m.data(), static_cast<int32_t>(m.size()));
  }
};

TEST_F(Messages, MalformedOutOfRangeOrStrayMessagesChangeNothing) {
  struct Case {
    const char* what;
    int16_t sender;
    Bytes message;
  };
  // The round brackets make this PACKET_BYTES + 1 copies of the chat type. Apart from its length
  // it is a chat message, so only the length can be at fault.
  Bytes too_long(PACKET_BYTES + 1, MSG_CHAT);
  const std::vector<Case> cases = {
      {"chat from this machine", 0, text(MSG_CHAT, "hello")},
      {"chat from a player outside the chain", 5, text(MSG_CHAT, "hello")},
      {"chat from no player", -1, text(MSG_CHAT, "hello")},
      {"chat from beyond the player slots", 16, text(MSG_CHAT, "hello")},
      {"a message longer than a packet", 1, too_long},
      {"an empty message", 1, {}},
      {"new game one byte short", 1, new_game(MSG_NEW_GAME, {1, 0, 2, 0, 0, 0, 0, 1, 0})},
      {"new game one byte long", 1, new_game(MSG_NEW_GAME, {1, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0})},
      {"new game level 11", 1, new_game(MSG_NEW_GAME, {11, 0, 2, 0, 0, 0, 0, 1, 0, 0})},
      {"new game episode 4", 1, new_game(MSG_NEW_GAME, {1, 4, 2, 0, 0, 0, 0, 1, 0, 0})},
      {"new game skill 5", 1, new_game(MSG_NEW_GAME, {1, 0, 5, 0, 0, 0, 0, 1, 0, 0})},
      {"new game mode 3", 1, new_game(MSG_NEW_GAME, {1, 0, 2, 0, 0, 0, 0, 3, 0, 0})},
      {"new game switch 2", 1, new_game(MSG_NEW_GAME, {1, 0, 2, 2, 0, 0, 0, 1, 0, 0})},
      {"user map without a name", 1, new_game(MSG_NEW_USER_MAP_GAME, GOOD_FIELDS)},
      {"user map in a folder", 1, new_game(MSG_NEW_USER_MAP_GAME, GOOD_FIELDS, "maps/E1.MAP")},
      {"user map up a folder", 1, new_game(MSG_NEW_USER_MAP_GAME, GOOD_FIELDS, "..")},
      {"user map with a drive", 1, new_game(MSG_NEW_USER_MAP_GAME, GOOD_FIELDS, "C:X.MAP")},
      {"user map name of 128", 1, new_game(MSG_NEW_USER_MAP_GAME, GOOD_FIELDS, std::string(128, 'A'))},
      {"user map skill 9", 1, new_game(MSG_NEW_USER_MAP_GAME, {1, 0, 9, 0, 0, 0, 0, 1, 0, 0}, "A.MAP")},
      {"player name without its version", 1, {MSG_PLAYER_NAME}},
      {"taunt 0", 1, {MSG_REMOTE_SOUND, 0}},
      {"taunt 11", 1, {MSG_REMOTE_SOUND, 11}},
      {"taunt without its number", 1, {MSG_REMOTE_SOUND}},
      {"weapon order of one byte", 1, {MSG_WEAPON_ORDER}},
      {"weapon 12 in the order", 1, {MSG_WEAPON_ORDER, 1, 2, 3, 12, 5, 6, 7, 8, 9, 0}},
      {"player option without its byte", 1, {MSG_PLAYER_OPTION}},
      {"load of slot 10", 1, {MSG_LOAD_GAME, 10}},
      {"load without a slot", 1, {MSG_LOAD_GAME}},
      {"peer input without its flag byte", 1, {MSG_PEER_INPUT}},
      {"first peer input without its flag byte", 1, {MSG_PEER_INPUT_FIRST}},
      {"relayed inputs in the peer mode", 1, {MSG_RELAYED_INPUTS, 0, 0, 0}},
      {"input to relay in the peer mode", 2, {MSG_INPUT_TO_RELAY, 0}},
      {"type 2", 1, {2, 1, 2, 3}},
      {"type 3", 1, {3}},
      {"type 11", 1, {11, 1}},
      {"leaving", 1, {MSG_LEAVING}},
  };
  for (const Case& c : cases) {
    // The snapshot is taken anew for each case, because the state is not reset between them and
    // each message has to leave it exactly as it found it.
    Bytes before = snapshot();
    send(c.sender, c.message);
    EXPECT_EQ(snapshot(), before) << c.what;
  }
  // The game goes on: the next good message is taken.
  send(1, text(MSG_CHAT, "still here"));
  EXPECT_STREQ(chat_line, "still here");
  // The flag byte names the fields that follow, and each value comes low byte first: 0x34, 0x12 is
  // 0x1234.
  send(1, {MSG_PEER_INPUT, DELTA_MOVE_X, 0x34, 0x12});
  EXPECT_EQ(input_ring_end[1], 41);
  EXPECT_EQ(input_ring[input_ring_row(40)][1].move_x, 0x1234);
}

TEST_F(Messages, EachGoodMessageChangesWhatItNames) {
  send(1, {MSG_REMOTE_SOUND, 10});
  EXPECT_EQ(TAUNTS_PLAYED, 1);
  EXPECT_EQ(taunt_timer, 7);
  // The order is stored under the sender's number. Weapon 11 is the highest accepted; the bad
  // cases have 12 in the same place.
  send(2, {MSG_WEAPON_ORDER, 1, 2, 3, 11, 5, 6, 7, 8, 9, 0});
  EXPECT_EQ(game_settings.weapon_order[2][3], 11);
  others_ready(1, READY_NOTE_LOAD_FAILED);  // no machine has slot 9
  send(2, {MSG_LOAD_GAME, 9});
  EXPECT_EQ(save_request.state, 0);
  // Read only now, since the wait for the load above may have counted ready messages of its own.
  const uint8_t readies = ready_count[1];
  send(1, {MSG_READY});
  EXPECT_EQ(ready_count[1], readies + 1);
  // A name stops at the message's end when it has no terminator.
  send(1, {MSG_PLAYER_NAME, MESSAGE_VERSION, 'A', 'N', 'N'});
  EXPECT_STREQ(game_settings.player_names[1], "ANN");
  send(1, text(MSG_CHAT, std::string(100, 'x')));
  // Of the 100 characters the first 81 are kept and the rest are cut off; a long chat line is not
  // dropped.
  EXPECT_EQ(std::string(chat_line), std::string(81, 'x'));
}

TEST_F(Messages, APeerARingAheadIsReportedAndWritesNoRowNotRun) {
  // The ring is full: the peer's next row would be that of tics_run + INPUT_RING_SIZE, which is
  // the same slot as tics_run, whose input has not been run yet.
  input_ring_end[1] = tics_run + INPUT_RING_SIZE;
  Bytes rows(sizeof input_ring);
  std::memcpy(rows.data(), input_ring, rows.size());
  send(1, {MSG_PEER_INPUT, DELTA_MOVE_X, 1, 0});
  EXPECT_EQ(out_of_sync, 1);
  EXPECT_EQ(input_ring_end[1], tics_run + INPUT_RING_SIZE);
  EXPECT_EQ(std::memcmp(rows.data(), input_ring, rows.size()), 0);
  // One row less ahead is still free.
  out_of_sync = 0;
  // The next input now lands in the slot of tick 39, which has already run, so it may be
  // overwritten. That fills the ring and leaves the end mark at the limit.
  input_ring_end[1] = tics_run + INPUT_RING_SIZE - 1;
  send(1, {MSG_PEER_INPUT, DELTA_MOVE_X, 1, 0});
  EXPECT_EQ(out_of_sync, 0);
  EXPECT_EQ(input_ring_end[1], tics_run + INPUT_RING_SIZE);
}

TEST_F(Messages, AFirstPeerInputRestartsTheTickCount) {
  // The first input of a peer takes the count from 40 back to 0, so this input fills row 0 and the
  // sender's end mark becomes 1.
  send(2, {MSG_PEER_INPUT_FIRST, DELTA_MOVE_Y, 5, 0});
  EXPECT_EQ(tics_run, 0);
  EXPECT_EQ(input_ring_end[2], 1);
  EXPECT_EQ(input_ring[0][2].move_y, 5);
}

// A level's end (or a load) empties the ring before the machines wait for
// each other. Input a peer sent before his ready message of that wait was
// meant for the old rows: it fills no new row and restarts nothing, of any
// input type; what he sends after it counts. Counts wrap at 256.
TEST_F(Messages, InputSentBeforeAPeersReadyNeverReachesTheNextLevel) {
  // Each row gives the receiving machine, the sender, the topology and an input type that is valid
  // between the two, so nothing but the missing ready message can cause the drop. Every message
  // carries a move_x of 7 for its sender.
  const struct {
    int16_t local;
    int16_t sender;
    uint8_t topology;
    Bytes message;
  } earlier[] = {
      {0, 1, NET_TOPOLOGY_PEER, {MSG_PEER_INPUT, DELTA_MOVE_X, 7, 0}},
      {0, 1, NET_TOPOLOGY_PEER, {MSG_PEER_INPUT_FIRST, DELTA_MOVE_X, 7, 0}},
      {0, 1, NET_TOPOLOGY_RELAY, {MSG_INPUT_TO_RELAY, DELTA_MOVE_X, 7, 0}},
      {2, 0, NET_TOPOLOGY_RELAY, {MSG_RELAYED_INPUTS, 0, 0, DELTA_MOVE_X, 0, 0, 7, 0}},
  };
  // Starting at 255, this machine's count wraps to 0 while the sender's is still 255. A plain
  // "greater than" between the counts would get that round wrong.
  for (uint8_t count_before : {uint8_t{0}, uint8_t{255}}) {
    for (const auto& c : earlier) {
      SCOPED_TRACE("ready counts at " + std::to_string(count_before) + ", type " + std::to_string(c.message[0]));
      start(3);
      // Player number and topology are set after start, which sets up the game anew for each row.
      local_player = c.local;
      net_topology = c.topology;
      std::fill(std::begin(player_present), std::end(player_present), 1);
      std::memset(ready_count, count_before, sizeof ready_count);
      clear_input_ring();
      // The mark has to be taken while the counts still hold their old value, before this
      // machine's own ready message is added on the next line.
      take_input_from_next_ready();
      ready_count[local_player] += 1;  // this machine's ready message went out
      tics_run = 0;
      Bytes before = snapshot();
      send(c.sender, c.message);
      EXPECT_EQ(snapshot(), before);
      // The sender's ready message; what follows it fills the new rows.
      const uint8_t ready[1] = {MSG_READY};
      // Counted directly, the way the wait does it, and not sent through the game's packet
      // handler.
      count_ready_message(c.sender, ready, 1);
      // The very same bytes are now accepted and land in row 0, which also shows that the earlier
      // copy took up no row.
      send(c.sender, c.message);
      EXPECT_EQ(input_ring_end[c.sender], 1);
      EXPECT_EQ(input_ring[0][c.sender].move_x, 7);
    }
  }
  // The last rows leave the relay topology set, while the other tests here send their input as
  // peers.
  net_topology = NET_TOPOLOGY_PEER;
}

// The waits of a save empty nothing: a peer's input sent before his ready
// message still fills the rows it was meant for.
TEST_F(Messages, InputBeforeAReadyOfASaveStillCounts) {
  // This machine is one ready message ahead of player 1, as in a save's wait. The ring was not
  // cleared and no new mark was taken, so his input still goes to row 40.
  ready_count[local_player] += 1;
  send(1, {MSG_PEER_INPUT, DELTA_MOVE_X, 7, 0});
  EXPECT_EQ(input_ring_end[1], 41);
  EXPECT_EQ(input_ring[40][1].move_x, 7);
}

}  // namespace
}  // namespace tolmar
