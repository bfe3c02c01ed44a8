// The real program driven by its key script: the F1 sheet comes and goes on
// time, a malformed entry is reported, and the sheet shows in the pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "game_run.h"
#include "key_feed.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct AutomatedRun {
  explicit AutomatedRun(const std::string& script, const e2e::Env& extra = {}) {
    fs::create_directories(data);
    fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
    e2e::Env env = e2e::joined(e2e::headless_env(), {{"TOLMAR_AUTOKEYS", script}});
    env.insert(env.end(), extra.begin(), extra.end());
    // "/l1": straight into the first level, where the key sheet answers.
    program.emplace(std::vector<std::string>{TOLMAR_PROGRAM, "--data", data, "/l1"}, env, dir.file("stderr.txt"));
  }
  std::string log() const { return testsupport::read_text(data + "/tolmar.log"); }
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

  testsupport::TempDir dir;
  std::string data = dir.file("data");
  std::optional<e2e::Process> program;
};

// The seconds stamp of the first line that ends with `text`.
std::optional<double> stamp_of(const std::string& log, const std::string& text) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < text.size() || line.compare(line.size() - text.size(), text.size(), text) != 0) continue;
    return std::stod(line.substr(1, line.find(']') - 1));
  }
  return std::nullopt;
}

size_t count_of(const std::string& log, const std::string& text) {
  size_t n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

}  // namespace

// The entries are due from the program's start, whenever it gets to them: a
// slow start plays them late, but in order, once, and never early. The entry
// due before the one it follows is X, a key without a use: Escape held while
// the program starts would end it, sooner or later as its start is slow.
TEST(AutomationProgram, TheKeyScriptPlaysOnTimeAndOnce) {
  testsupport::TempDir work;
  e2e::KeyFeed keys(work.file("keys"));
  AutomatedRun run("100:1c,50:2d,200:3b,300:3b-,400:zz,700:3b", keys.env());
  ASSERT_TRUE(e2e::wait_until([&] { return run.logged("key sheet: off") || run.program->wait_exit(0ms); }, 120s))
      << run.log();
  ASSERT_TRUE(run.logged("key sheet: off")) << "the program ended first\n" << run.log();
  // The script is spent: nothing more may follow. The hook plays the script
  // before the feed, so once the note is logged the script had its turn
  // again.
  keys.note("script spent");
  std::optional<int> exit;
  ASSERT_TRUE(e2e::wait_until(
      [&] { return run.logged("keyfeed: script spent") || (exit = run.program->wait_exit(0ms)).has_value(); }, 120s))
      << run.log();
  if (!exit) {
    run.program->signal(SIGTERM);
    exit = run.program->wait_exit(60s);
  }
  EXPECT_EQ(exit, std::optional<int>(0)) << run.log();

  std::string log = run.log();
  EXPECT_EQ(count_of(log, "key sheet: on"), 1u) << log;
  EXPECT_EQ(count_of(log, "key sheet: off"), 1u) << log;
  EXPECT_EQ(count_of(log, "autokeys: skipped \"400:zz\": no scan code"), 1u) << log;
  auto on = stamp_of(log, "] key sheet: on");
  auto skipped = stamp_of(log, "] autokeys: skipped \"400:zz\": no scan code");
  auto off = stamp_of(log, "] key sheet: off");
  ASSERT_TRUE(on && skipped && off) << log;
  EXPECT_GE(*on, 0.2);
  EXPECT_GE(*skipped, 0.4);
  EXPECT_GE(*off, 0.7);
  EXPECT_LE(*on, *skipped);
  EXPECT_LE(*skipped, *off);
}

TEST(AutomationProgram, TheSheetShowsInTheScreenshots) {
  testsupport::TempDir shots;
  AutomatedRun run("200:3b", {{"TOLMAR_SHOTS", shots.path()}, {"TOLMAR_SHOT_MS", "150"}});
  ASSERT_TRUE(e2e::wait_until([&] { return run.logged("key sheet: on"); }, 120s)) << run.log();
  // Shots taken after the line was seen are taken with the sheet up.
  const size_t before = e2e::files_in(shots.path()).size();
  ASSERT_TRUE(e2e::wait_until([&] { return e2e::files_in(shots.path()).size() >= before + 2; }, 60s));
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.program->wait_exit(60s), std::optional<int>(0)) << run.log();

  std::vector<std::string> files = e2e::files_in(shots.path());
  // The sheet's title is in its own yellow, which no palette colour makes.
  std::string out;
  testsupport::run_command("convert '" + files.back() + "' -depth 8 -unique-colors txt:- | grep -c '#F0D060'", &out);
  EXPECT_NE(out, "0\n") << files.back();
}

// The key feed plays a key only when the test writes it, however late that
// is: here after the level's first ticks were logged.
TEST(AutomationProgram, TheKeyFeedPlaysKeysWhenTheTestWritesThem) {
  testsupport::TempDir work;
  e2e::KeyFeed keys(work.file("keys"));
  std::string states = work.file("states.txt");
  e2e::Env extra = keys.env();
  extra.push_back({"TOLMAR_STATELOG", states});
  AutomatedRun run("", extra);
  ASSERT_TRUE(e2e::wait_until([&] { return testsupport::read_text(states).find("\n30 ") != std::string::npos; },
                              120s))
      << run.log();
  EXPECT_FALSE(run.logged("key sheet: on")) << run.log();
  keys.tap(0x3B);
  ASSERT_TRUE(e2e::wait_until([&] { return run.logged("key sheet: on"); }, 60s)) << run.log();
  keys.line("zz");
  keys.tap(0x3B);
  ASSERT_TRUE(e2e::wait_until([&] { return run.logged("key sheet: off"); }, 60s)) << run.log();
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.program->wait_exit(60s), std::optional<int>(0)) << run.log();
  std::string log = run.log();
  EXPECT_EQ(count_of(log, "key sheet: on"), 1u) << log;
  EXPECT_EQ(count_of(log, "keyfeed: skipped \"zz\": no scan code"), 1u) << log;
  auto on = stamp_of(log, "] key sheet: on");
  auto skipped = stamp_of(log, "] keyfeed: skipped \"zz\": no scan code");
  ASSERT_TRUE(on && skipped) << log;
  EXPECT_LE(*on, *skipped);
}
