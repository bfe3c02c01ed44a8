/*
 * Replaces the running session with a new one, as host or as joiner, and starts the threads that
 * serve it. Each start first stops the old session, then binds a socket, stores the session
 * through store_session and only then starts threads, handing them the new session's stop flag.
 * The socket ends up with two handles: one goes into the session, the other to the network thread.
 * A failure before the store returns a text for the launcher with no thread started, but the old
 * session is already stopped by then.
 */
#include "net/hosting.h"

#include <array>
#include <chrono>
#include <cstdlib>

#include "net/adapters.h"
#include "net/address_class.h"
#include "net/datagram_send.h"
#include "net/game_code.h"
#include "net/intro.h"
#include "net/lan.h"
#include "net/net_thread.h"
#include "net/packet.h"
#include "net/player_name.h"
#include "net/portmap.h"
#include "net/session.h"
#include "net/udp_socket.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr std::string_view SCHEMES[] = {"http://", "https://", "udp://"};
constexpr const char* ADDRESS_IN_USE = "EADDRINUSE";
// Far longer than a network thread needs to notice its session is gone.
constexpr auto THREAD_LET_GO = std::chrono::milliseconds(250);

// Drops at most one scheme, matched in lower case only; other text comes back unchanged.
std::string_view strip_scheme(std::string_view text) {
  for (std::string_view scheme : SCHEMES)
    if (text.starts_with(scheme)) return text.substr(scheme.size());
  return text;
}

// `close` is the index of the ']' and text begins with '['. For "[h]:9000" it is 2, so the host is
// the one character between the brackets and the rest ":9000" gives port 9000. A port that does
// not parse falls back to GAME_PORT instead of failing.
JoinTarget split_bracketed(std::string_view text, size_t close) {
  std::string_view rest = text.substr(close + 1);
  while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  return {std::string(text.substr(1, close - 1)), parse_decimal_u16(rest).value_or(GAME_PORT)};
}

JoinTarget split_plain(std::string_view text) {
  size_t colon = text.rfind(':');
  // No colon, or more than one: an IPv6 address without brackets.
  if (colon == std::string_view::npos || text.substr(0, colon).find(':') != std::string_view::npos)
    return {std::string(text), GAME_PORT};
  // "myhost:9000" splits at index 6 into myhost and 9000; with an unreadable port the host is kept
  // and GAME_PORT used.
  return {std::string(text.substr(0, colon)), parse_decimal_u16(text.substr(colon + 1)).value_or(GAME_PORT)};
}

// A new session in NET_STATE with the network thread's own socket handle,
// or the failure text.
struct Opened {
  std::unique_ptr<DatagramSocket> thread_socket;
  StopFlag stop;
};

// Takes ownership of the opened socket, which closes on return if it cannot be duplicated. On
// success `out` holds what the caller needs to start its threads; on failure nothing has been
// stored.
StartFailure store_session(GameSocket opened, SessionSetup setup, std::optional<GameCode> code, Opened& out) {
  SocketError error;
  // The duplicate has to be made before the next move empties opened.socket.
  out.thread_socket = opened.socket->duplicate(&error);
  if (!out.thread_socket) return error.text;
  setup.socket = std::move(opened.socket);
  setup.dual_stack = opened.dual_stack;
  NewSession made = new_session(std::move(setup));
  made.session.game_code = std::move(code);
  // The flag is taken out before made.session is moved into the shared state.
  out.stop = made.stop_flag;
  lock_net_state().store(std::move(made.session));
  return std::nullopt;
}

GameCode choose_game_code() {
  const char* text = std::getenv("TOLMAR_TEST_CODE");
  // The variable fixes the code when it holds a readable one; a value that is not UTF-8 or not a
  // code is passed over silently and a random code is made.
  if (text && is_valid_utf8(text))
    if (auto code = parse_game_code(text)) return *code;
  return new_game_code();
}

// A joiner can use whatever port the system gives, hence 0. `failure` is written only when the
// bind fails, so callers pass it in empty and test it afterwards.
GameSocketResult open_joiner_socket(StartFailure& failure) {
  GameSocketResult result = bind_game_socket(0);
  if (!result.opened.socket) failure = upper_ascii(result.error.text);
  return result;
}

StartFailure join_by_code(const GameCode& code, const std::string& name) {
  SEND_FAILURES.store(0);
  StartFailure failure;
  GameSocketResult socket = open_joiner_socket(failure);
  if (failure) return failure;
  // The socket and dual-stack fields are placeholders here: store_session fills both from the
  // opened socket.
  SessionSetup setup{nullptr, false, false, GAME_PORT, name, "GAME " + code.text()};
  Opened opened;
  if (auto failed = store_session(std::move(socket.opened), std::move(setup), code, opened)) return failed;
  start_join_intro(code, clean_player_name(name), opened.stop);
  // With a code there is no host address to give the network thread yet, so it starts without a
  // HostTarget, unlike in join_by_address.
  start_net_thread(std::move(opened.thread_socket), opened.stop, std::nullopt);
  return std::nullopt;
}

StartFailure join_by_address(std::string_view text, const std::string& name) {
  auto target = parse_join_target(text);
  SEND_FAILURES.store(0);
  // Tested before a socket is opened, so an empty address costs no port.
  if (!target) return "TYPE THE HOST'S ADDRESS FIRST";
  StartFailure failure;
  GameSocketResult socket = open_joiner_socket(failure);
  if (failure) return failure;
  SessionSetup setup{nullptr, false, false, target->port, name, target->host};
  Opened opened;
  if (auto failed = store_session(std::move(socket.opened), std::move(setup), std::nullopt, opened)) return failed;
  start_net_thread(std::move(opened.thread_socket), opened.stop, HostTarget{target->host, target->port});
  return std::nullopt;
}

// The session there was, stopped; its thread's handle of a port we may
// want again closed.
void stop_previous_session() {
  // Stopping comes first because the wait is for threads that have to notice it. The result of the
  // wait is dropped: after 250 ms the start goes on even if a thread is still running, and a port
  // still held then shows up as a bind failure.
  stop_session();
  (void)wait_for_net_threads(THREAD_LET_GO);
}

}  // namespace

GameSocketResult bind_game_socket(uint16_t port) {
  std::array<uint8_t, 16> any{};
  UdpOpenResult dual = open_udp_socket(SocketAddress::ipv6(any, port), DualStack::on);
  if (dual.socket) return {{std::move(dual.socket), true}, {}};
  // Another program holds the port: say so rather than share it on IPv4.
  if (dual.error.kind == ADDRESS_IN_USE) return {{}, dual.error};
  // Reached when the dual-stack open failed for a reason other than a port in use. If IPv4 fails
  // too, its error is the one reported and the IPv6 one is dropped.
  UdpOpenResult v4 = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, port), DualStack::off);
  if (v4.socket) return {{std::move(v4.socket), false}, {}};
  return {{}, v4.error};
}

StartFailure host_game(uint16_t port, const std::string& name, bool port_forwarding) {
  // Must precede the bind, or hosting again on the same port could collide with our own previous
  // session.
  stop_previous_session();
  GameSocketResult socket = bind_game_socket(port);
  if (!socket.opened.socket) {
    if (socket.error.kind == ADDRESS_IN_USE) return "PORT " + std::to_string(port) + " IS ALREADY IN USE";
    return upper_ascii("CANNOT OPEN PORT " + std::to_string(port) + ": " + socket.error.text);
  }
  // Port 0 asks the system for one; the session keeps the one it got.
  uint16_t bound = socket.opened.socket->local_port().value_or(port);
  SessionSetup setup{nullptr, false, true, bound, name, ""};
  Opened opened;
  if (auto failed = store_session(std::move(socket.opened), std::move(setup), std::nullopt, opened)) return failed;
  // Chosen after the store, so a host's session goes in without a code; the code reaches the
  // introduction thread as an argument.
  GameCode code = choose_game_code();
  start_lan_responder(opened.stop);
  start_host_intro(code, clean_player_name(name), opened.stop);
  start_net_thread(std::move(opened.thread_socket), opened.stop, std::nullopt);
  // Given the bound port, not the requested one, which may have been 0. The call is made with
  // forwarding switched off too, the choice being passed along.
  start_port_forwarding(bound, port_forwarding);
  return std::nullopt;
}

StartFailure join_game(std::string_view target, const std::string& name) {
  stop_previous_session();
  // The code reading wins: a host name that also reads as eight code characters is joined as a
  // game, not looked up.
  if (auto code = parse_game_code(target)) return join_by_code(*code, name);
  return join_by_address(target, name);
}

std::optional<JoinTarget> parse_join_target(std::string_view text) {
  text = strip_scheme(trim_white_space(text));
  if (!text.starts_with('[')) text = text.substr(0, text.find('/'));
  text = trim_white_space(text);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  // An opening bracket without its partner leaves `close` at npos, and the text is then split as a
  // plain one.
  size_t close = text.starts_with('[') ? text.find(']') : std::string_view::npos;
  JoinTarget target = close != std::string_view::npos ? split_bracketed(text, close) : split_plain(text);
  if (target.host.empty()) return std::nullopt;
  return target;
}

std::optional<std::string> local_address_text() {
  std::string joined;
  // Looks at the local interfaces first; the default route is asked only if they yield nothing.
  for (const Ipv4Interface& entry : local_ipv4_list()) joined += (joined.empty() ? "" : " / ") + ipv4_text(entry.address);
  if (!joined.empty()) return joined;
  if (auto route = default_route_ipv4()) return ipv4_text(*route);
  return std::nullopt;
}

}  // namespace tolmar
