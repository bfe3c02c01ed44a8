#pragma once
// The packet interface: what the game sees of a network session (plain
// integers and pointers; each call takes the NET_STATE lock itself), what
// the launcher and the statistics overlay read of it, and the exit handler
// that lets the last messages out before the process ends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/net_hooks.h"
#include "net/relaunch_note.h"
#include "net/session.h"

namespace tolmar {

// Received messages are handed to the game cut to this length.
inline constexpr int32_t MAX_GAME_MESSAGE = 576;

// --- called by the game ---

// Sends a message to a player; dropped (and logged once) when it cannot go.
void net_send_packet(int32_t dest, const uint8_t* bytes, int32_t length);
// The next delivered message: its length (0 when none waits), the sender in
// `*sender` and at most 576 bytes in `buffer`. Also shows the waiting notice
// while the game stands still for silent players.
int32_t net_receive_packet(int16_t* sender, uint8_t* buffer);
// The longest resend queue over the peers not gone; 0 without a session.
int32_t max_unacked_messages();
// The player count and own index handed to the game's player globals;
// registers the exit handler for a game of two or more.
void net_game_started();

// The player set of a game of `count` players seen by player `own`.
NetPlayerSet build_player_set(uint8_t count, uint8_t own);

// --- called by the launcher and the platform ---

// Stops the router forwarding, tells the peers, ends the session's threads
// and drops the session.
void stop_session();

struct LobbyView {
  std::string label;
  std::vector<RosterEntry> players;
  std::optional<std::string> code;
  SessionState state;
  int32_t score_limit = 0;
  uint16_t port = 0;
  bool is_host = false;
  bool code_publish_failed = false;
};
std::optional<LobbyView> lobby_view();

struct PeerStatsRow {
  std::string name;
  uint64_t silent_ms = 0;
  uint32_t ping_ms = 0;
  uint32_t resend_count = 0;
};
struct PeerStats {
  std::vector<PeerStatsRow> rows;
  uint8_t player_count = 0;
  bool is_host = false;
};
// Only during a game.
std::optional<PeerStats> peer_stats();
std::vector<PeerStatsRow> peer_stats_rows(const std::vector<Peer>& peers);

// Registered with the process's exit list once a game of two or more
// started: waits up to 1.5 s for unacknowledged messages, says goodbye,
// drops the session and leaves a departure for the relaunch.
void net_exit_handler();

// Takes the note the exit handler left in NET_RELAUNCH_NOTE; the slot is
// empty afterwards.
std::optional<RelaunchNote> take_relaunch_note();

}  // namespace tolmar
