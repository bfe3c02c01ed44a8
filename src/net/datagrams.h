#pragma once
// The game's datagram family: the magic "TL", a type byte and a body, every
// integer little-endian, every text a count byte and that many UTF-8 bytes.
// Builders write the exact bytes; readers take a body (everything after the
// type byte), check every length before reading, and answer nothing for a
// datagram they cannot use.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/session.h"

namespace tolmar {

inline constexpr uint8_t DGRAM_MAGIC[2] = {'T', 'L'};
inline constexpr size_t DGRAM_HEADER_BYTES = 3;
inline constexpr uint8_t DGRAM_PROTOCOL_VERSION = 1;

inline constexpr uint8_t DGRAM_RELIABLE = 1;
inline constexpr uint8_t DGRAM_ACK = 2;
inline constexpr uint8_t DGRAM_JOIN_REQUEST = 10;
inline constexpr uint8_t DGRAM_JOIN_REPLY = 12;
inline constexpr uint8_t DGRAM_GAME_START = 13;
inline constexpr uint8_t DGRAM_START_ACK = 14;
inline constexpr uint8_t DGRAM_CLOSE = 15;
inline constexpr uint8_t DGRAM_REFUSAL = 16;
inline constexpr uint8_t DGRAM_LAN_QUERY = 20;
inline constexpr uint8_t DGRAM_LAN_REPLY = 21;
inline constexpr uint8_t DGRAM_PORT_PROBE = 22;
inline constexpr uint8_t DGRAM_HOST_HELLO = 23;

// A datagram that carries game messages, and what a receiver reads of any.
inline constexpr size_t MAX_BATCH_BYTES = 1200;
inline constexpr size_t MAX_RECEIVE_BYTES = 2048;
inline constexpr size_t RELIABLE_HEADER_BYTES = 8;  // header, acknowledgement, count
inline constexpr size_t RELIABLE_ENTRY_HEADER_BYTES = 8;
inline constexpr size_t MAX_BATCH_ENTRIES = 255;
inline constexpr size_t MAX_RELIABLE_PAYLOAD = MAX_BATCH_BYTES - RELIABLE_HEADER_BYTES - RELIABLE_ENTRY_HEADER_BYTES;

inline constexpr size_t MAX_TEXT_FIELD_BYTES = 255;

// Why a close was sent; any reason byte other than 0 reads as window_closed.
enum class CloseReason : uint8_t { normal = 0, window_closed = 1 };

inline constexpr std::string_view REFUSAL_VERSION = "THE HOST RUNS A DIFFERENT VERSION";
inline constexpr std::string_view REFUSAL_STARTED = "THAT GAME HAS ALREADY STARTED";
inline constexpr std::string_view REFUSAL_FULL = "THAT GAME IS FULL";

// Little-endian fields appended to a growing datagram.
class ByteWriter {
 public:
  explicit ByteWriter(uint8_t type);
  void u8(uint8_t value) { bytes_.push_back(value); }
  void u16(uint16_t value);
  void u32(uint32_t value);
  void append(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  // A count byte and at most the text's first 255 bytes (a cut may split a
  // character; readers then show a replacement character).
  void text(std::string_view text);
  size_t size() const { return bytes_.size(); }
  void patch_u8(size_t at, uint8_t value) { bytes_[at] = value; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// A read cursor over a body. A fixed-width read that does not fit answers
// nothing and leaves the cursor where it was.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<uint8_t> u8();
  std::optional<uint16_t> u16();
  std::optional<uint32_t> u32();
  std::optional<std::span<const uint8_t>> bytes(size_t count);
  size_t remaining() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// A count byte and that many bytes, decoded with invalid sequences replaced
// by U+FFFD. Nothing when the count byte or any counted byte is missing; the
// cursor is then past the count byte (if there was one).
std::optional<std::string> read_short_string(ByteReader& reader);

// Conversions of the fields that carry measured times.
// A float as u32 with saturation: negative or not-a-number 0, too large the maximum.
uint32_t saturate_to_u32(float value);
// A ping for a roster row: clamped to 0..65,535 and truncated.
uint16_t ping_to_u16(float value);

// --- the header ---

struct DatagramView {
  uint8_t type = 0;
  std::span<const uint8_t> body;
};

// The type and body of a game datagram: at least 3 bytes and the magic.
std::optional<DatagramView> parse_datagram(std::span<const uint8_t> bytes);

// --- builders ---

std::vector<uint8_t> build_ack(uint32_t ack);
std::vector<uint8_t> build_join_request(const NetSession& session, NetInstant now);
// The reply to the peer at `peer_pos`; reads (does not reset) its echoed_time.
std::vector<uint8_t> build_join_reply(const NetSession& session, size_t peer_pos, NetInstant now);
std::vector<uint8_t> build_game_start(uint8_t player_count, uint8_t player_index, uint8_t score_limit);
std::vector<uint8_t> build_start_ack();
std::vector<uint8_t> build_close(CloseReason reason);
std::vector<uint8_t> build_refusal(std::string_view reason);
std::vector<uint8_t> build_lan_query();
std::vector<uint8_t> build_lan_reply(const NetSession& session);
std::vector<uint8_t> build_port_probe(uint32_t token);
std::vector<uint8_t> build_host_hello(uint32_t session_id);

// --- readers (each takes the body) ---

struct ReliableEntry {
  uint32_t seq = 0;
  uint8_t sender = 0;
  uint8_t dest = 0;
  std::span<const uint8_t> payload;  // a view into the datagram
};

struct ReliableDatagram {
  uint32_t ack = 0;
  bool bare_ack = false;   // the 7-byte form without a count byte
  uint8_t count = 0;       // entries announced
  bool truncated = false;  // fewer complete entries than announced
  std::vector<ReliableEntry> entries;
};

// Nothing when the body holds no acknowledgement (fewer than 4 bytes).
std::optional<ReliableDatagram> read_reliable(std::span<const uint8_t> body);
std::optional<uint32_t> read_ack(std::span<const uint8_t> body);

struct JoinRequest {
  uint8_t version = 0;
  uint32_t session_id = 0;
  uint32_t clock_ms = 0;
  uint32_t ping_ms = 0;
  std::string name;
};
std::optional<JoinRequest> read_join_request(std::span<const uint8_t> body);

struct JoinReply {
  uint32_t host_clock_ms = 0;
  uint32_t echo = 0;
  uint8_t player_count = 0;
  std::vector<RosterEntry> roster;
  std::optional<uint8_t> score_limit;  // the byte after the rows, if any
};
// Nothing for a body under 9 bytes. Rows are read up to the player count,
// stopping at the first unreadable name; a row without its ping is dropped.
std::optional<JoinReply> read_join_reply(std::span<const uint8_t> body);

struct GameStart {
  uint8_t player_count = 0;
  uint8_t player_index = 0;
  uint8_t score_limit = 0;  // 0 when the byte is missing
};
// Nothing without the index byte.
std::optional<GameStart> read_game_start(std::span<const uint8_t> body);
CloseReason read_close(std::span<const uint8_t> body);
// The refusal's text, or an empty text when it cannot be read.
std::string read_refusal(std::span<const uint8_t> body);

struct LanReply {
  uint8_t version = 0;
  std::string name;
  uint16_t port = 0;
  uint8_t player_count = 0;
  uint32_t session_id = 0;
};
std::optional<LanReply> read_lan_reply(std::span<const uint8_t> body);
std::optional<uint32_t> read_port_probe(std::span<const uint8_t> body);
std::optional<uint32_t> read_host_hello(std::span<const uint8_t> body);

}  // namespace tolmar
