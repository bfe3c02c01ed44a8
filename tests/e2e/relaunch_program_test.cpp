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
#include <functional>
#include <random>
#include <sstream>

#include "desktop.h"
#include "process.h"
#include "runtime/grp.h"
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
std::vector<pid_t> children_except(const std::vector<pid_t>& started) {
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
    if (parent == getpid() && std::find(started.begin(), started.end(), pid) == started.end()) found.push_back(pid);
  }
  return found;
}

// Whether the process is there and has not ended (a zombie has).
bool running(pid_t pid) {
  std::string stat = testsupport::read_text("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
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
  // `spared`: children of this test that are none of the program's (a display).
  explicit RelaunchRun(std::vector<pid_t> spared) : RelaunchRun() { this->spared = std::move(spared); }
  ~RelaunchRun() {
    program.reset();
    for (pid_t child : children_except(spared)) {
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
  std::vector<pid_t> adopted() const {
    std::vector<pid_t> started = spared;
    started.push_back(program->pid());
    return children_except(started);
  }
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
  std::vector<pid_t> spared;
};

const e2e::Env SHOTS_FAST = {{"TOLMAR_SHOT_MS", "100"}};

TEST(RelaunchProgram, AGameThatPlayedStartsTheLauncherAnew) {
  RelaunchRun run;
  // A descriptor the program is handed and must not hand on.
  std::string marker = run.dir.file("marker");
  testsupport::write_text(marker, "");
  int marker_fd = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(marker_fd, 3);
  run.start({"/l1"},
            {{"TOLMAR_AUTOKEYS", ""},
             {"TOLMAR_TEST_RELAUNCH", "1"},
             {"TOLMAR_TICK_LIMIT", "20"},
             {"TOLMAR_WINDOW", "not a rectangle"}},
            marker_fd);
  ::close(marker_fd);
  EXPECT_EQ(run.program->wait_exit(120s), std::optional<int>(0)) << run.log();
  EXPECT_NE(run.log().find("Loading palette/lookups."), std::string::npos) << run.log();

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

// A start that fails before the game plays, started as from a desktop (no
// automation switch, so nothing forbids the relaunch): exactly one process,
// its exit code, and the reason in the log, or on standard error when it
// failed before the log.
struct StartFailure {
  std::string label;
  std::vector<std::string> args;
  e2e::Env env;
  std::function<void(RelaunchRun&)> prepare;
  int code;
  std::string message;
  bool before_the_log = false;
};

void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.label; }

// The sample archive's first bytes in place of the archive.
void cut_archive(RelaunchRun& run) {
  std::string whole = testsupport::read_text(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_GT(whole.size(), 100'000u);
  fs::remove(run.data + "/TOLMAR.GRP");
  testsupport::write_text(run.data + "/TOLMAR.GRP", whole.substr(0, 100'000));
}

void random_archive(RelaunchRun& run) {
  std::mt19937 bytes(62);
  std::string noise(200'000, '\0');
  for (char& c : noise) c = static_cast<char>(bytes());
  fs::remove(run.data + "/TOLMAR.GRP");
  testsupport::write_text(run.data + "/TOLMAR.GRP", noise);
}

// The sample archive without its palette: it opens, and the engine cannot start.
void archive_without_palette(RelaunchRun& run) {
  auto sample = tolmar::open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(sample);
  const tolmar::GroupArchive& archive = sample.value();
  std::string directory, contents;
  uint32_t count = 0;
  for (const std::string& name : archive.names) {
    if (name == "PALETTE.DAT") continue;
    auto bytes = tolmar::group_archive_lookup(archive, name);
    ASSERT_TRUE(bytes);
    std::string entry = name;
    entry.resize(12, '\0');
    for (int shift = 0; shift < 32; shift += 8) entry += static_cast<char>(bytes->size() >> shift);
    directory += entry;
    contents.append(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    ++count;
  }
  std::string head = "Orlendmagrav";
  for (int shift = 0; shift < 32; shift += 8) head += static_cast<char>(count >> shift);
  fs::remove(run.data + "/TOLMAR.GRP");
  testsupport::write_text(run.data + "/TOLMAR.GRP", head + directory + contents);
}

// A main script of the data folder that does not compile.
void broken_script(RelaunchRun& run) { testsupport::write_text(run.data + "/GAME.CON", "actor\n"); }

class StartFailures : public ::testing::TestWithParam<StartFailure> {};

TEST_P(StartFailures, EndOnceWithTheirMessage) {
  const StartFailure& c = GetParam();
  RelaunchRun run;
  if (c.prepare) c.prepare(run);
  std::vector<std::string> args = c.args;
  for (std::string& arg : args)
    if (arg == "NOWHERE") arg = run.dir.file("nowhere");
    else if (arg == "EMPTY") fs::create_directories(arg = run.dir.file("empty"));
  run.start(args, c.env);
  ASSERT_EQ(run.program->wait_exit(60s), std::optional<int>(c.code)) << run.log();
  std::string said = c.before_the_log ? testsupport::read_text(run.dir.file("stderr.txt")) : run.log();
  std::string message = c.message;
  if (size_t at = message.find("DIR"); at != std::string::npos) message.replace(at, 3, run.dir.path());
  EXPECT_NE(said.find(message), std::string::npos) << said;
  EXPECT_TRUE(run.adopted().empty()) << "no relaunch";
}

const e2e::Env ANSWERED_BY_ESCAPE = {{"TOLMAR_AUTOKEYS", "0:01"}, {"TOLMAR_TEST_RELAUNCH", "1"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailures,
    ::testing::Values(
        StartFailure{"CutArchive", {}, {}, cut_archive, 1, "\nERROR: Could not open TOLMAR.GRP."},
        StartFailure{"RandomArchive", {}, {}, random_archive, 1, "\nERROR: Could not open TOLMAR.GRP."},
        StartFailure{"ArchiveWithoutAPalette", {}, {}, archive_without_palette, 1,
                     "\nERROR: Could not load palette.dat."},
        StartFailure{"MissingMap", {"-map", "NOPE.MAP"}, {}, nullptr, 1, "\nMap NOPE.MAP not found!"},
        StartFailure{"LevelWithoutAMap", {"/l99"}, {}, nullptr, 1, "\nMap of episode 1 level 11 not found!"},
        // The question the compiler asks is answered no.
        StartFailure{"BrokenScript", {}, ANSWERED_BY_ESCAPE, broken_script, 1, "Errors found in GAME.CON file."},
        StartFailure{"Help", {"/?"}, {}, nullptr, 0, "Command line help."},
        StartFailure{"DataFolderMissing", {"--data", "NOWHERE"}, {}, nullptr, 1,
                     "The --data folder DIR/nowhere does not exist.\n", true},
        StartFailure{"DataFolderWithoutArchive", {"--data", "EMPTY"}, {}, nullptr, 1,
                     "The --data folder DIR/empty holds no TOLMAR.GRP.\n", true}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return info.param.label; });

// A virtual X display with a window manager, where the program's message
// boxes really open and are answered with keys as a person would.
class Desktop {
 public:
  Desktop() {
    display_ = e2e::start_xvfb(xvfb_);
    if (!display_) return;
    wm_.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, e2e::Env{{"DISPLAY", *display_}});
    ready_ = e2e::wait_until([&] { return x("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0; }, 30s);
  }
  bool ready() const { return ready_; }
  std::vector<pid_t> processes() const {
    std::vector<pid_t> pids;
    for (const std::optional<e2e::Process>* p : {&xvfb_, &wm_})
      if (*p) pids.push_back((*p)->pid());
    return pids;
  }
  e2e::Env env() const { return {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display_.value_or("")}}; }
  int x(const std::string& command, std::string* out = nullptr) const {
    return testsupport::run_command("DISPLAY=" + display_.value_or("") + " " + command, out);
  }
  // A dialog window titled as the program: a message box, not the game's
  // window. Looked for in the window tree, which shows a title that xdotool
  // does not read (the box names itself in UTF-8 only).
  std::optional<std::string> message_box() const {
    std::string tree;
    x("xwininfo -root -tree 2>/dev/null", &tree);
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\"Brax Zolta 3D\"") == std::string::npos) continue;
      std::string id;
      std::istringstream(line) >> id;
      std::string type;
      x("xprop -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null", &type);
      if (type.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos) return id;
    }
    return std::nullopt;
  }
  void press(const std::string& window, const std::string& key) const {
    x("xdotool windowactivate --sync " + window + " key " + key);
  }

 private:
  std::optional<e2e::Process> xvfb_;
  std::optional<std::string> display_;
  std::optional<e2e::Process> wm_;
  bool ready_ = false;
};

// Started from a desktop, a start that fails says why in a box (or asks its
// question in one) and ends once the box is answered, with no relaunch.
TEST(StartFailureDesktop, TheReasonOrTheQuestionShowsInAMessageBox) {
  Desktop desktop;
  ASSERT_TRUE(desktop.ready()) << "no virtual display";
  const struct {
    std::string label;
    std::vector<std::string> args;
    std::function<void(RelaunchRun&)> prepare;
    std::string key;
    int code;
  } cases[] = {
      {"damaged archive", {}, cut_archive, "Return", 1},
      // With a game argument, as a desktop shortcut may give: no launcher.
      {"the compiler's question, answered no", {"/l1"}, broken_script, "Escape", 1},
      {"help", {"/?"}, nullptr, "Return", 0},
  };
  for (const auto& c : cases) {
    RelaunchRun run(desktop.processes());
    if (c.prepare) c.prepare(run);
    run.start(c.args, desktop.env());
    std::optional<std::string> box;
    ASSERT_TRUE(e2e::wait_until([&] { return (box = desktop.message_box()).has_value(); }, 90s))
        << c.label << "\n" << run.log();
    EXPECT_TRUE(running(run.program->pid())) << c.label << ": the box waits to be answered";
    desktop.press(*box, c.key);
    EXPECT_EQ(run.program->wait_exit(60s), std::optional<int>(c.code)) << c.label << "\n" << run.log();
    EXPECT_TRUE(run.adopted().empty()) << c.label << ": no relaunch";
  }
}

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
