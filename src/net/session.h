#pragma once
// The internet-play session: one NetSession inside the process-wide
// NET_STATE, behind one lock. Everything of a session is read and changed
// only while that lock is held; the protocol that fills it lives in the
// datagram, delivery and timer modules beside this one.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/game_code.h"
#include "net/net_clock.h"
#include "net/socket.h"

namespace tolmar {

// Eight players: the host and seven joiners.
inline constexpr size_t MAX_PEERS = 7;

enum class SessionPhase : uint8_t { Resolving, Joining, Lobby, Starting, Game, Failed };

struct SessionState {
  SessionState() = default;
  explicit SessionState(SessionPhase phase, std::string failure = {}) : phase(phase), failure(std::move(failure)) {}
  static SessionState failed(std::string text) { return SessionState(SessionPhase::Failed, std::move(text)); }

  SessionPhase phase = SessionPhase::Resolving;
  std::string failure;  // Failed only: the upper-case sentence shown to the user

  friend bool operator==(const SessionState&, const SessionState&) = default;
};

// The form log lines print: "Lobby", or Failed("TEXT") with the text
// escaped as a debug string.
std::string session_state_debug(const SessionState& state);

// A shared stop mark of a session and the threads started for it: false at
// creation, never reset. Copies are further handles of the same mark.
class StopFlag {
 public:
  StopFlag() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void set() const { flag_->store(true, std::memory_order_release); }
  bool is_set() const { return flag_->load(std::memory_order_acquire); }
  bool same_as(const StopFlag& other) const { return flag_ == other.flag_; }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

// One reliable message sent to a peer and not yet acknowledged.
struct ResendEntry {
  std::vector<uint8_t> payload;
  NetInstant first_sent;
  uint32_t seq = 0;
  bool resent = false;  // went out again more than 5 ms after its first time
  uint8_t sender = 0;
  uint8_t dest = 0;
};

// A message that arrived ahead of its turn.
struct ReorderedMessage {
  uint8_t sender = 0;
  uint8_t dest = 0;
  std::vector<uint8_t> payload;
};

// One delivered game message: an in-game message carried unchanged.
struct GamePacket {
  uint8_t sender = 0;
  std::vector<uint8_t> payload;
};

struct RosterEntry {
  std::string name;
  uint32_t ping_ms = 0;
  friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

// A joiner address to greet with hole-punch hellos until the deadline.
struct PunchTarget {
  SocketAddress address;
  NetInstant deadline;
};

struct Peer {
  std::string name;
  std::deque<ResendEntry> resend_queue;  // in sequence order
  NetInstant last_heard;                 // any datagram from its address
  NetInstant last_sent;                  // join reply, game start, batch or acknowledgement
  NetInstant last_batch;                 // reliable batch
  NetInstant last_game_message;          // game message delivered from it
  // Host: the last game start sent to it. Apart from last_sent, which every
  // acknowledgement refreshes: a joiner already streaming must not hold the
  // start back when its first acknowledgement was lost.
  NetInstant last_start_sent;
  SocketAddress address;
  std::map<uint32_t, ReorderedMessage> reorder;
  uint32_t session_id = 0;  // 0 for a host peer
  uint32_t next_send_seq = 1;
  uint32_t next_expected_seq = 1;
  float ping_ms = 0;  // smoothed round trip, 0 = not measured
  uint32_t resend_count = 0;
  uint32_t echoed_time = 0;  // host: joiner clock to echo, 0 = none
  bool start_acked = false;
  bool gone = false;  // left or fell silent during the game; never removed then
  uint8_t player_index = 0;
};

struct NetSession {
  std::string own_name;
  std::vector<Peer> peers;  // a joiner holds only the host, at index 0
  std::deque<GamePacket> inbox;
  std::vector<RosterEntry> roster;  // joiner: the last join reply's list, host first
  std::string host_label;
  std::vector<SocketAddress> host_addresses;
  std::vector<PunchTarget> punch_targets;
  std::optional<std::string> departure_notice;
  std::optional<GameCode> game_code;
  SessionState state;
  NetInstant epoch;
  NetInstant phase_started;
  NetInstant last_join_request;
  NetInstant last_hello_sent;
  std::optional<SocketAddress> public_address;
  // Where the latest STUN requests went, in the form the socket sends to:
  // answers from anywhere else are dropped.
  std::vector<SocketAddress> stun_servers_asked;
  std::unique_ptr<DatagramSocket> socket;
  StopFlag stop_flag;
  uint32_t session_id = 0;
  std::array<uint8_t, 12> stun_transaction_id{};
  uint16_t port = 0;
  bool is_host = false;
  bool dual_stack = false;
  bool departure_posted = false;
  bool first_receive_logged = false;
  bool first_send_logged = false;
  bool code_publish_failed = false;
  uint8_t own_index = 0;
  uint8_t player_count = 1;
};

struct SessionSetup {
  std::unique_ptr<DatagramSocket> socket;
  bool dual_stack = false;
  bool is_host = false;
  uint16_t port = 0;
  std::string own_name;
  std::string host_label;
};

struct NewSession {
  NetSession session;
  StopFlag stop_flag;  // a second handle, for the caller's threads
};

// A host starts in Lobby, a joiner in Resolving. The own name is cleaned.
NewSession new_session(SessionSetup setup);
Peer new_peer(const SocketAddress& address, std::string name, uint32_t session_id);

// Every change of state goes through here: it logs "net: host -> Lobby".
void set_session_state(NetSession& session, SessionState state);

// Milliseconds since the session's epoch, modulo 2^32 (0 before it).
uint32_t session_clock_ms(const NetSession& session, NetInstant now);

// The held NET_STATE lock. While it lives, the session may be read and
// changed; it never sleeps or waits for the network.
class NetStateGuard {
 public:
  explicit NetStateGuard(std::unique_lock<std::mutex> lock, std::optional<NetSession>& slot)
      : lock_(std::move(lock)), slot_(slot) {}
  // Null when there is no session.
  NetSession* session() { return slot_ ? &*slot_ : nullptr; }
  // Drops the session there was (closing its socket) before the new one
  // becomes visible.
  void store(NetSession session);
  void drop() { slot_.reset(); }
  // Lets other threads in for a while (presenting a frame) and takes the
  // lock back; the session may have changed meanwhile.
  void release() { lock_.unlock(); }
  void retake() { lock_.lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
  std::optional<NetSession>& slot_;
};

NetStateGuard lock_net_state();

// The window is being closed: tells the other players and stops the
// session's threads. The session itself stays; the process ends next.
void announce_leave();

}  // namespace tolmar
