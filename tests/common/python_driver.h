#pragma once
// Runs one of the tests' python drivers (whole programs played against each
// other or driven from outside), which ends by itself and says what went
// wrong: the test fails with what it printed unless it exits 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "temp_dir.h"

namespace testsupport {

// `script` from the source tree's tests folder, e.g. "e2e/lockstep_play.py".
inline void run_python_driver(const std::string& script, const std::string& arguments) {
  std::string output;
  int status = run_command("python3 " TOLMAR_SOURCE_DIR "/tests/" + script + " " + arguments + " 2>&1", &output);
  EXPECT_EQ(status, 0) << output;
  std::printf("%s", output.c_str());
}

}  // namespace testsupport
