#pragma once
// The rendezvous through the relay that hosting and joining by game code
// start ("brax-intro" threads): the host publishes its addresses under the
// code, republishes them every 30 minutes and greets the joiners that answer;
// a joiner waits for the host's message, points its session at the host and
// answers with its own addresses once. Every thread ends on the session's
// stop flag.
#include <string>
#include <string_view>
#include <vector>

#include "net/address.h"
#include "net/game_code.h"
#include "net/session.h"

namespace tolmar {

// Start the session's "brax-intro" thread; end the program when no thread
// can be made.
void start_host_intro(const GameCode& code, const std::string& name, const StopFlag& stop);
void start_join_intro(const GameCode& code, const std::string& name, const StopFlag& stop);

// The thread bodies. `name` is the cleaned player name.
void host_intro_main(const std::string& code, const std::string& name, const StopFlag& stop);
void join_intro_main(const std::string& code, const std::string& name, const StopFlag& stop);
void code_refresh_main(const std::string& code, const std::string& message, const StopFlag& stop);

// Subscribe to the code's topic and hand every new message that opens to
// the rule below, reconnecting 5 s after each end, until the stop flag.
void host_relay_listener(const std::string& code, const StopFlag& stop);
void joiner_relay_listener(const std::string& code, const StopFlag& stop, const std::vector<std::string>& own_addresses,
                           const std::string& own_name, bool& answered);

// "host NAME ADDRESSES..." and "join NAME ADDRESSES...", single blanks.
std::string intro_message(std::string_view kind, const std::string& name, const std::vector<std::string>& addresses);
// The socket addresses among the words (a.b.c.d:port, [v6]:port), in order.
std::vector<SocketAddress> parse_address_words(const std::vector<std::string_view>& words);

// The host's rule for an opened message: a join message makes the joiner's
// addresses hole-punch targets for 25 s.
void apply_join_message(std::string_view text, const StopFlag& stop);
// The joiner's rule: the first host message that finds the session waiting
// points it at the host and starts the join requests; true when taken.
bool apply_host_message(std::string_view text, const StopFlag& stop);

}  // namespace tolmar
