#pragma once
// What the window tests look at: a virtual X display of their own, and the
// pixels of pictures read back by ImageMagick.
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace e2e {

// Xvfb on a display it picks itself, which it reports through a pipe.
inline std::optional<std::string> start_xvfb_once(std::optional<Process>& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  xvfb.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                        "-nolisten", "tcp"},
               Env{}, "/dev/null", fds[1]);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return std::nullopt;
  return ":" + number;
}

// Servers started at the same moment by parallel tests can race for one
// display number and the loser gives up, so a failed start is tried again.
inline std::optional<std::string> start_xvfb(std::optional<Process>& xvfb) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (auto display = start_xvfb_once(xvfb)) return display;
    xvfb.reset();
    usleep(200000 * (attempt + 1));
  }
  return std::nullopt;
}

// Every colour of a picture, as 0xRRGGBB.
inline std::set<uint32_t> unique_colours(const std::string& picture) {
  std::string out;
  testsupport::run_command("convert '" + picture + "' -depth 8 -unique-colors txt:- | grep -o '#[0-9A-F]\\{6\\}'",
                           &out);
  std::set<uint32_t> colours;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) colours.insert(std::stoul(line.substr(1), nullptr, 16));
  return colours;
}

// The colours (0xRRGGBB) at the points of a picture.
inline std::vector<uint32_t> pixels_at(const std::string& picture, const std::vector<std::pair<int, int>>& points) {
  std::string format;
  for (auto [x, y] : points) format += "%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}] ";
  std::string out;
  testsupport::run_command("convert '" + picture + "' -format '" + format + "' info:", &out);
  std::vector<uint32_t> values;
  std::istringstream words(out);
  for (std::string w; words >> w;) values.push_back(std::stoul(w.substr(0, 6), nullptr, 16));
  return values;
}

}  // namespace e2e
