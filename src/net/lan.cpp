/*
 * Finds and offers games on the local network by UDP. The searching side opens its socket on the
 * first scan, sends queries when the interval has passed, takes in the replies that are waiting
 * and drops games that have gone quiet; scan_lan_games does this with one process-wide scanner
 * under one lock. The hosting side listens on the LAN port in a detached thread and answers
 * queries until the stop flag is set. Whether there is a game to offer is read from the session,
 * under the net state lock, for each query.
 */
#include "net/lan.h"

#include <pthread.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "net/adapters.h"
#include "net/datagrams.h"
#include "net/hosting.h"
#include "net/player_name.h"
#include "net/udp_socket.h"

namespace tolmar {

namespace {

using namespace std::chrono_literals;

constexpr auto QUERY_INTERVAL = 1500ms;
// Longer than three query rounds (3 x 1.5 s = 4.5 s), so a game stays listed when a reply or two
// is lost.
constexpr auto STALE_AFTER = 5s;
constexpr auto RESPONDER_WAIT = 250ms;
constexpr size_t RESPONDER_BUFFER = 64;
constexpr size_t SCAN_BUFFER = 512;
constexpr Ipv4Address LOOPBACK = {127, 0, 0, 1};

std::unique_ptr<DatagramSocket> open_scan_socket() {
  UdpOptions options;
  // The system refuses to send to a broadcast address without this. Port 0 below lets it choose
  // any free port, to which the replies come back.
  options.broadcast = true;
  options.options_required = false;
  return open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, 0), DualStack::off, options).socket;
}

std::string lan_address_text(const Ipv4Address& address, uint16_t port) {
  std::string text = ipv4_text(address);
  if (port != GAME_PORT) text += ":" + std::to_string(port);
  return text;
}

// Records one reply: a known session only refreshes its count and time.
void note_reply(std::vector<LanGame>& games, const LanReply& reply, const Ipv4Address& from, NetInstant now) {
  for (LanGame& game : games) {
    // The session id is the key, since one host may be reached by several of the query routes and
    // answer each. The address shown stays that of the first reply.
    if (game.session_id != reply.session_id) continue;
    game.player_count = reply.player_count;
    game.last_reply = now;
    return;
  }
  // The name comes from another machine: it gets the same cleaning as ours.
  games.push_back({clean_player_name(reply.name), lan_address_text(from, reply.port), reply.session_id,
                   reply.player_count, now});
}

std::optional<LanReply> read_reply_datagram(std::span<const uint8_t> bytes) {
  auto view = parse_datagram(bytes);
  if (!view || view->type != DGRAM_LAN_REPLY) return std::nullopt;
  auto reply = read_lan_reply(view->body);
  // Hosts that speak another protocol version are not listed.
  if (!reply || reply->version != DGRAM_PROTOCOL_VERSION) return std::nullopt;
  return reply;
}

LanScanner& process_scanner() {
  // Made on first use and deliberately not deleted, so no destructor runs at program exit.
  static LanScanner* scanner = new LanScanner(&open_scan_socket, &local_ipv4_list);
  return *scanner;
}

std::mutex& lan_scan_lock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

}  // namespace

std::vector<LanGame> LanScanner::scan() {
  if (!socket_) {
    // If this fails the pointer stays null, and the next scan tries again.
    socket_ = factory_();
    if (!socket_) return {};
    // So that the first call queries at once.
    last_query_ = net_now() - 10s;
  }
  NetInstant now = net_now();
  // A clock reading before the last query counts as no time passed.
  if (now > last_query_ && now - last_query_ > QUERY_INTERVAL) {
    last_query_ = now;
    send_queries();
  }
  // Replies to the queries just sent may come too late for this pass; they wait in the socket for
  // the next scan.
  take_replies(now);
  prune_stale_lan_games(games_);
  return games_;
}

// Tries several routes because a network may carry only some of them: general broadcast, loopback
// for a host on this machine, multicast, and each adapter's own broadcast address.
void LanScanner::send_queries() {
  std::vector<uint8_t> query = build_lan_query();
  // Every send may fail (no broadcast route, no interface): the others still go.
  (void)socket_->send_to(SocketAddress::ipv4(255, 255, 255, 255, LAN_PORT), query);
  (void)socket_->send_to(SocketAddress::ipv4(LOOPBACK, LAN_PORT), query);
  std::vector<Ipv4Interface> interfaces = interfaces_();
  (void)socket_->set_multicast_loop(true);
  // The outgoing multicast adapter is a setting of the whole socket, so it has to be set again
  // before each send.
  for (const Ipv4Interface& entry : interfaces)
    if (socket_->set_multicast_interface(entry.address))
      (void)socket_->send_to(SocketAddress::ipv4(LAN_GROUP, LAN_PORT), query);
  for (const Ipv4Interface& entry : interfaces)
    if (entry.broadcast) (void)socket_->send_to(SocketAddress::ipv4(*entry.broadcast, LAN_PORT), query);
}

void LanScanner::take_replies(NetInstant now) {
  uint8_t buffer[SCAN_BUFFER];
  for (;;) {
    ReceiveOutcome got = socket_->receive_from(buffer);
    if (got.status != ReceiveStatus::datagram) return;
    auto reply = read_reply_datagram({buffer, got.length});
    auto from = got.from.ipv4_octets();
    // A datagram that is no valid reply is skipped and the loop goes on; only an outcome other
    // than a datagram ends it.
    if (reply && from) note_reply(games_, *reply, *from, now);
  }
}

std::vector<LanGame> scan_lan_games() {
  std::lock_guard hold(lan_scan_lock());
  return process_scanner().scan();
}

void prune_stale_lan_games(std::vector<LanGame>& games) {
  NetInstant now = net_now();
  // The first test keeps a game whose reply time lies after this clock reading. A game exactly 5 s
  // old is removed.
  std::erase_if(games, [&](const LanGame& game) { return now >= game.last_reply && now - game.last_reply >= STALE_AFTER; });
}

std::optional<std::vector<uint8_t>> lan_reply_for(std::span<const uint8_t> datagram) {
  auto view = parse_datagram(datagram);
  // The version byte is not looked at: a bare query is answered too.
  if (!view || view->type != DGRAM_LAN_QUERY) return std::nullopt;
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  // Only a host in its lobby answers, so a game that leaves the lobby fades from the searchers'
  // lists once it goes stale.
  if (!session || !session->is_host || session->state.phase != SessionPhase::Lobby) return std::nullopt;
  return build_lan_reply(*session);
}

void lan_responder_main(StopFlag stop, std::unique_ptr<DatagramSocket> socket) {
  uint8_t buffer[RESPONDER_BUFFER];
  while (!stop.is_set()) {
    // The 250 ms limit brings the loop back to the stop flag even when no datagram comes.
    ReceiveOutcome got = socket->receive_wait(buffer, RESPONDER_WAIT);
    if (got.status != ReceiveStatus::datagram) continue;
    // Answered after the lock is let go; a failed send is the searcher's loss.
    if (auto reply = lan_reply_for({buffer, got.length})) (void)socket->send_to(got.from, *reply);
  }
}

void start_lan_responder(const StopFlag& stop) {
  UdpOptions options;
  options.reuse_address = true;
  options.broadcast = true;
  // A multicast group is joined adapter by adapter, so each address gets its own membership.
  for (const Ipv4Interface& entry : local_ipv4_list()) options.memberships.push_back({LAN_GROUP, entry.address});
  options.memberships.push_back({LAN_GROUP, LOOPBACK});
  UdpOpenResult opened = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, LAN_PORT), DualStack::off, options);
  if (!opened.socket) return;
  try {
    // The thread takes over the socket, which is closed when the responder returns.
    std::thread thread([stop, socket = std::move(opened.socket)]() mutable {
      pthread_setname_np(pthread_self(), "brax-lan");
      lan_responder_main(std::move(stop), std::move(socket));
    });
    thread.detach();
  } catch (const std::system_error&) {
    // Hosting goes on without LAN answers.
  }
}

}  // namespace tolmar
