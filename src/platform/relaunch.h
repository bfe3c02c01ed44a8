#pragma once
// The relaunch at exit: start-up registers it just before the game runs, so
// that every later orderly exit lands the player back in the launcher.
#include <optional>
#include <string>
#include <vector>

#include "net/relaunch_note.h"
#include "runtime/util.h"

namespace tolmar {

// Runs once, from the process's exit list: gives the pointer back, then,
// unless a quit was asked for, a switch forbids it, the game failed before
// it played or the command line only asked for information, starts the
// program anew on the launcher (its setup pages, or the host or join page
// with the network layer's note). Failures end it silently.
void relaunch_at_exit();

// What the handler reads of the process, so its decisions can be tested.
struct RelaunchSwitches {
  bool autokeys = false;        // TOLMAR_AUTOKEYS is set
  bool test_relaunch = false;   // TOLMAR_TEST_RELAUNCH is set
  bool no_relaunch = false;     // TOLMAR_NO_RELAUNCH is set
  bool quit_requested = false;  // QUIT_REQUESTED
  ProcessEnd end = ProcessEnd::Orderly;
  bool play_started = false;  // PLAY_STARTED
};

bool relaunch_wanted(const RelaunchSwitches& switches);

// The environment ("NAME=value" entries) for the new run: without the
// automation switches, and with TOLMAR_WINDOW replaced when a window
// rectangle is known.
std::vector<std::string> relaunch_environment(const std::vector<std::string>& environment,
                                              const std::optional<std::string>& window_rect);

// The arguments after the program name: "--launcher" (and "--setup"), or
// the note with the page option that matches it.
std::vector<std::string> relaunch_arguments(const std::optional<RelaunchNote>& note, bool setup_pages);

struct RelaunchCommand {
  std::string program;  // also the new run's first argument
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
};

// Starts the command without a shell and without waiting for it; the new
// process gets descriptors 0, 1 and 2 and the current folder of this one and
// nothing else. False when it could not be started.
bool start_detached(const RelaunchCommand& command);

}  // namespace tolmar
