// This build has no relay client yet: the code is not published, and a
// joiner by code is told at once to join by address instead.
#include "net/intro.h"
#include "net/net_log.h"

namespace tolmar {

namespace {

constexpr const char* JOIN_BY_CODE_UNAVAILABLE = "GAME CODES ARE NOT AVAILABLE IN THIS BUILD. JOIN BY ADDRESS INSTEAD.";

}  // namespace

void start_host_intro(const GameCode& code, const std::string& name, const StopFlag& stop) {
  net_log("intro: the relay is not available in this build; code " + code.text() + " is not published");
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (session && session->stop_flag.same_as(stop)) session->code_publish_failed = true;
}

void start_join_intro(const GameCode& code, const std::string& name, const StopFlag& stop) {
  net_log("intro: the relay is not available in this build; cannot look up code " + code.text());
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (session && session->stop_flag.same_as(stop) && session->state.phase == SessionPhase::Resolving)
    set_session_state(*session, SessionState::failed(JOIN_BY_CODE_UNAVAILABLE));
}

}  // namespace tolmar
