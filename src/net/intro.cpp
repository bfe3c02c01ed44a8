/*
 * Brings a host and a joiner who share a game code together through messages on a relay. Each side
 * runs on a detached thread that first gathers its own addresses; the host then publishes and
 * listens for join messages, while the joiner listens first and publishes only in answer. Both
 * sides share one listening loop, which takes the side's own rule as a callback. The session is
 * changed only under the net state lock, and only if its stop flag is the one the thread was
 * started with, so a thread left over from an ended session cannot alter the next one.
 */
#include "net/intro.h"

#include <pthread.h>

#include <chrono>
#include <functional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "net/datagram_send.h"
#include "net/dispatch.h"
#include "net/https.h"
#include "net/lobby.h"
#include "net/net_thread.h"
#include "net/player_name.h"
#include "net/relay.h"
#include "net/stun.h"
#include "runtime/net_log.h"
#include "runtime/text_scan.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

using namespace std::chrono_literals;

constexpr int REFRESH_AFTER_SECONDS = 1800;
// 50 steps of 100 ms make the 5 s pause, and a stop is noticed after about one step instead of
// after the whole pause.
constexpr int RECONNECT_STEPS = 50;
constexpr auto RECONNECT_STEP = 100ms;
constexpr auto PUNCH_FOR = 25s;
constexpr std::chrono::seconds SUBSCRIPTION_READ_TIMEOUT{70};
constexpr std::string_view MESSAGE_EVENT = "\"event\":\"message\"";

using MessageRule = std::function<void(std::string_view text)>;

// "[a, b]" with the addresses as they are written.
std::string address_list(const std::vector<SocketAddress>& addresses) {
  std::string out;
  for (const SocketAddress& address : addresses) out += (out.empty() ? "" : ", ") + address_text(address);
  return "[" + out + "]";
}

// A name from the relay as the session holds names: cleaned, or `absent`
// when the message has none.
std::string name_word(const std::vector<std::string_view>& words, const char* absent) {
  // Word 0 is the kind of message, so the name is word 1. It ends at the first white space, and
  // whatever follows is read as addresses.
  return words.size() > 1 ? clean_player_name(words[1]) : absent;
}

std::vector<SocketAddress> addresses_after_name(const std::vector<std::string_view>& words) {
  if (words.size() <= 2) return {};
  return parse_address_words({words.begin() + 2, words.end()});
}

// Sleeps up to 5 s before the next attempt; false once the flag is set.
bool wait_before_reconnect(const StopFlag& stop) {
  for (int step = 0; step < RECONNECT_STEPS; ++step) {
    if (stop.is_set()) return false;
    std::this_thread::sleep_for(RECONNECT_STEP);
  }
  // Looked at once more, since the flag may have been set during the last sleep.
  return !stop.is_set();
}

// One event line: a message event with an id not seen before, whose body
// opens under the code, goes to the rule. The id is kept first, so that an
// event that fails is not tried again after a reconnection.
void take_event_line(std::string_view line, const std::string& code, std::unordered_set<std::string>& seen,
                     const MessageRule& rule) {
  if (line.find(MESSAGE_EVENT) == std::string_view::npos) return;
  auto id = json_string_field(line, "id");
  auto body = json_string_field(line, "message");
  // The id is inserted last, so a line that lacks an id or a body leaves no trace in the set. A
  // failed insert means the event was already handled.
  if (!id || !body || !seen.insert(*id).second) return;
  // A body that does not open under this code is dropped without a log line.
  if (auto text = open_relay_message(code, *body)) rule(*text);
}

void read_subscription(HttpsBody& body, const std::string& code, const StopFlag& stop,
                       std::unordered_set<std::string>& seen, const MessageRule& rule) {
  // The flag is looked at between lines only, so a stop takes effect once the current read has
  // returned. A failed read or an empty line hands control back to the caller, which pauses and
  // subscribes again.
  while (!stop.is_set()) {
    Result<std::string> line = body.read_line();
    if (!line || line.value().empty()) return;
    take_event_line(line.value(), code, seen, rule);
  }
}

void listen_on_relay(const std::string& code, const StopFlag& stop, const MessageRule& rule) {
  std::string url = relay_subscription_url(code);
  // Lives outside the loop so that ids are remembered across reconnections; otherwise an event
  // delivered again would be handled twice.
  std::unordered_set<std::string> seen;
  while (!stop.is_set()) {
    auto answer = https_request({"GET", url, std::nullopt, SUBSCRIPTION_READ_TIMEOUT});
    if (!answer)
      net_log("intro: relay unreachable: " + answer.error().text);
    else if (answer.value().status != 200)
      net_log("intro: relay said " + std::to_string(answer.value().status));
    else
      read_subscription(*answer.value().body, code, stop, seen, rule);
    // An unreachable relay, a refusal and a stream that ended all come here, so no outcome leads
    // to a new request without the pause.
    if (!wait_before_reconnect(stop)) return;
  }
}

// The kind is returned as a copy, but the words are views, so the text must outlive them.
std::string first_word(std::string_view text, std::vector<std::string_view>& words) {
  words = split_white_space(text);
  return words.empty() ? std::string() : std::string(words[0]);
}

// A detached thread; when none can be made the program ends with
// `failure`.
template <class Body>
void spawn(const char* name, const char* failure, Body body) {
  try {
    // The body is moved into the thread, which then owns everything the body captured by value.
    // The name is kept as a bare pointer and must be a literal or null; null leaves the thread's
    // name alone.
    std::thread thread([name, body = std::move(body)]() mutable {
      if (name) pthread_setname_np(pthread_self(), name);
      body();
    });
    thread.detach();
  } catch (const std::system_error&) {
    fatal_exit(failure);
  }
}

constexpr const char* INTRO_THREAD_FAILED = "cannot start intro thread";
constexpr const char* THREAD_FAILED = "failed to spawn thread";

void mark_publish_failed(const StopFlag& stop) {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  // Publishing takes time without the lock, and the session may have ended or been replaced
  // meanwhile. Both tests are needed: the flag may be set while its session is still in place, or
  // a new session may hold another flag.
  if (session && !stop.is_set() && session->stop_flag.same_as(stop)) session->code_publish_failed = true;
}

void show_code(const std::string& code, const StopFlag& stop) {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (session && !stop.is_set() && session->stop_flag.same_as(stop)) session->game_code = parse_game_code(code);
}

}  // namespace

std::string intro_message(std::string_view kind, const std::string& name, const std::vector<std::string>& addresses) {
  std::string out = std::string(kind) + " " + name + " ";
  for (size_t k = 0; k < addresses.size(); ++k) out += (k ? " " : "") + addresses[k];
  return out;
}

std::vector<SocketAddress> parse_address_words(const std::vector<std::string_view>& words) {
  std::vector<SocketAddress> out;
  // A word that is no address is skipped, and the rest of the message still counts.
  for (std::string_view word : words)
    if (auto address = parse_socket_address(word)) out.push_back(*address);
  return out;
}

void apply_join_message(std::string_view text, const StopFlag& stop) {
  std::vector<std::string_view> words;
  if (first_word(text, words) != "join" || stop.is_set()) return;
  std::string name = name_word(words, "?");
  std::vector<SocketAddress> addresses = addresses_after_name(words);
  // The text is taken apart before the lock is taken; from here the lock is held until the targets
  // are added, so the session cannot change in between.
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session || !session->stop_flag.same_as(stop)) return;
  net_log("intro: " + name + " wants to join from " + address_list(addresses));
  add_punch_targets(*session, addresses, net_now() + PUNCH_FOR);
}

bool apply_host_message(std::string_view text, const StopFlag& stop) {
  std::vector<std::string_view> words;
  if (first_word(text, words) != "host" || stop.is_set()) return false;
  std::string name = name_word(words, "HOST");
  std::vector<SocketAddress> addresses = addresses_after_name(words);
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  // Only a session still in Resolving takes a host message. Success moves it to Joining, so the
  // host's later refreshes, which carry new ids, are turned away here.
  if (!session || !session->stop_flag.same_as(stop) || session->state.phase != SessionPhase::Resolving) return false;
  std::vector<SocketAddress> reachable = reachable_addresses(addresses, session->dual_stack);
  if (reachable.size() > MAX_HOST_ADDRESSES) reachable.resize(MAX_HOST_ADDRESSES);
  // Nothing has been changed yet, so the session goes on waiting and a later host message can
  // still be taken.
  if (reachable.empty()) return false;
  net_log("intro: found " + name + "'s game at " + address_list(reachable));
  session->host_label = name + "'S GAME";
  // The first reachable address becomes the peer's, while the join requests below go to every
  // address kept.
  if (session->peers.empty()) session->peers.push_back(new_peer(reachable.front(), name, 0));
  session->host_addresses = reachable;
  set_session_state(*session, SessionState(SessionPhase::Joining));
  for (const SocketAddress& to : reachable) send_join_request(*session, to);
  return true;
}

void host_relay_listener(const std::string& code, const StopFlag& stop) {
  listen_on_relay(code, stop, [&](std::string_view text) { apply_join_message(text, stop); });
}

void joiner_relay_listener(const std::string& code, const StopFlag& stop, const std::vector<std::string>& own_addresses,
                           const std::string& own_name, bool& answered) {
  listen_on_relay(code, stop, [&](std::string_view text) {
    // The host message is applied even if an answer was already given; only the publishing is
    // limited to one. The lock was released when apply_host_message returned, so the request below
    // does not hold up other users of the session.
    if (!apply_host_message(text, stop) || answered) return;
    // Once per session, whatever becomes of it.
    answered = true;
    if (auto failure = publish_relay_message(code, intro_message("join", own_name, own_addresses)))
      net_log("intro: could not answer the invitation: " + *failure);
  });
}

// Waits before it publishes, because host_intro_main has just done so. 1800 sleeps of 1 s make 30
// minutes and let a stop be noticed within about a second. A failed refresh is only logged and
// tried again after another full wait.
void code_refresh_main(const std::string& code, const std::string& message, const StopFlag& stop) {
  for (;;) {
    for (int second = 0; second < REFRESH_AFTER_SECONDS; ++second) {
      if (stop.is_set()) return;
      std::this_thread::sleep_for(1s);
    }
    if (auto failure = publish_relay_message(code, message))
      net_log("intro: could not refresh the game code: " + *failure);
    else
      net_log("intro: game code refreshed");
  }
}

void host_intro_main(const std::string& code, const std::string& name, const StopFlag& stop) {
  std::vector<std::string> addresses = gather_own_addresses(stop);
  if (stop.is_set()) return;
  std::string message = intro_message("host", name, addresses);
  if (auto failure = publish_relay_message(code, message)) {
    net_log("intro: could not publish the game code: " + *failure);
    // Joining goes on by address and on the local network only.
    mark_publish_failed(stop);
    return;
  }
  net_log("intro: game code ready (" + std::to_string(addresses.size()) + " addresses)");
  // The code reaches the session only after the relay has accepted the message, so a code on show
  // is one that was published.
  show_code(code, stop);
  // The listener below keeps this thread busy until the stop, so refreshing needs its own. It
  // captures copies because it may outlive this function's arguments.
  spawn(nullptr, THREAD_FAILED, [code, message, stop] { code_refresh_main(code, message, stop); });
  host_relay_listener(code, stop);
}

void join_intro_main(const std::string& code, const std::string& name, const StopFlag& stop) {
  std::vector<std::string> addresses = gather_own_addresses(stop);
  if (stop.is_set()) return;
  // Captured by reference in the listener's rule, which is safe to do because the listener returns
  // before this variable goes away.
  bool answered = false;
  joiner_relay_listener(code, stop, addresses, name, answered);
}

void start_host_intro(const GameCode& code, const std::string& name, const StopFlag& stop) {
  // The captures are copies, as the caller's references may be gone by the time the thread runs.
  spawn("brax-intro", INTRO_THREAD_FAILED, [code = code.text(), name, stop] { host_intro_main(code, name, stop); });
}

void start_join_intro(const GameCode& code, const std::string& name, const StopFlag& stop) {
  spawn("brax-intro", INTRO_THREAD_FAILED, [code = code.text(), name, stop] { join_intro_main(code, name, stop); });
}

}  // namespace tolmar
