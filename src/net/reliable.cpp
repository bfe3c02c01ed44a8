/*
 * Keeps each peer's messages in order over datagrams that may be lost, doubled or swapped.
 * queue_reliable numbers a message and appends it to the peer's resend queue, send_reliable_batch
 * sends that queue from its front, and handle_ack shortens it when the other side confirms.
 * Incoming datagrams pass through handle_reliable_datagram, which applies the acknowledgement
 * first and then hands permitted entries on in sequence, to the inbox or, on a host, back into
 * queue_reliable for another joiner. game_peer_timers must be called regularly: resends without
 * new traffic, keep-alives and the silence limit depend on it.
 */
#include "net/reliable.h"

#include <algorithm>
#include <chrono>

#include "net/datagram_send.h"
#include "runtime/net_log.h"

namespace tolmar {

std::atomic<uint32_t> MALFORMED_DATAGRAMS{0};
std::atomic<uint32_t> REJECTED_ENTRIES{0};

namespace {

using std::chrono::milliseconds;

constexpr auto RESENT_AFTER = milliseconds(5);
constexpr auto GAME_SILENCE_LIMIT = std::chrono::seconds(10);
constexpr auto LOBBY_SILENCE_LIMIT = std::chrono::seconds(6);
constexpr auto KEEP_ALIVE_INTERVAL = milliseconds(200);

std::atomic<bool> TOO_LONG_LOGGED{false};

// Milliseconds as single precision, the way the round-trip samples are taken.
float elapsed_ms(NetInstant from, NetInstant to) {
  // Whole seconds and the remainder are converted apart: 1.25 s becomes 1 + 250000000 / 1e9, then
  // 1250 ms.
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from);
  auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  float seconds = static_cast<float>(whole.count()) + static_cast<float>((elapsed - whole).count()) / 1e9f;
  return seconds * 1000.0f;
}

void append_entry(ByteWriter& w, const ResendEntry& entry) {
  w.u32(entry.seq);
  w.u8(entry.sender);
  w.u8(entry.dest);
  w.u16(static_cast<uint16_t>(entry.payload.size()));
  w.append(entry.payload);
}

void reject_entries(size_t count) {
  REJECTED_ENTRIES.fetch_add(static_cast<uint32_t>(count), std::memory_order_relaxed);
}

// A joiner writes messages as its player only once its game start arrived:
// the first one tells a starting host so, even when every acknowledgement
// of the start was lost.
void note_start_proof(const NetSession& session, Peer& peer, const ReliableDatagram& datagram) {
  if (!session.is_host || session.state.phase != SessionPhase::Starting) return;
  for (const ReliableEntry& entry : datagram.entries)
    if (entry.sender == peer.player_index) peer.start_acked = true;
}

void deliver_in_order(NetSession& session, size_t peer_pos, const ReliableEntry& entry) {
  Peer& peer = session.peers[peer_pos];
  if (entry.seq < peer.next_expected_seq) return;  // a duplicate
  if (entry.seq > peer.next_expected_seq) {
    // Dropping it here loses nothing: the acknowledgement stays below this number, so the sender
    // keeps the entry and sends it again.
    if (peer.reorder.size() >= MAX_REORDER_ENTRIES) return;
    peer.reorder[entry.seq] = {entry.sender, entry.dest, {entry.payload.begin(), entry.payload.end()}};
    return;
  }
  // This entry closes the gap, and the loop below then drains what was held behind it. With 5
  // expected and 6 and 7 held, the arrival of 5 delivers 5, 6 and 7 and leaves 8 expected.
  ++peer.next_expected_seq;
  deliver_game_message(session, peer_pos, entry.sender, entry.dest, {entry.payload.begin(), entry.payload.end()});
  for (auto it = peer.reorder.find(peer.next_expected_seq); it != peer.reorder.end();
       it = peer.reorder.find(peer.next_expected_seq)) {
    // The message is moved out first because the erase invalidates the iterator.
    ReorderedMessage held = std::move(it->second);
    peer.reorder.erase(it);
    ++peer.next_expected_seq;
    deliver_game_message(session, peer_pos, held.sender, held.dest, std::move(held.payload));
  }
}

// The silence, resend and keep-alive rules of one peer in the game.
void peer_timer(NetSession& session, size_t peer_pos, NetInstant now) {
  Peer& peer = session.peers[peer_pos];
  if (now - peer.last_heard > GAME_SILENCE_LIMIT) {
    // Set once and checked by game_peer_timers and queue_reliable, so a lost peer gets no further
    // timers or messages.
    peer.gone = true;
    post_departure(session, peer.player_index, "LOST CONNECTION TO " + peer.name);
    return;
  }
  // The clock runs from the last batch of any kind, so a batch sent for a new message also
  // postpones the resend.
  if (!peer.resend_queue.empty() && now - peer.last_batch >= milliseconds(resend_interval_ms(peer.ping_ms))) {
    ++peer.resend_count;
    send_reliable_batch(session, peer_pos);
    return;
  }
  // Batches set last_sent and carry the acknowledgement themselves, so this fires only on a link
  // that has been idle in our direction.
  if (now - peer.last_sent >= KEEP_ALIVE_INTERVAL) send_ack(session, peer_pos);
}

}  // namespace

QueueResult queue_reliable(NetSession& session, size_t peer_pos, uint8_t sender, uint8_t dest,
                           std::vector<uint8_t> payload) {
  if (peer_pos >= session.peers.size()) return QueueResult::no_peer;
  Peer& peer = session.peers[peer_pos];
  if (peer.gone) return QueueResult::peer_gone;
  if (payload.size() > MAX_RELIABLE_PAYLOAD) {
    // The exchange returns the old value, so one refusal is logged for all peers and sessions
    // together.
    if (!TOO_LONG_LOGGED.exchange(true))
      net_log("net: refused a game message of " + std::to_string(payload.size()) + " bytes to player " +
              std::to_string(dest) + " (at most " + std::to_string(MAX_RELIABLE_PAYLOAD) + ")");
    return QueueResult::too_long;
  }
  // A number is drawn only after every refusal above. A number used up by a refused message would
  // leave a gap that the receiver waits on without end.
  uint32_t seq = peer.next_send_seq++;
  peer.resend_queue.push_back({std::move(payload), net_now(), seq, false, sender, dest});
  send_reliable_batch(session, peer_pos);
  return QueueResult::sent;
}

void send_reliable_batch(NetSession& session, size_t peer_pos) {
  if (peer_pos >= session.peers.size()) return;
  Peer& peer = session.peers[peer_pos];
  NetInstant now = net_now();
  ByteWriter w(DGRAM_RELIABLE);
  // The acknowledgement is cumulative: it names the last number taken in sequence. Entries held in
  // the reorder buffer are not covered by it.
  w.u32(peer.next_expected_seq - 1);
  size_t count_at = w.size();
  // A placeholder, patched once the loop knows how many entries fitted.
  w.u8(0);
  uint8_t count = 0;
  // Never skip an entry to fill space: the order must hold.
  for (ResendEntry& entry : peer.resend_queue) {
    if (count == MAX_BATCH_ENTRIES) break;
    if (w.size() + RELIABLE_ENTRY_HEADER_BYTES + entry.payload.size() > MAX_BATCH_BYTES) break;
    append_entry(w, entry);
    // Back-to-back batches repeat an entry within moments, and up to 5 ms that does not spoil its
    // timing sample. first_sent is the time of queueing, so an entry that waited longer for room
    // is marked on its first sending too.
    if (entry.first_sent + RESENT_AFTER < now) entry.resent = true;
    ++count;
  }
  w.patch_u8(count_at, count);
  peer.last_sent = now;
  peer.last_batch = now;
  send_datagram(session, peer.address, w.take());
}

void handle_ack(std::vector<Peer>& peers, size_t peer_pos, uint32_t ack) {
  if (peer_pos >= peers.size()) return;
  Peer& peer = peers[peer_pos];
  NetInstant now = net_now();
  // Numbers rise along the queue, so the front is enough to test: acknowledgement 7 on a queue of
  // 5, 6, 7, 8 leaves 8, and an old acknowledgement removes nothing.
  while (!peer.resend_queue.empty() && peer.resend_queue.front().seq <= ack) {
    const ResendEntry& entry = peer.resend_queue.front();
    // A resent message's answer may belong to either copy: no sample from it.
    if (!entry.resent || peer.ping_ms == 0) {
      float sample = elapsed_ms(entry.first_sent, now);
      // The first sample is taken as it is, later ones count one eighth: at 80 ms, a sample of 120
      // gives 15 + 70 = 85 ms.
      peer.ping_ms = peer.ping_ms == 0 ? sample : 0.125f * sample + 0.875f * peer.ping_ms;
    }
    peer.resend_queue.pop_front();
  }
}

void receive_reliable_entries(NetSession& session, size_t peer_pos, const ReliableDatagram& datagram) {
  if (peer_pos >= session.peers.size() || datagram.bare_ack) return;
  // Before the game nothing may wait for it: the sender keeps its entries
  // and sends them again, and no answer here could pass for a game's.
  if (session.state.phase != SessionPhase::Game) {
    note_start_proof(session, session.peers[peer_pos], datagram);
    reject_entries(datagram.entries.size());
    return;
  }
  for (const ReliableEntry& entry : datagram.entries) {
    if (entry_allowed(session, session.peers[peer_pos], entry))
      deliver_in_order(session, peer_pos, entry);
    else
      reject_entries(1);
  }
  // Sent even when all entries were duplicates, since a repeat can mean that our earlier
  // acknowledgement was lost.
  send_ack(session, peer_pos);
}

bool entry_allowed(const NetSession& session, const Peer& peer, const ReliableEntry& entry) {
  // The second test keeps a joiner from speaking as the host, even if its entry in the peer list
  // bore the host's number.
  if (session.is_host) return entry.sender == peer.player_index && entry.sender != session.own_index;
  return entry.sender != session.own_index && entry.sender < session.player_count &&
         entry.dest == session.own_index;
}

void deliver_game_message(NetSession& session, size_t peer_pos, uint8_t sender, uint8_t dest,
                          std::vector<uint8_t> payload) {
  if (peer_pos < session.peers.size()) session.peers[peer_pos].last_game_message = net_now();
  if (!session.first_receive_logged) {
    session.first_receive_logged = true;
    net_log("net: first game message from player " + std::to_string(sender));
  }
  // On the host, destination 0 goes to its own inbox and any other number is a joiner to forward
  // to.
  if (session.is_host && dest != 0) {
    auto& peers = session.peers;
    auto target =
        std::find_if(peers.begin(), peers.end(), [&](const Peer& p) { return p.player_index == dest && !p.gone; });
    // A message to a departed or unknown player, or back to its sender, is dropped here. A
    // forwarded one keeps its original sender but gets a new number in the target's own sequence.
    size_t target_pos = static_cast<size_t>(target - peers.begin());
    if (target != peers.end() && target_pos != peer_pos)
      (void)queue_reliable(session, target_pos, sender, dest, std::move(payload));
    return;
  }
  session.inbox.push_back({sender, std::move(payload)});
}

void post_departure(NetSession& session, uint8_t player_index, std::string text) {
  // Text and quit message are guarded separately, so a notice recorded earlier does not hold back
  // the quit message.
  if (!session.departure_notice) session.departure_notice = std::move(text);
  if (session.departure_posted) return;
  session.departure_posted = true;
  session.inbox.push_back({player_index, {QUIT_MESSAGE}});
}

void prune_silent_peers(std::vector<Peer>& peers) {
  NetInstant now = net_now();
  // Erasing moves later peers down, so a position taken before this call may name another peer
  // afterwards.
  std::erase_if(peers, [&](const Peer& peer) { return now - peer.last_heard >= LOBBY_SILENCE_LIMIT; });
}

void game_peer_timers(NetSession& session) {
  NetInstant now = net_now();
  for (size_t pos = 0; pos < session.peers.size(); ++pos) {
    if (session.peers[pos].gone) continue;
    peer_timer(session, pos, now);
  }
}

uint32_t resend_interval_ms(float ping_ms) {
  // A ping of 100 ms gives 150; 10 ms gives 15, raised to 30; 400 ms gives 600, cut to 500.
  float interval = ping_ms > 0 ? 1.5f * ping_ms : 150.0f;
  return static_cast<uint32_t>(std::clamp(interval, 30.0f, 500.0f));
}

void handle_reliable_datagram(NetSession& session, size_t peer_pos, std::span<const uint8_t> body) {
  auto datagram = read_reliable(body);
  if (!datagram) {
    MALFORMED_DATAGRAMS.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (datagram->truncated) MALFORMED_DATAGRAMS.fetch_add(1, std::memory_order_relaxed);
  // Applied in every phase, even when the entries that follow are rejected.
  handle_ack(session.peers, peer_pos, datagram->ack);
  receive_reliable_entries(session, peer_pos, *datagram);
}

void handle_ack_datagram(NetSession& session, size_t peer_pos, std::span<const uint8_t> body) {
  auto ack = read_ack(body);
  if (!ack) {
    MALFORMED_DATAGRAMS.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  handle_ack(session.peers, peer_pos, *ack);
}

void reject_foreign_entries(std::span<const uint8_t> body) {
  if (auto datagram = read_reliable(body)) reject_entries(datagram->entries.size());
}

}  // namespace tolmar
