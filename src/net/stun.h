#pragma once
// STUN (RFC 5389) Binding requests sent from the game socket, the answers
// that arrive on it, and the list of this machine's own addresses that a
// host or joiner publishes. The message helpers are shared with the other
// STUN client of the network layer.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/session.h"

namespace tolmar {

inline constexpr std::array<uint8_t, 4> STUN_MAGIC_COOKIE = {0x21, 0x12, 0xA4, 0x42};
inline constexpr size_t STUN_HEADER_BYTES = 20;
using StunTransactionId = std::array<uint8_t, 12>;

// Built-in servers, as host:port; TOLMAR_STUN_SERVERS replaces them with
// its own list (separated by commas or blanks; empty: none).
inline constexpr std::array<const char*, 3> DEFAULT_STUN_SERVERS = {
    "stun.l.google.com:19302", "stun.cloudflare.com:3478", "stun1.l.google.com:19302"};
std::vector<std::string> stun_servers();

// A fresh id from the system's random numbers, so that nobody off the path
// can guess it; ends the program when the system has none.
StunTransactionId new_stun_transaction_id();
// The 20-byte Binding request.
std::array<uint8_t, STUN_HEADER_BYTES> build_stun_binding_request(const StunTransactionId& id);

// A Binding success answer: at least 20 bytes, type 0x0101 and the magic
// cookie at offset 4. Never a game datagram.
bool is_stun_binding_success(std::span<const uint8_t> bytes);

// What the attributes of an answer (from offset 20) say of the mapped
// address: the first XOR-MAPPED-ADDRESS or MAPPED-ADDRESS of the IPv4
// family, none, or an attribute running past the end (which ends reading).
enum class StunMapping : uint8_t { found, none, overrun };
struct StunMapped {
  StunMapping outcome = StunMapping::none;
  SocketAddress address;  // IPv4, when found
};
StunMapped read_stun_mapped_address(std::span<const uint8_t> bytes);

// The IPv4 addresses of host:port texts, at most one each, in order;
// texts that do not resolve to IPv4 are left out.
std::vector<SocketAddress> resolve_ipv4(const std::vector<std::string>& texts);

// Under the lock: a new transaction id, and one request to each server.
void send_stun_requests(NetSession& session, const std::vector<SocketAddress>& servers);
// Under the lock, for every Binding success answer on the game socket: taken
// only from a server asked and with the latest id.
void handle_stun_answer(NetSession& session, const SocketAddress& from, std::span<const uint8_t> bytes);

// The addresses to publish: the public one STUN found (waiting up to 2 s),
// the outgoing IPv6 address on a dual-stack socket, and the LAN addresses,
// as a.b.c.d:port and [v6]:port. Ends early on the stop flag.
std::vector<std::string> gather_own_addresses(const StopFlag& stop);

}  // namespace tolmar
