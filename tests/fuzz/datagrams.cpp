// Datagrams as the network thread hands them to the dispatcher: one session
// (a host or a joiner, in the phase the input's first byte picks) on the
// in-process transport, then records of a sender byte, a u16 length and the
// datagram's bytes. The sender byte picks a known peer or a stranger, and
// with its top bit the clock moves on and the session's timers run first.
//
// Every reader keeps its promise on every body: a reliable datagram's
// entries write back to the bytes they came from, texts are valid UTF-8.
// A datagram the dispatcher cannot use (no magic, a sender it does not
// know for that type, a body its reader refuses) changes nothing and sends
// nothing. Whatever it accepts leaves the session within its bounds, and
// everything the session sends is a datagram its own readers take whole.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "net/datagrams.h"
#include "net/dispatch.h"
#include "net/lobby.h"
#include "net/memory_socket.h"
#include "net/net_clock.h"
#include "net/reliable.h"
#include "net/score_limit.h"
#include "net/session.h"
#include "runtime/bytes.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr uint16_t HOST_PORT = 23513;
constexpr size_t CLEAN_NAME_LIMIT = 10;
// This bit is taken from the same byte that picks the sender, so sender() masks it off and has
// seven bits left to choose with: 0x82 runs the timers first and then picks as 2 does.
constexpr uint8_t TICK_FIRST = 0x80;
constexpr auto TICK_STEP = std::chrono::milliseconds(700);

// A global because the clock handed to set_net_clock is a lambda without captures, turned into a
// plain function pointer by the unary plus. Time moves only when a record asks for it, so an input
// replays the same way.
NetInstant NOW;

SocketAddress local(uint16_t port) { return SocketAddress::ipv4(127, 0, 0, 1, port); }
const SocketAddress HOST = local(HOST_PORT);
const SocketAddress JOINER = local(6000);
// The IPv6 stranger shares port 6001 with the first joiner of the host scenarios, so a peer lookup
// that compared ports alone would mistake one for the other.
const SocketAddress STRANGERS[] = {local(7000), SocketAddress::ipv6({0xfe, 0x80, 15, 1}, 6001, 0, 3)};

// The order matters: make_world takes whatever is not above host_game for a host, so a new host
// scenario belongs before the joiner ones. SCENARIOS must stay equal to the number of names here,
// since the input's first byte is reduced modulo it and cast.
enum class Scenario : uint8_t { host_lobby, host_starting, host_game, joiner_joining, joiner_lobby, joiner_game };
constexpr uint8_t SCENARIOS = 6;

struct World {
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
  NetSession session;
  // Index of the first datagram in the network's sent list that check_sent has not yet read back.
  // Once check_sent has run it equals the list's length, which receive uses to tell that nothing
  // new went out.
  size_t sent_seen = 0;
};

// Numbers from 1 because index 0 is left to the host. With a count of 2 the peers sit on ports
// 6001 and 6002 with session ids 101 and 102, and an indexed session gets a player_count of 3, the
// host included.
void add_joiners(NetSession& s, uint8_t count, bool indexed) {
  for (uint8_t i = 1; i <= count; ++i) {
    s.peers.push_back(new_peer(local(static_cast<uint16_t>(6000 + i)), "P" + std::to_string(i), 100u + i));
    if (indexed) s.peers.back().player_index = i;
  }
  if (indexed) s.player_count = static_cast<uint8_t>(count + 1);
}

std::unique_ptr<World> make_world(Scenario scenario) {
  auto w = std::make_unique<World>();
  const bool host = scenario <= Scenario::host_game;
  SessionSetup setup;
  setup.socket = w->network->bind(host ? HOST : JOINER);
  setup.is_host = host;
  setup.port = host ? HOST_PORT : 6000;
  setup.own_name = host ? "HOST" : "JOINER";
  w->session = new_session(std::move(setup)).session;
  NetSession& s = w->session;
  s.session_id = host ? 0 : 77;
  switch (scenario) {
    // The phase is left as new_session sets it; the other scenarios choose theirs explicitly.
    case Scenario::host_lobby: add_joiners(s, 2, false); break;
    case Scenario::host_starting: add_joiners(s, 2, true), s.state.phase = SessionPhase::Starting; break;
    case Scenario::host_game: add_joiners(s, 3, true), s.state.phase = SessionPhase::Game; break;
    case Scenario::joiner_joining:
      // There is no peer yet: the host is known only by its listed address, so refusal_counts has
      // to look there as well as among the peers.
      s.host_addresses.push_back(HOST);
      s.state.phase = SessionPhase::Joining;
      break;
    case Scenario::joiner_lobby:
    case Scenario::joiner_game:
      s.host_addresses.push_back(HOST);
      s.peers.push_back(new_peer(HOST, "HOST", 0));
      s.state.phase = scenario == Scenario::joiner_lobby ? SessionPhase::Lobby : SessionPhase::Game;
      // Both are set together to satisfy check_session, which wants own_index below player_count.
      if (scenario == Scenario::joiner_game) s.own_index = 1, s.player_count = 3;
      break;
  }
  return w;
}

// --- everything the dispatcher may change, as one comparable text ---

template <class T>
void put(std::string& out, const T& v) {
  // Copies the object's own bytes, so it serves plain values only. A string or vector would be
  // compared by its internal pointers instead of its contents; those go through put_text and
  // put_bytes.
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void put_text(std::string& out, std::string_view t) {
  // The length goes first so that neighbouring texts cannot run together: without it "AB", "C" and
  // "A", "BC" would give the same snapshot.
  put(out, t.size());
  out.append(t);
}
void put_bytes(std::string& out, const std::vector<uint8_t>& b) {
  put_text(out, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

void put_peer(std::string& out, const Peer& p) {
  put_text(out, p.name), put_text(out, address_text(p.address));
  for (auto instant : {p.last_heard, p.last_sent, p.last_batch, p.last_game_message, p.last_start_sent})
    put(out, instant);
  for (uint32_t v : {p.session_id, p.next_send_seq, p.next_expected_seq, p.resend_count, p.echoed_time}) put(out, v);
  put(out, p.ping_ms), put(out, p.start_acked), put(out, p.gone), put(out, p.player_index);
  for (const ResendEntry& e : p.resend_queue) put(out, e.seq), put(out, e.resent), put_bytes(out, e.payload);
  for (const auto& [seq, m] : p.reorder) put(out, seq), put(out, m.sender), put(out, m.dest), put_bytes(out, m.payload);
}

// Equal strings before and after handle_datagram stand for "nothing changed", so a new field the
// dispatcher can write has to be added here or in put_peer to be covered. The score limit and the
// probe flag are globals but belong to the comparison; the malformed counter is left out because
// receive checks it by exact difference.
std::string snapshot(const NetSession& s) {
  std::string out;
  put(out, s.state.phase), put_text(out, s.state.failure);
  for (const Peer& p : s.peers) put_peer(out, p);
  for (const GamePacket& g : s.inbox) put(out, g.sender), put_bytes(out, g.payload);
  for (const RosterEntry& r : s.roster) put_text(out, r.name), put(out, r.ping_ms);
  for (const SocketAddress& a : s.host_addresses) put_text(out, address_text(a));
  // Presence is recorded apart from the text, so an empty notice differs from none. Punch targets
  // are compared by number only.
  put(out, s.punch_targets.size()), put(out, s.departure_notice.has_value());
  put_text(out, s.departure_notice.value_or(""));
  put(out, s.departure_posted), put(out, s.first_receive_logged), put(out, s.own_index), put(out, s.player_count);
  put(out, s.last_join_request), put(out, SCORE_LIMIT.load()), put(out, PORT_PROBE_RETURNED.load());
  put_text(out, s.public_address ? address_text(*s.public_address) : "");
  return out;
}

// --- the readers' own promises ---

bool valid_text(const std::string& t) { return is_valid_utf8(t); }

// Stricter than valid UTF-8: 1 to 10 characters, with no lower case. "P1" passes, while
// "new-player.name" fails on both length and case, so a host may hold such a name only in altered
// form.
bool clean_name(const std::string& n) {
  return !n.empty() && n.size() <= CLEAN_NAME_LIMIT &&
         std::all_of(n.begin(), n.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.';
         });
}

// Four bytes of acknowledgement are the least that reads, and exactly four make a bare one.
// Otherwise a count byte follows, then entries with an eight-byte head and a payload. A body that
// promises two entries but is cut inside the second yields one entry and the truncated flag.
void check_reliable_reader(std::span<const uint8_t> body) {
  auto d = read_reliable(body);
  FUZZ_CHECK(d.has_value() == (body.size() >= 4));
  if (!d) return;
  FUZZ_CHECK(d->bare_ack == (body.size() == 4));
  FUZZ_CHECK(d->entries.size() <= d->count && d->truncated == (d->entries.size() < d->count));
  ByteWriter w(DGRAM_RELIABLE);
  w.u32(d->ack);
  // Writes the count the datagram claimed, not the number of entries read, so that a truncated
  // body still matches byte for byte up to the cut.
  if (!d->bare_ack) w.u8(d->count);
  for (const ReliableEntry& e : d->entries) {
    w.u32(e.seq), w.u8(e.sender), w.u8(e.dest), w.u16(static_cast<uint16_t>(e.payload.size()));
    w.append(e.payload);
  }
  std::vector<uint8_t> again = w.take();
  // The rewritten body may be shorter, since a cut entry or trailing bytes are not reproduced. It
  // must be shown not to be longer before std::equal runs, because that call is given no end for
  // the second range.
  FUZZ_CHECK(again.size() - DGRAM_HEADER_BYTES <= body.size());
  FUZZ_CHECK(std::equal(again.begin() + DGRAM_HEADER_BYTES, again.end(), body.begin()));
}

// Runs the readers on the body whatever type the header names, so they also meet bytes meant for
// one another.
void check_readers(std::span<const uint8_t> body) {
  check_reliable_reader(body);
  FUZZ_CHECK(read_ack(body).has_value() == (body.size() >= 4));
  // The fixed fields take 13 bytes, one for the version and three u32 values, so 14 leaves at
  // least one for the name.
  if (auto r = read_join_request(body)) FUZZ_CHECK(body.size() >= 14 && valid_text(r->name));
  auto reply = read_join_reply(body);
  FUZZ_CHECK(reply.has_value() == (body.size() >= 9));
  if (reply) {
    // A received reply may list fewer rows than it claims; check_sent is stricter and wants the
    // full number in replies the session itself sends.
    FUZZ_CHECK(reply->roster.size() <= reply->player_count);
    for (const RosterEntry& row : reply->roster) FUZZ_CHECK(valid_text(row.name));
  }
  FUZZ_CHECK(read_game_start(body).has_value() == (body.size() >= 2));
  FUZZ_CHECK(valid_text(read_refusal(body)));
  if (auto lan = read_lan_reply(body)) FUZZ_CHECK(valid_text(lan->name));
}

// --- what the dispatcher must leave alone ---

bool needs_known_sender(uint8_t type) {
  return type == DGRAM_RELIABLE || type == DGRAM_ACK || type == DGRAM_GAME_START || type == DGRAM_START_ACK ||
         type == DGRAM_CLOSE;
}

// Index 0 is refused because a joiner never has it. For a player count of 3 the indexes 1 and 2
// fit, while 0 and 3 do not. The same test judges starts received and starts sent.
bool game_start_fits(std::span<const uint8_t> body) {
  auto s = read_game_start(body);
  return s && s->player_count >= 2 && s->player_count <= MAX_PEERS + 1 && s->player_index >= 1 &&
         s->player_index < s->player_count;
}

bool is_listed_host(const NetSession& s, const SocketAddress& from) {
  return std::find(s.host_addresses.begin(), s.host_addresses.end(), from) != s.host_addresses.end();
}

// Only the host may turn a joiner away, and only while it joins.
bool refusal_counts(const NetSession& s, const SocketAddress& from, bool known) {
  const bool joining = s.state.phase == SessionPhase::Joining || s.state.phase == SessionPhase::Lobby;
  return !s.is_host && joining && (known || is_listed_host(s, from));
}

// Outside the game a reliable datagram's entries are refused unanswered: it
// can only free the queue of its acknowledged messages, or prove to a
// starting host that the joiner's game start arrived.
bool reliable_counts(const NetSession& s, const SocketAddress& from) {
  if (s.state.phase == SessionPhase::Game || (s.is_host && s.state.phase == SessionPhase::Starting)) return true;
  std::optional<size_t> known = find_peer(s, from);
  return known && !s.peers[*known].resend_queue.empty();
}

// True when the datagram is one the dispatcher must drop untouched; the
// count of malformed datagrams it adds meanwhile.
bool must_drop(const NetSession& s, const SocketAddress& from, bool known, std::optional<DatagramView> view,
               uint32_t& malformed) {
  // A true result is a firm promise that receive checks; false only means the datagram may have an
  // effect, and then just the session's bounds are tested. The malformed count is compared only
  // for dropped datagrams.
  malformed = 0;
  if (!view) return true;
  const uint8_t type = view->type;
  const std::span<const uint8_t> body = view->body;
  if (type == DGRAM_PORT_PROBE) return false;
  // Comes before any body is read: a stranger's broken datagram is dropped without adding to the
  // malformed count.
  if (needs_known_sender(type) && !known) return true;
  switch (type) {
    case DGRAM_RELIABLE: {
      auto d = read_reliable(body);
      // A truncated datagram is counted even when the phase makes its entries useless, so a drop
      // can still come with a count of 1.
      malformed = !d || d->truncated ? 1 : 0;
      return !d || !reliable_counts(s, from);
    }
    case DGRAM_ACK:
      malformed = read_ack(body) ? 0 : 1;
      return malformed != 0;
    case DGRAM_GAME_START:
      // A host drops a game start whatever its body holds, so it is not counted as malformed.
      if (s.is_host) return true;
      malformed = game_start_fits(body) ? 0 : 1;
      return malformed != 0;
    case DGRAM_JOIN_REQUEST: return !read_join_request(body);
    case DGRAM_JOIN_REPLY: return !read_join_reply(body);
    case DGRAM_REFUSAL: return !refusal_counts(s, from, known);
    case DGRAM_START_ACK:
    case DGRAM_CLOSE:
    case DGRAM_LAN_QUERY:
    case DGRAM_HOST_HELLO: return false;
    default: return true;
  }
}

// --- the bounds every accepted datagram keeps ---

void check_peer(const Peer& p) {
  // Starting from 0 makes 0 itself an illegal sequence number. With next_send_seq at 4 a queue of
  // 2, 3 passes, while a repeated 3 or a 4 fails.
  uint32_t last = 0;
  for (const ResendEntry& e : p.resend_queue) {
    FUZZ_CHECK(e.seq > last && e.seq < p.next_send_seq && e.payload.size() <= MAX_RELIABLE_PAYLOAD);
    last = e.seq;
  }
  FUZZ_CHECK(p.reorder.size() <= MAX_REORDER_ENTRIES);
  // Messages wait here only for a gap to close. While 1 is expected, 2 and 3 may be held; a held 1
  // would mean that a deliverable message got stuck.
  if (!p.reorder.empty()) FUZZ_CHECK(p.reorder.begin()->first > p.next_expected_seq);
}

// Runs after timers as well as after datagrams. A joiner may know one peer at most, and no two
// peers may share an address, since find_peer tells them apart by address alone.
void check_session(const NetSession& s) {
  FUZZ_CHECK(s.peers.size() <= (s.is_host ? MAX_PEERS : 1));
  for (size_t i = 0; i < s.peers.size(); ++i) {
    check_peer(s.peers[i]);
    if (s.is_host) FUZZ_CHECK(clean_name(s.peers[i].name));
    for (size_t j = i + 1; j < s.peers.size(); ++j) FUZZ_CHECK(!(s.peers[i].address == s.peers[j].address));
  }
  FUZZ_CHECK(s.player_count >= 1 && s.player_count <= MAX_PEERS + 1 && s.own_index < s.player_count);
  for (const RosterEntry& row : s.roster) FUZZ_CHECK(clean_name(row.name));
  FUZZ_CHECK(s.host_addresses.size() <= MAX_HOST_ADDRESSES && s.punch_targets.size() <= MAX_PUNCH_TARGETS);
  for (const GamePacket& g : s.inbox) FUZZ_CHECK(g.payload.size() <= MAX_RECEIVE_BYTES);
  FUZZ_CHECK(valid_text(s.state.failure) && SCORE_LIMIT.load() >= 0);
}

// What the session sent reads back whole with its own readers.
void check_sent(World& w) {
  // Takes the whole list sent so far and reads only the part from sent_seen on, so calling it
  // again without new traffic costs no second check.
  std::vector<MemoryDatagram> sent = w.network->sent();
  for (size_t i = w.sent_seen; i < sent.size(); ++i) {
    auto view = parse_datagram(sent[i].bytes);
    FUZZ_CHECK(view.has_value() && sent[i].bytes.size() <= MAX_RECEIVE_BYTES);
    if (view->type == DGRAM_RELIABLE) {
      auto d = read_reliable(view->body);
      FUZZ_CHECK(d && !d->truncated && sent[i].bytes.size() <= MAX_BATCH_BYTES);
    } else if (view->type == DGRAM_JOIN_REPLY) {
      auto r = read_join_reply(view->body);
      FUZZ_CHECK(r && r->roster.size() == r->player_count && r->score_limit.has_value());
    } else if (view->type == DGRAM_JOIN_REQUEST) {
      FUZZ_CHECK(read_join_request(view->body).has_value());
    } else if (view->type == DGRAM_GAME_START) {
      FUZZ_CHECK(game_start_fits(view->body));
    }
  }
  w.sent_seen = sent.size();
}

// A copy, as the network thread's receive gives: the dispatcher may move peers.
SocketAddress sender(const NetSession& s, uint8_t pick) {
  // The choices are the current peers, then HOST, then the strangers. With two peers 0 and 1 are
  // joiners, 2 is HOST, 3 and 4 are strangers, and 5 wraps to 0. The meaning of a pick therefore
  // shifts as peers come and go.
  const size_t choices = s.peers.size() + std::size(STRANGERS) + 1;
  const size_t n = (pick & 0x7F) % choices;
  if (n < s.peers.size()) return s.peers[n].address;
  if (n == s.peers.size()) return HOST;
  return STRANGERS[n - s.peers.size() - 1];
}

void receive(World& w, const SocketAddress& from, std::span<const uint8_t> bytes) {
  NetSession& s = w.session;
  // Catches up with whatever the timers sent just before. Otherwise those datagrams would be taken
  // for an answer to this one in the comparison of sent sizes below.
  check_sent(w);
  std::optional<DatagramView> view = parse_datagram(bytes);
  if (view) check_readers(view->body);
  std::optional<size_t> known = find_peer(s, from);
  // Has to happen before the snapshot: last_heard is part of it, and a dropped datagram from a
  // known peer would otherwise look like a change.
  if (known) s.peers[*known].last_heard = NOW;  // what the dispatcher stamps anyway
  uint32_t malformed = 0;
  // Decided from the state before the call, because handle_datagram may change the phase, the
  // peers or the queues the verdict rests on.
  const bool drop = must_drop(s, from, known.has_value(), view, malformed);
  const std::string before = snapshot(s);
  const uint32_t malformed_before = MALFORMED_DATAGRAMS.load();
  handle_datagram(s, from, bytes);
  if (drop) {
    FUZZ_CHECK(snapshot(s) == before);
    FUZZ_CHECK(w.network->sent().size() == w.sent_seen);
    FUZZ_CHECK(MALFORMED_DATAGRAMS.load() == malformed_before + malformed);
  }
  check_session(s);
  check_sent(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Inputs share one process, so the clock and the globals the dispatcher writes are put back
  // before the session is built. The malformed counter is not reset, which is why receive compares
  // against its earlier value.
  NOW = NetInstant(std::chrono::hours(1000));
  set_net_clock(+[] { return NOW; });
  set_score_limit(0);
  // The host-game-forwarding seed sends a probe with this same token, so the two values must be
  // changed together.
  PORT_PROBE_TOKEN.store(0x5EED);
  PORT_PROBE_RETURNED.store(false);
  std::unique_ptr<World> world = make_world(static_cast<Scenario>(data[0] % SCENARIOS));
  for (size_t at = 1; at < size;) {
    const uint8_t pick = data[at++];
    // With fewer than two bytes left the length counts as 0 and the position moves to the end,
    // giving one last empty datagram. A length of 500 with 20 bytes left is cut to 20. The sender
    // byte is consumed on each pass, so the loop ends even on empty records.
    size_t length = at + 2 <= size ? read_u16le(data + at) : 0;
    at = std::min(at + 2, size);
    length = std::min({length, size - at, MAX_RECEIVE_BYTES});
    if (pick & TICK_FIRST) {
      NOW += TICK_STEP;
      session_tick(world->session);
      check_session(world->session);
    }
    // The sender is picked after the timers have run, from the peer list as they leave it.
    receive(*world, sender(world->session, pick), {data + at, length});
    at += length;
  }
  return 0;
}

namespace {

// Writes the record layout that LLVMFuzzerTestOneInput takes apart; a change to one needs the same
// change in the other, or the seeds lose their meaning.
void add_record(Bytes& input, uint8_t pick, const std::vector<uint8_t>& datagram) {
  input.push_back(pick);
  put_u16(input, static_cast<uint32_t>(datagram.size()));
  input.insert(input.end(), datagram.begin(), datagram.end());
}

// Makes consecutive sequence numbers with a distinct letter per payload: reliable(0, 1, 2, 3)
// holds 1, 2 and 3 for destination 2, carrying "aaa", "bbb" and "ccc". Zero entries would still
// write the count byte, so this never makes a bare acknowledgement.
std::vector<uint8_t> reliable(uint32_t ack, uint32_t first_seq, uint8_t dest, uint8_t entries, size_t bytes = 3) {
  ByteWriter w(DGRAM_RELIABLE);
  w.u32(ack);
  w.u8(entries);
  for (uint8_t i = 0; i < entries; ++i) {
    w.u32(first_seq + i), w.u8(1), w.u8(dest), w.u16(static_cast<uint16_t>(bytes));
    w.append(std::vector<uint8_t>(bytes, static_cast<uint8_t>('a' + i)));
  }
  return w.take();
}

std::vector<uint8_t> join_request(uint8_t version, uint32_t session_id, std::string_view name) {
  ByteWriter w(DGRAM_JOIN_REQUEST);
  w.u8(version), w.u32(session_id), w.u32(1234), w.u32(40);
  w.text(name);
  return w.take();
}

// Rows after the first carry two- and three-byte UTF-8 characters. They are valid text but fail
// clean_name, so the session must alter them before they may stand in its roster.
std::vector<uint8_t> join_reply(uint8_t rows) {
  ByteWriter w(DGRAM_JOIN_REPLY);
  w.u32(5000), w.u32(0), w.u8(rows);
  for (uint8_t i = 0; i < rows; ++i) w.text(i == 0 ? "HOST" : "p\xC3\xA9r\xE2\x82\xAC" + std::to_string(i)), w.u16(30);
  w.u8(20);
  return w.take();
}

}  // namespace

void write_fuzz_seeds(SeedWriter& seeds) {
  using S = Scenario;
  auto seed = [&](const char* label, S scenario, std::vector<std::pair<uint8_t, std::vector<uint8_t>>> records) {
    // The scenario's value is below SCENARIOS, so the modulo in LLVMFuzzerTestOneInput gives it
    // back unchanged.
    Bytes input{static_cast<uint8_t>(scenario)};
    for (auto& [pick, d] : records) add_record(input, pick, d);
    seeds.add(label, input);
  };
  // The second record repeats the first joiner's own session id and name from its own address; the
  // last has a name that is not UTF-8, which the reader must still turn into valid text if it
  // accepts the request.
  seed("host-lobby-joins", S::host_lobby,
       {{2, join_request(1, 555, " new-player.name ")}, {0, join_request(1, 101, "P1")}, {3, join_request(2, 9, "V")},
        {0x80, build_lan_query()}, {1, build_close(CloseReason::normal)}, {2, join_request(1, 556, "\xFF\xFE")}});
  seed("host-starting", S::host_starting, {{0, build_start_ack()}, {1, build_close(CloseReason::window_closed)}});
  // The second joiner sends 3 and 4 before 1 and 2, so the later pair arrives ahead of its turn;
  // the joiner-game seed does the same with 2 and 3 before 1.
  seed("host-game-forwarding", S::host_game,
       {{0, reliable(0, 1, 2, 3)}, {1, reliable(0, 3, 0, 2)}, {1, reliable(0, 1, 0, 2)}, {0x82, build_ack(9)},
        {2, build_close(CloseReason::window_closed)}, {0, build_port_probe(0x5EED)}});
  // A message for another joiner too long for any batch the host could send.
  seed("host-game-oversize", S::host_game, {{0, reliable(0, 1, 2, 1, 1500)}, {1, reliable(0, 1, 3, 1, 1100)}});
  seed("joiner-joining", S::joiner_joining,
       {{1, build_host_hello(3)}, {1, join_reply(3)}, {2, build_refusal(REFUSAL_FULL)}});
  seed("joiner-lobby", S::joiner_lobby,
       {{0, join_reply(8)}, {0, build_game_start(3, 1, 25)}, {0, build_game_start(9, 0, 1)}});
  seed("joiner-game", S::joiner_game,
       {{0, reliable(0, 2, 0, 2)}, {0, reliable(0, 1, 0, 1)}, {0x80, build_ack(0)}, {0, build_close(CloseReason::normal)}});
}
