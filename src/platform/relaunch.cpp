// The relaunch at exit. It runs inside the process's exit, possibly with
// other threads still alive, so the new process is made with posix_spawn from
// an argument array and an environment built here, never through a shell and
// never by changing this process's environment.
#include "platform/relaunch.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/platform.h"
#include "runtime/util.h"

extern char** environ;

namespace tolmar {

namespace {

constexpr std::string_view WINDOW_VARIABLE = "TOLMAR_WINDOW";
constexpr std::string_view DROPPED_VARIABLES[] = {"TOLMAR_AUTOKEYS", "TOLMAR_TEST_RELAUNCH", WINDOW_VARIABLE};

bool variable_set(const char* name) { return std::getenv(name) != nullptr; }

std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> process_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::optional<std::string> own_program_path() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path.string();
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

// The new run starts with every signal at its default and none blocked,
// whatever this process had set up for itself.
bool reset_signals(posix_spawnattr_t& attributes) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  return posix_spawnattr_setsigmask(&attributes, &none) == 0 && posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

}  // namespace

bool relaunch_wanted(const RelaunchSwitches& switches) {
  if (switches.autokeys && !switches.test_relaunch) return false;
  if (switches.end == ProcessEnd::Information) return false;
  // The copy would fail the same way at once, and relaunch again.
  if (switches.end == ProcessEnd::Error && !switches.play_started) return false;
  if (switches.quit_requested) return false;
  return !switches.no_relaunch;
}

std::vector<std::string> relaunch_environment(const std::vector<std::string>& environment,
                                              const std::optional<std::string>& window_rect) {
  std::vector<std::string> out;
  for (const std::string& entry : environment) {
    std::string_view name = variable_name(entry);
    bool dropped = false;
    for (std::string_view variable : DROPPED_VARIABLES)
      dropped = dropped || (name == variable && (variable != WINDOW_VARIABLE || window_rect));
    if (!dropped) out.push_back(entry);
  }
  if (window_rect) out.push_back(std::string(WINDOW_VARIABLE) + "=" + *window_rect);
  return out;
}

std::vector<std::string> relaunch_arguments(const std::optional<RelaunchNote>& note, bool setup_pages) {
  if (!note) {
    if (setup_pages) return {"--launcher", "--setup"};
    return {"--launcher"};
  }
  // The text is one argument whatever it holds; a leading blank keeps one
  // that begins with '-' from being read as an option.
  std::string text = note->text.starts_with('-') ? " " + note->text : note->text;
  return {"--net-message", text, note->was_host ? "--net-page-host" : "--net-page-join"};
}

bool start_detached(const RelaunchCommand& command) {
  std::vector<std::string> argv_texts = {command.program};
  argv_texts.insert(argv_texts.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv = c_strings(argv_texts);
  std::vector<char*> envp = c_strings(command.environment);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  bool ready = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 && reset_signals(attributes);
  pid_t child = 0;
  // What this run printed must come before anything the new one prints.
  std::fflush(nullptr);
  bool started =
      ready && posix_spawn(&child, command.program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

void relaunch_at_exit() {
  release_pointer();
  RelaunchSwitches switches{variable_set("TOLMAR_AUTOKEYS"), variable_set("TOLMAR_TEST_RELAUNCH"),
                            variable_set("TOLMAR_NO_RELAUNCH"), QUIT_REQUESTED != 0, process_end(),
                            PLAY_STARTED != 0};
  if (!relaunch_wanted(switches)) return;
  std::optional<std::string> program = own_program_path();
  if (!program) return;
  RelaunchCommand command;
  command.program = *program;
  command.environment = relaunch_environment(process_environment(), window_rect_text());
  command.arguments = relaunch_arguments(NET_RELAUNCH_NOTE.take(), SETUP_RELAUNCH != 0);
  (void)start_detached(command);
}

}  // namespace tolmar
