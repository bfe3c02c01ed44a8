#pragma once
// The rendezvous through the relay that hosting and joining by game code
// start: the host publishes its addresses under the code, a joiner reads
// them there. Each runs on a thread of its own that ends on the session's
// stop flag.
#include <string>

#include "net/game_code.h"
#include "net/session.h"

namespace tolmar {

void start_host_intro(const GameCode& code, const std::string& name, const StopFlag& stop);
void start_join_intro(const GameCode& code, const std::string& name, const StopFlag& stop);

}  // namespace tolmar
