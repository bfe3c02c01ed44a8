#pragma once
// Runs one scenario of a script that plays whole programs against each
// other in network namespaces (netns_play.py, relay_play.py) with the
// network tool, and fails the test with its output unless it succeeds.
#include <string>

#include "python_driver.h"

namespace nettest {

inline void play_script(const std::string& script, const std::string& scenario) {
  testsupport::run_python_driver("net/" + script, scenario + " --tool " TOLMAR_NETTOOL);
}

}  // namespace nettest
