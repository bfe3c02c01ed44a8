#pragma once
// The view of an INI file by python's configparser, for comparing with ours.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

inline std::string independent_ini_dump(const std::string& path) {
  std::string out;
  int status = testsupport::run_command(
      "python3 " TOLMAR_SOURCE_DIR "/tests/runtime/ini_dump.py '" + path + "'", &out);
  EXPECT_EQ(status, 0) << "configparser could not read " << path;
  return out;
}
