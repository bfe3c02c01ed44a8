// The real program's relaunch at exit, seen from outside: this test process
// adopts the orphans of its children, so the copy that the program starts
// as it ends becomes ours to inspect through /proc and to end. Also the
// program's choice of its setup file when it finds two.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string LSAN = std::string("suppressions=") + TOLMAR_SOURCE_DIR + "/tests/e2e/lsan.supp";

std::vector<std::string> split_at_nul(const std::string& bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    out.push_back(bytes.substr(start, end - start));
  return out;
}

// Children of this process that it did not start itself: orphans it adopted.
std::vector<pid_t> children_except(pid_t started) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends between the listing and the read leaves a file
    // that fails to read: it is no longer anyone's child.
    std::string stat;
    if (FILE* file = std::fopen((entry.path().string() + "/stat").c_str(), "r")) {
      char text[1024];
      stat.assign(text, std::fread(text, 1, sizeof text, file));
      std::fclose(file);
    }
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1) continue;
    pid_t pid = std::stoi(name);
    if (parent == getpid() && pid != started) found.push_back(pid);
  }
  return found;
}

// Left, top, width, height and a fullscreen flag, as signed decimals.
bool is_window_rect(const std::string& text) {
  std::istringstream pieces(text);
  std::vector<std::string> numbers;
  for (std::string piece; std::getline(pieces, piece, ',');) numbers.push_back(piece);
  if (numbers.size() != 5 || (numbers[4] != "0" && numbers[4] != "1")) return false;
  for (const std::string& n : numbers) {
    size_t digits = n.starts_with('-') ? 1 : 0;
    if (n.size() == digits || n.find_first_not_of("0123456789", digits) != std::string::npos) return false;
  }
  return true;
}

// A program run whose orphans this process adopts and ends with the test.
struct RelaunchRun {
  RelaunchRun() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    fs::create_directories(data);
    fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  }
  ~RelaunchRun() {
    program.reset();
    for (pid_t child : children_except(-1)) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  void start(std::vector<std::string> args, const e2e::Env& more, int keep_fd = -1) {
    args.insert(args.begin(), TOLMAR_PROGRAM);
    e2e::Env all = env;
    all.insert(all.end(), more.begin(), more.end());
    program =
        std::make_unique<e2e::Process>(args, all, e2e::Launch{dir.file("stderr.txt"), keep_fd, dir.path(), unset});
  }
  std::vector<pid_t> adopted() const { return children_except(program->pid()); }
  std::string log() const {
    return testsupport::read_text(data + "/tolmar.log.1") + testsupport::read_text(data + "/tolmar.log");
  }
  // Waits for the game's window: its first screenshot.
  bool window_shown() {
    return e2e::wait_until([&] { return fs::exists(shots) && !fs::is_empty(shots); }, 120s);
  }

  testsupport::TempDir dir;
  std::string data = dir.file("data");
  std::string shots = dir.file("shots");
  e2e::Env env = {
      {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", LSAN}, {"TOLMAR_DATA", data}};
  std::vector<std::string> unset = {"TOLMAR_AUTOKEYS",
                                    "TOLMAR_TEST_RELAUNCH",
                                    "TOLMAR_NO_RELAUNCH",
                                    "TOLMAR_WINDOW",
                                    "TOLMAR_SHOTS",
                                    "APPDATA",
                                    "HOME",
                                    "XDG_DATA_HOME",
                                    "DISPLAY",
                                    "WAYLAND_DISPLAY",
                                    "TOLMAR_HUD"};
  std::unique_ptr<e2e::Process> program;
};

const e2e::Env SHOTS_FAST = {{"TOLMAR_SHOT_MS", "100"}};

TEST(RelaunchProgram, AFailedGameStartsTheLauncherAnew) {
  RelaunchRun run;
  // A descriptor the program is handed and must not hand on.
  std::string marker = run.dir.file("marker");
  testsupport::write_text(marker, "");
  int marker_fd = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(marker_fd, 3);
  run.start({"-setupfile", "missing.cfg"},
            {{"TOLMAR_AUTOKEYS", ""}, {"TOLMAR_TEST_RELAUNCH", "1"}, {"TOLMAR_WINDOW", "not a rectangle"}}, marker_fd);
  ::close(marker_fd);
  EXPECT_EQ(run.program->wait_exit(120s), std::optional<int>(1)) << run.log();
  EXPECT_NE(run.log().find("ReadSetup: missing.cfg does not exist\n           Please run SETUP.EXE\n"),
            std::string::npos)
      << run.log();

  std::vector<pid_t> adopted = run.adopted();
  ASSERT_EQ(adopted.size(), 1u) << "one new copy of the program";
  std::string proc = "/proc/" + std::to_string(adopted[0]);
  EXPECT_EQ(split_at_nul(testsupport::read_text(proc + "/cmdline")),
            (std::vector<std::string>{fs::canonical(TOLMAR_PROGRAM).string(), "--launcher"}));
  EXPECT_EQ(fs::read_symlink(proc + "/cwd"), fs::canonical(run.data));

  std::vector<std::string> environment = split_at_nul(testsupport::read_text(proc + "/environ"));
  auto has = [&](const std::string& entry) {
    return std::find(environment.begin(), environment.end(), entry) != environment.end();
  };
  EXPECT_TRUE(has("TOLMAR_DATA=" + run.data));
  EXPECT_TRUE(has("SDL_VIDEODRIVER=dummy"));
  int windows = 0;
  for (const std::string& entry : environment) {
    EXPECT_FALSE(entry.starts_with("TOLMAR_AUTOKEYS=")) << entry;
    EXPECT_FALSE(entry.starts_with("TOLMAR_TEST_RELAUNCH=")) << entry;
    if (!entry.starts_with("TOLMAR_WINDOW=")) continue;
    ++windows;
    EXPECT_TRUE(is_window_rect(entry.substr(entry.find('=') + 1))) << entry;
  }
  EXPECT_EQ(windows, 1) << "the old window's place, once";

  for (const auto& fd : fs::directory_iterator(proc + "/fd")) {
    std::error_code ec;
    EXPECT_NE(fs::read_symlink(fd.path(), ec), fs::path(marker)) << "inherited as " << fd.path();
  }
}

// A game that ends in error, under the switches that keep it from relaunching.
struct Forbidden {
  std::string label;
  e2e::Env env;
};

void PrintTo(const Forbidden& c, std::ostream* os) { *os << c.label; }

class RelaunchForbidden : public ::testing::TestWithParam<Forbidden> {};

TEST_P(RelaunchForbidden, StartsNothing) {
  RelaunchRun run;
  run.start({"-setupfile", "missing.cfg"}, GetParam().env);
  EXPECT_EQ(run.program->wait_exit(120s), std::optional<int>(1)) << run.log();
  EXPECT_NE(run.log().find("ReadSetup: missing.cfg"), std::string::npos) << run.log();
  EXPECT_TRUE(run.adopted().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Switches, RelaunchForbidden,
    ::testing::Values(Forbidden{"Autokeys", {{"TOLMAR_AUTOKEYS", "9999999:01"}}},
                      Forbidden{"NoRelaunch",
                                {{"TOLMAR_AUTOKEYS", ""}, {"TOLMAR_TEST_RELAUNCH", ""}, {"TOLMAR_NO_RELAUNCH", ""}}}),
    [](const ::testing::TestParamInfo<Forbidden>& info) { return info.param.label; });

TEST(RelaunchProgram, ClosingTheGameWindowStartsNothing) {
  RelaunchRun run;
  e2e::Env env = {{"TOLMAR_AUTOKEYS", ""}, {"TOLMAR_TEST_RELAUNCH", "1"}, {"TOLMAR_SHOTS", run.shots}};
  env.insert(env.end(), SHOTS_FAST.begin(), SHOTS_FAST.end());
  fs::create_directories(run.shots);
  run.start({}, env);
  ASSERT_TRUE(run.window_shown()) << run.log();
  EXPECT_NE(run.log().find("Using Setup file: 'TOLMAR.CFG'"), std::string::npos) << "the game runs";
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.program->wait_exit(120s), std::optional<int>(0)) << run.log();
  EXPECT_TRUE(run.adopted().empty());
}

TEST(RelaunchProgram, ClosingTheFirstRunWindowStartsNothing) {
  RelaunchRun run;
  fs::remove(run.data + "/TOLMAR.GRP");
  e2e::Env env = {{"TOLMAR_TEST_RELAUNCH", "1"}, {"APPDATA", run.dir.file("appdata")}, {"TOLMAR_SHOTS", run.shots}};
  env.insert(env.end(), SHOTS_FAST.begin(), SHOTS_FAST.end());
  fs::create_directories(run.shots);
  run.start({}, env);
  ASSERT_TRUE(run.window_shown());
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.program->wait_exit(120s), std::optional<int>(0));
  EXPECT_TRUE(run.adopted().empty());
}

TEST(SetupProgram, TwoSetupFilesAndNoChoiceKeepTheDefault) {
  RelaunchRun run;
  testsupport::write_text(run.data + "/b.cfg", "[Misc]\nExecutions = 41\n");
  run.start({}, {{"TOLMAR_AUTOKEYS", ""}});
  ASSERT_TRUE(e2e::wait_until([&] { return run.log().find("Using Setup file") != std::string::npos; }, 120s))
      << run.log();
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.program->wait_exit(120s), std::optional<int>(0));
  std::string log = run.log();
  EXPECT_NE(log.find("corresponding letter:\na. TOLMAR.CFG <DEFAULT>\nb. b.cfg\n\n"
                     "(TOLMAR.CFG will be used if no selection is made within 10 seconds.)\n\n"
                     "9 seconds left. \r"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("0 seconds left. \r\n\nUsing Setup file: 'TOLMAR.CFG'\n"), std::string::npos) << log;
}

}  // namespace
