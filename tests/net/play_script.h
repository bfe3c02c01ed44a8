#pragma once
// Runs one scenario of a script that plays whole programs against each
// other in network namespaces (netns_play.py, relay_play.py) with the
// network tool, and fails the test with its output unless it succeeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "temp_dir.h"

namespace nettest {

inline void play_script(const std::string& script, const std::string& scenario) {
  std::string output;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/net/" + script + " " + scenario +
                                            " --tool " TOLMAR_NETTOOL " 2>&1",
                                        &output);
  EXPECT_EQ(status, 0) << output;
  std::printf("%s", output.c_str());
}

}  // namespace nettest
