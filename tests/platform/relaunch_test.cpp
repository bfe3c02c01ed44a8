// The relaunch's decisions, and the start of a real process with exactly
// the arguments, environment and descriptors it was given.
#include "platform/relaunch.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "temp_dir.h"

namespace tolmar {
namespace {

using Texts = std::vector<std::string>;

// Rows leave unnamed switches at their defaults, and the first row shows that the defaults alone
// mean yes. The key script suppresses the relaunch, the test switch lifts that suppression, but
// neither a requested quit nor no_relaunch gives way to it.
TEST(Relaunch, WantedUnlessQuitOrForbidden) {
  struct Case {
    RelaunchSwitches switches;
    bool wanted;
  };
  for (Case c : {Case{{}, true}, Case{{.autokeys = true}, false}, Case{{.autokeys = true, .test_relaunch = true}, true},
                 Case{{.test_relaunch = true}, true}, Case{{.quit_requested = true}, false},
                 Case{{.autokeys = true, .test_relaunch = true, .quit_requested = true}, false},
                 Case{{.no_relaunch = true}, false},
                 Case{{.autokeys = true, .test_relaunch = true, .no_relaunch = true}, false}}) {
    const RelaunchSwitches& s = c.switches;
    // A failing row prints its flags as digits in this order, so the key script, the test switch
    // and a quit together read 1101.
    EXPECT_EQ(relaunch_wanted(s), c.wanted) << s.autokeys << s.test_relaunch << s.no_relaunch << s.quit_requested;
  }
}

// A start that failed before play would fail the same way in the copy, and
// the command line's information asks for nothing more.
TEST(Relaunch, NotAfterAFailureBeforePlayNorAfterInformation) {
  // Whether play had started matters for the Error end alone: Orderly is wanted both ways and
  // Information is refused both ways.
  struct Case {
    ProcessEnd end;
    bool play_started;
    bool wanted;
  };
  for (Case c : {Case{ProcessEnd::Orderly, false, true}, Case{ProcessEnd::Orderly, true, true},
                 Case{ProcessEnd::Error, false, false}, Case{ProcessEnd::Error, true, true},
                 Case{ProcessEnd::Information, false, false}, Case{ProcessEnd::Information, true, false}}) {
    RelaunchSwitches s{.end = c.end, .play_started = c.play_started};
    EXPECT_EQ(relaunch_wanted(s), c.wanted) << static_cast<int>(c.end) << c.play_started;
    // The test switch outweighs the key script but must not outweigh the kind of end, so each row
    // expects the same answer as before.
    s.test_relaunch = s.autokeys = true;
    EXPECT_EQ(relaunch_wanted(s), c.wanted) << "under the test switch too: " << static_cast<int>(c.end);
  }
}

TEST(Relaunch, EnvironmentDropsTheSwitchesAndCarriesTheWindow) {
  Texts environment = {"PATH=/bin",
                       "TOLMAR_AUTOKEYS=100:1c",
                       "TOLMAR_TEST_RELAUNCH=1",
                       "TOLMAR_WINDOW=1,2,3,4,0",
                       "TOLMAR_AUTOKEYS_X=kept",
                       "TOLMAR_DATA=/d",
                       "ODD_ENTRY"};
  // Names are compared whole, up to the equals sign, so TOLMAR_AUTOKEYS_X survives although a
  // dropped name is its prefix. A new window replaces the old entry and goes last, while the
  // others keep their order, including the one without an equals sign.
  EXPECT_EQ(
      relaunch_environment(environment, std::string("10,20,640,480,1")),
      (Texts{"PATH=/bin", "TOLMAR_AUTOKEYS_X=kept", "TOLMAR_DATA=/d", "ODD_ENTRY", "TOLMAR_WINDOW=10,20,640,480,1"}));
  // Without a window the rectangle this run was given passes on.
  EXPECT_EQ(relaunch_environment(environment, std::nullopt),
            (Texts{"PATH=/bin", "TOLMAR_WINDOW=1,2,3,4,0", "TOLMAR_AUTOKEYS_X=kept", "TOLMAR_DATA=/d", "ODD_ENTRY"}));
}

TEST(Relaunch, ArgumentsForEachWayBack) {
  EXPECT_EQ(relaunch_arguments(std::nullopt, false), (Texts{"--launcher"}));
  EXPECT_EQ(relaunch_arguments(std::nullopt, true), (Texts{"--launcher", "--setup"}));
  // A note takes precedence: --setup is left out here although the second argument asks for it.
  EXPECT_EQ(relaunch_arguments(RelaunchNote{"HOST LEFT THE GAME", true}, true),
            (Texts{"--net-message", "HOST LEFT THE GAME", "--net-page-host"}));
  // The text stays one argument with its newline and shell characters untouched, since no shell
  // reads it.
  EXPECT_EQ(relaunch_arguments(RelaunchNote{"a b; $(c)\n", false}, false),
            (Texts{"--net-message", "a b; $(c)\n", "--net-page-join"}));
  // A value that begins with a dash would be read as the next option, so a space goes in front of
  // it.
  EXPECT_EQ(relaunch_arguments(RelaunchNote{"--tiles", false}, false),
            (Texts{"--net-message", " --tiles", "--net-page-join"}));
  // An empty text still fills its place, otherwise --net-message would be followed directly by the
  // page option.
  EXPECT_EQ(relaunch_arguments(RelaunchNote{"", true}, false), (Texts{"--net-message", "", "--net-page-host"}));
}

// The note is one slot shared by the whole process: a second store replaces the first, and taking
// it leaves the slot empty.
TEST(Relaunch, NoteIsTakenOnce) {
  NET_RELAUNCH_NOTE.store({"first", false});
  NET_RELAUNCH_NOTE.store({"second", true});
  std::optional<RelaunchNote> note = NET_RELAUNCH_NOTE.take();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text, "second");
  EXPECT_TRUE(note->was_host);
  EXPECT_FALSE(NET_RELAUNCH_NOTE.take());
}

// Every piece must end in a NUL, as in the proc files read below: "a\0\0b\0" gives "a", "" and
// "b". Bytes after the last NUL are dropped.
Texts split_at_nul(const std::string& bytes) {
  Texts out;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    out.push_back(bytes.substr(start, end - start));
  return out;
}

TEST(Relaunch, StartsTheProgramWithExactlyWhatItIsGiven) {
  const std::string python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
  testsupport::TempDir dir;
  // A descriptor this process would hand on to a plain exec.
  int marker = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  // Below 3 the number would be a standard stream, which the child may rightly have open, and the
  // check would prove nothing.
  ASSERT_GE(marker, 3);
  std::string report = dir.file("report");
  // The child writes the .cmd and .env files first and renames the finished .fd file to the report
  // name last. Once the report exists, all three are complete, so the wait below can look for that
  // one name.
  std::string script =
      "import os,sys\n"
      // Looked at before this process opens files of its own, which may
      // take the same number.
      "s='inherited' if os.path.exists('/proc/self/fd/'+os.environ['MARKER']) else 'clean'\n"
      "r=os.environ['REPORT']\n"
      "open(r+'.cmd','wb').write(open('/proc/self/cmdline','rb').read())\n"
      "open(r+'.env','wb').write(open('/proc/self/environ','rb').read())\n"
      "open(r+'.fd','w').write(s)\n"
      "os.rename(r+'.fd',r)\n";
  RelaunchCommand command{python,
                          {"-c", script, " --x", "$(touch pwned); \"q\""},
                          {"REPORT=" + report, "MARKER=" + std::to_string(marker)}};
  ASSERT_TRUE(start_detached(command));
  // The child is detached and cannot be waited for, so the test polls, for at most 500 times 20
  // ms, or ten seconds.
  for (int i = 0; i < 500 && !testsupport::file_exists(report); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::close(marker);
  ASSERT_TRUE(testsupport::file_exists(report));
  EXPECT_EQ(testsupport::read_text(report), "clean");
  EXPECT_EQ(split_at_nul(testsupport::read_text(report + ".cmd")),
            (Texts{python, "-c", script, " --x", "$(touch pwned); \"q\""}));
  // Equality with the whole list also proves that nothing of this process's own environment was
  // added.
  EXPECT_EQ(split_at_nul(testsupport::read_text(report + ".env")), command.environment);
}

// The failure to execute has to come back to the caller as false; merely having made a new process
// does not count as a start.
TEST(Relaunch, ReportsAProgramThatCannotStart) {
  EXPECT_FALSE(start_detached({"/nonexistent/tolmar", {"--launcher"}, {}}));
}

}  // namespace
}  // namespace tolmar
