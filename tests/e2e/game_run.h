#pragma once
// One run of the game straight from start-up (an empty key script skips the
// launcher and the relaunch), in a data folder of its own, and what the
// tests read of it: the state log's tick lines and the screenshots.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "python_driver.h"
#include "temp_dir.h"

namespace e2e {

// The switch that starts the first level at once, before the title and the
// menus that a start without it shows.
inline const std::string FIRST_LEVEL = "/l1";

inline const std::string LSAN = std::string("suppressions=") + TOLMAR_SOURCE_DIR + "/tests/e2e/lsan.supp";

inline Env joined(Env first, const Env& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What every headless run of the program here starts with: SDL's dummy
// drivers, the leak checker's known exceptions, and a small window: nothing
// shows on the dummy driver, and scaling each frame into a large window is
// most of the work of a run.
inline Env headless_env() {
  return {{"SDL_VIDEODRIVER", "dummy"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"LSAN_OPTIONS", LSAN},
          {"TOLMAR_WINDOW", "0,0,320,240,0"}};
}

struct GameRun {
  explicit GameRun(const std::string& folder) : data(folder) {
    namespace fs = std::filesystem;
    if (fs::exists(data + "/TOLMAR.GRP")) return;
    fs::create_directories(data);
    fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  }
  void start(const std::vector<std::string>& args, const Env& extra = {}, const std::string& keys = "") {
    std::vector<std::string> argv{TOLMAR_PROGRAM, "--data", data};
    argv.insert(argv.end(), args.begin(), args.end());
    Env env = joined(headless_env(), {{"TOLMAR_AUTOKEYS", keys}});
    env.insert(env.end(), extra.begin(), extra.end());
    std::filesystem::remove(data + "/tolmar.log");
    program.emplace(argv, env, data + "/stderr.txt");
  }
  std::optional<int> finish() { return program->wait_exit(std::chrono::seconds(120)); }
  std::string log() const { return testsupport::read_text(data + "/tolmar.log"); }

  std::string data;
  std::optional<Process> program;
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "TICK HASH": a decimal number, a space, 16 lower-case hexadecimal digits.
inline bool is_tick_line(const std::string& line) {
  size_t space = line.find(' ');
  if (space == 0 || space == std::string::npos || line.size() != space + 17) return false;
  return line.find_first_not_of("0123456789") == space &&
         line.find_first_not_of("0123456789abcdef", space + 1) == std::string::npos;
}

inline size_t tick_lines(const std::string& state_log) {
  std::vector<std::string> lines = lines_of(state_log);
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), is_tick_line));
}

// The files of a folder, sorted by name; none when it does not exist.
inline std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Waits until the state log holds `ticks` tick lines: the level has played
// that long, however late it started.
inline bool wait_for_ticks(const std::string& state_log, size_t ticks,
                           std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  return wait_until([&] { return tick_lines(testsupport::read_text(state_log)) >= ticks; }, limit);
}

// One scenario of a python driver of this folder, given the program and the
// sample archive.
inline void run_program_driver(const std::string& script, const std::string& scenario) {
  testsupport::run_python_driver("e2e/" + script, scenario + " --program " TOLMAR_PROGRAM " --archive " TOLMAR_SAMPLE_DIR
                                                  "/TOLMAR.GRP");
}

}  // namespace e2e
