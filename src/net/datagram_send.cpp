#include "net/datagram_send.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/net_log.h"

namespace tolmar {

std::atomic<uint32_t> SEND_FAILURES{0};

namespace {

// The kinds of send failure already logged; it only grows. Never destroyed:
// a network thread may still send while the process exits.
struct SendErrorLog {
  std::mutex lock;
  std::vector<std::string> kinds;
};

SendErrorLog& send_error_log() {
  static SendErrorLog* log = new SendErrorLog;
  return *log;
}

void note_send_failure(const SocketAddress& to, const SocketError& error) {
  SEND_FAILURES.fetch_add(1, std::memory_order_relaxed);
  SendErrorLog& log = send_error_log();
  std::lock_guard guard(log.lock);
  if (std::find(log.kinds.begin(), log.kinds.end(), error.kind) != log.kinds.end()) return;
  log.kinds.push_back(error.kind);
  net_log("net: send to " + address_text(to) + " failed: " + error.text);
}

}  // namespace

void send_datagram(NetSession& session, const SocketAddress& to, std::span<const uint8_t> bytes) {
  if (!session.socket) return;
  if (auto error = session.socket->send_to(to, bytes)) note_send_failure(to, *error);
}

void send_join_request(NetSession& session, const SocketAddress& to) {
  NetInstant now = net_now();
  send_datagram(session, to, build_join_request(session, now));
  session.last_join_request = now;
}

void send_join_reply(NetSession& session, size_t peer_pos) {
  if (peer_pos >= session.peers.size()) return;
  NetInstant now = net_now();
  std::vector<uint8_t> reply = build_join_reply(session, peer_pos, now);
  Peer& peer = session.peers[peer_pos];
  peer.echoed_time = 0;
  peer.last_sent = now;
  send_datagram(session, peer.address, reply);
}

void send_ack(NetSession& session, size_t peer_pos) {
  if (peer_pos >= session.peers.size()) return;
  Peer& peer = session.peers[peer_pos];
  peer.last_sent = net_now();
  send_datagram(session, peer.address, build_ack(peer.next_expected_seq - 1));
}

void send_close(NetSession& session, CloseReason reason) {
  std::vector<uint8_t> close = build_close(reason);
  for (const Peer& peer : session.peers) {
    if (peer.gone) continue;
    // Three in a row: there is no answer to wait for, so losing one must not matter.
    for (int i = 0; i < 3; ++i) send_datagram(session, peer.address, close);
  }
}

}  // namespace tolmar
