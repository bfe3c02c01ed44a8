/*
 * Turns session data into wire datagrams and received bodies back into plain structs. Each builder
 * starts a ByteWriter with the datagram's type, appends the fields in order and takes the bytes
 * out. On the way in, parse_datagram strips the header and the matching reader walks the body with
 * a ByteReader, whose reads come back empty when bytes run out. Builder and reader of a type must
 * keep the same field order and widths, since nothing on the wire names a field.
 */
#include "net/datagrams.h"

#include <algorithm>
#include <cmath>

#include "net/score_limit.h"
#include "runtime/bytes.h"
#include "runtime/utf8.h"

namespace tolmar {

// The header goes in first, so size() counts its 3 bytes and patch_u8 offsets run from the start
// of the datagram.
ByteWriter::ByteWriter(uint8_t type) : bytes_{DGRAM_MAGIC[0], DGRAM_MAGIC[1], type} {}

// Low byte first: 0x1234 is written as 34 12.
void ByteWriter::u16(uint16_t value) {
  bytes_.push_back(static_cast<uint8_t>(value));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::text(std::string_view text) {
  // Cut before the count is written, so the count fits its byte and matches the bytes that follow.
  text = text.substr(0, MAX_TEXT_FIELD_BYTES);
  u8(static_cast<uint8_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

std::optional<uint8_t> ByteReader::u8() {
  if (remaining() < 1) return std::nullopt;
  return bytes_[at_++];
}

std::optional<uint16_t> ByteReader::u16() {
  if (remaining() < 2) return std::nullopt;
  uint16_t value = read_u16le(bytes_.data() + at_);
  at_ += 2;
  return value;
}

std::optional<uint32_t> ByteReader::u32() {
  if (remaining() < 4) return std::nullopt;
  uint32_t value = read_u32le(bytes_.data() + at_);
  at_ += 4;
  return value;
}

std::optional<std::span<const uint8_t>> ByteReader::bytes(size_t count) {
  if (remaining() < count) return std::nullopt;
  auto view = bytes_.subspan(at_, count);
  at_ += count;
  return view;
}

std::optional<std::string> read_short_string(ByteReader& reader) {
  auto count = reader.u8();
  if (!count) return std::nullopt;
  auto bytes = reader.bytes(*count);
  if (!bytes) return std::nullopt;
  return decode_utf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

uint32_t saturate_to_u32(float value) {
  if (std::isnan(value) || value <= 0) return 0;
  // The bound is 2^32, because a float cannot hold 4294967295 exactly. Converting anything from
  // there up would be undefined behaviour, so it is caught before the cast.
  if (value >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

uint16_t ping_to_u16(float value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 65535.0f) return 65535;
  return static_cast<uint16_t>(value);
}

std::optional<DatagramView> parse_datagram(std::span<const uint8_t> bytes) {
  // The size test comes first, since the magic and type bytes are indexed directly.
  if (bytes.size() < DGRAM_HEADER_BYTES || bytes[0] != DGRAM_MAGIC[0] || bytes[1] != DGRAM_MAGIC[1])
    return std::nullopt;
  return DatagramView{bytes[2], bytes.subspan(DGRAM_HEADER_BYTES)};
}

// --- builders ---

std::vector<uint8_t> build_ack(uint32_t ack) {
  ByteWriter w(DGRAM_ACK);
  w.u32(ack);
  return w.take();
}

std::vector<uint8_t> build_join_request(const NetSession& session, NetInstant now) {
  ByteWriter w(DGRAM_JOIN_REQUEST);
  w.u8(DGRAM_PROTOCOL_VERSION);
  w.u32(session.session_id);
  uint32_t clock = session_clock_ms(session, now);
  w.u32(clock ? clock : 1);  // 0 would read as "no clock" in the host's echo
  // With no peer yet there is no measured ping, and 0 is sent.
  w.u32(session.peers.empty() ? 0 : saturate_to_u32(session.peers[0].ping_ms));
  w.text(session.own_name);
  return w.take();
}

std::vector<uint8_t> build_join_reply(const NetSession& session, size_t peer_pos, NetInstant now) {
  ByteWriter w(DGRAM_JOIN_REPLY);
  w.u32(session_clock_ms(session, now));
  w.u32(peer_pos < session.peers.size() ? session.peers[peer_pos].echoed_time : 0);
  // The sender counts itself: with two peers the count is 3, and three rows follow, its own and
  // one per peer. The reader takes its number of rows from this byte, so the two must agree.
  w.u8(static_cast<uint8_t>(session.peers.size() + 1));
  w.text(session.own_name);
  // The sender's own row carries a ping of 0.
  w.u16(0);
  for (const Peer& peer : session.peers) {
    w.text(peer.name);
    w.u16(ping_to_u16(peer.ping_ms));
  }
  // Must stay behind the last row, where read_join_reply looks for it.
  w.u8(score_limit_byte());
  return w.take();
}

std::vector<uint8_t> build_game_start(uint8_t player_count, uint8_t player_index, uint8_t score_limit) {
  ByteWriter w(DGRAM_GAME_START);
  w.u8(player_count);
  w.u8(player_index);
  w.u8(score_limit);
  return w.take();
}

std::vector<uint8_t> build_start_ack() { return ByteWriter(DGRAM_START_ACK).take(); }

std::vector<uint8_t> build_close(CloseReason reason) {
  ByteWriter w(DGRAM_CLOSE);
  w.u8(static_cast<uint8_t>(reason));
  return w.take();
}

std::vector<uint8_t> build_refusal(std::string_view reason) {
  ByteWriter w(DGRAM_REFUSAL);
  w.text(reason);
  return w.take();
}

std::vector<uint8_t> build_lan_query() {
  ByteWriter w(DGRAM_LAN_QUERY);
  w.u8(DGRAM_PROTOCOL_VERSION);
  return w.take();
}

std::vector<uint8_t> build_lan_reply(const NetSession& session) {
  ByteWriter w(DGRAM_LAN_REPLY);
  w.u8(DGRAM_PROTOCOL_VERSION);
  w.text(session.own_name);
  w.u16(session.port);
  w.u8(static_cast<uint8_t>(session.peers.size() + 1));
  w.u32(session.session_id);
  return w.take();
}

std::vector<uint8_t> build_port_probe(uint32_t token) {
  ByteWriter w(DGRAM_PORT_PROBE);
  w.u32(token);
  return w.take();
}

std::vector<uint8_t> build_host_hello(uint32_t session_id) {
  ByteWriter w(DGRAM_HOST_HELLO);
  w.u32(session_id);
  return w.take();
}

// --- readers ---

std::optional<ReliableDatagram> read_reliable(std::span<const uint8_t> body) {
  ByteReader r(body);
  auto ack = r.u32();
  if (!ack) return std::nullopt;
  ReliableDatagram out;
  out.ack = *ack;
  auto count = r.u8();
  // No count byte means a pure acknowledgement, which is different from a count of 0.
  if (!count) {
    out.bare_ack = true;
    return out;
  }
  out.count = *count;
  for (unsigned i = 0; i < out.count; ++i) {
    // These 8 bytes cover seq (4), sender (1), dest (1) and payload length (2), so the unchecked
    // dereferences below always hold a value.
    if (r.remaining() < RELIABLE_ENTRY_HEADER_BYTES) break;
    ReliableEntry entry;
    entry.seq = *r.u32();
    entry.sender = *r.u8();
    entry.dest = *r.u8();
    auto payload = r.bytes(*r.u16());
    if (!payload) break;
    // Only a view is kept, so the entries must be used before the receive buffer is reused.
    entry.payload = *payload;
    out.entries.push_back(entry);
  }
  // Complete entries before the cut are kept: if 3 are announced and the second is cut off, one
  // entry comes back with truncated set.
  out.truncated = out.entries.size() < out.count;
  return out;
}

std::optional<uint32_t> read_ack(std::span<const uint8_t> body) {
  ByteReader r(body);
  return r.u32();
}

std::optional<JoinRequest> read_join_request(std::span<const uint8_t> body) {
  ByteReader r(body);
  auto version = r.u8();
  auto session_id = r.u32();
  auto clock = r.u32();
  auto ping = r.u32();
  // One test covers all four reads: once one of them runs short, the u32 reads after it fail as
  // well.
  if (!version || !session_id || !clock || !ping) return std::nullopt;
  auto name = read_short_string(r);
  if (!name) return std::nullopt;
  return JoinRequest{*version, *session_id, *clock, *ping, std::move(*name)};
}

std::optional<JoinReply> read_join_reply(std::span<const uint8_t> body) {
  ByteReader r(body);
  // Two u32 fields and the count byte make 9, so the three dereferences below cannot be empty.
  if (r.remaining() < 9) return std::nullopt;
  JoinReply out;
  out.host_clock_ms = *r.u32();
  out.echo = *r.u32();
  out.player_count = *r.u8();
  for (unsigned i = 0; i < out.player_count; ++i) {
    auto name = read_short_string(r);
    if (!name) break;
    auto ping = r.u16();
    // At most one byte is left here and a row needs at least three, so no later row can be
    // complete and the loop just runs out.
    if (!ping) continue;
    out.roster.push_back({std::move(*name), *ping});
  }
  out.score_limit = r.u8();
  return out;
}

std::optional<GameStart> read_game_start(std::span<const uint8_t> body) {
  // Two bytes are required; the score limit is optional and becomes 0 when absent.
  if (body.size() < 2) return std::nullopt;
  return GameStart{body[0], body[1], body.size() > 2 ? body[2] : uint8_t{0}};
}

CloseReason read_close(std::span<const uint8_t> body) {
  // An empty body also counts as a normal close.
  return body.empty() || body[0] == 0 ? CloseReason::normal : CloseReason::window_closed;
}

std::string read_refusal(std::span<const uint8_t> body) {
  ByteReader r(body);
  return read_short_string(r).value_or("");
}

std::optional<LanReply> read_lan_reply(std::span<const uint8_t> body) {
  ByteReader r(body);
  LanReply out;
  auto version = r.u8();
  if (!version) return std::nullopt;
  out.version = *version;
  auto name = read_short_string(r);
  auto port = r.u16();
  auto count = r.u8();
  auto session_id = r.u32();
  // After a failed name the later reads may have picked up bytes of that name, so nothing is used
  // until every field has passed.
  if (!name || !port || !count || !session_id) return std::nullopt;
  out.name = std::move(*name);
  out.port = *port;
  out.player_count = *count;
  out.session_id = *session_id;
  return out;
}

// The body is a single u32, laid out like an acknowledgement's.
std::optional<uint32_t> read_port_probe(std::span<const uint8_t> body) { return read_ack(body); }

std::optional<uint32_t> read_host_hello(std::span<const uint8_t> body) { return read_ack(body); }

}  // namespace tolmar
