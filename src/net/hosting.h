#pragma once
// Starting a session from the launcher: hosting on a port, joining by game
// code or by address (typed, pasted, or found on the local network), the
// game's UDP socket, and this machine's addresses as the host screens show
// them. Both starts run on the calling thread, return at once, and leave the
// slow work to the threads they start. Never call them with NET_STATE held.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/socket.h"

namespace tolmar {

inline constexpr uint16_t GAME_PORT = 23513;

// Success, or the text the launcher shows.
using StartFailure = std::optional<std::string>;

[[nodiscard]] StartFailure host_game(uint16_t port, const std::string& name, bool port_forwarding);
[[nodiscard]] StartFailure join_game(std::string_view target, const std::string& name);

struct GameSocket {
  std::unique_ptr<DatagramSocket> socket;
  bool dual_stack = false;
};
struct GameSocketResult {
  GameSocket opened;  // socket null on failure
  SocketError error;
};
// Dual-stack IPv6 on the port, or IPv4 when the system has no IPv6; a port
// in use is reported as it is, without falling back. Port 0: any port.
GameSocketResult bind_game_socket(uint16_t port);

// What a typed address comes down to.
struct JoinTarget {
  std::string host;
  uint16_t port = GAME_PORT;
};
// Schemes, paths, brackets and ports taken apart; none when no host is left.
std::optional<JoinTarget> parse_join_target(std::string_view text);

// The machine's LAN addresses joined by " / ", else the default route's
// address, else none.
std::optional<std::string> local_address_text();

}  // namespace tolmar
