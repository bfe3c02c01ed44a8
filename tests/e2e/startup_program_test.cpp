// The real program's start-up: the data folder search, the first-run copy of
// a dropped archive, the missing-data end, a data folder that cannot be
// entered, the log and the default configuration, and the side tools'
// entries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "process.h"
#include "runtime/config.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string LSAN = std::string("suppressions=") + TOLMAR_SOURCE_DIR + "/tests/e2e/lsan.supp";
constexpr uint64_t SUPPORTED_SIZE = 44'356'548;
const std::string MISSING_LINE =
    "TOLMAR.GRP not found. Put it in the current folder, use --data <folder>, or set TOLMAR_DATA.\n";

// A program run in a folder of its own, with nothing of the test's own
// environment that could point it at game data or a display.
struct ProgramRun {
  testsupport::TempDir dir;
  std::string cwd = dir.file("cwd");
  std::string home = dir.file("home");
  std::string err = dir.file("stderr.txt");
  // A program that runs the program, with its own arguments first.
  std::vector<std::string> runner;
  e2e::Env env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", LSAN}};
  std::vector<std::string> unset = {"TOLMAR_DATA",     "APPDATA",    "XDG_DATA_HOME",   "TOLMAR_AUTOKEYS",
                                    "TOLMAR_TEST_DROP", "TOLMAR_HUD", "DISPLAY",         "WAYLAND_DISPLAY",
                                    "TOLMAR_SHOTS",    "HOME",       "TOLMAR_NO_RELAUNCH"};
  ProgramRun() {
    fs::create_directories(cwd);
    fs::create_directories(home);
  }
  void set(const std::string& name, const std::string& value) { env.emplace_back(name, value); }
  std::unique_ptr<e2e::Process> start(std::vector<std::string> args = {}, const e2e::Env& more = {}) {
    args.insert(args.begin(), TOLMAR_PROGRAM);
    args.insert(args.begin(), runner.begin(), runner.end());
    e2e::Env all = env;
    all.insert(all.end(), more.begin(), more.end());
    return std::make_unique<e2e::Process>(args, all, e2e::Launch{err, -1, cwd, unset});
  }
  // Starts the program with screenshots into a fresh folder and waits for
  // the first: the window is up, and a quit request ends it in order.
  std::unique_ptr<e2e::Process> start_with_window(const std::string& name) {
    std::string shots = dir.file(name);
    fs::create_directories(shots);
    auto program = start({}, {{"TOLMAR_SHOTS", shots}, {"TOLMAR_SHOT_MS", "100"}});
    bool shown = e2e::wait_until([&] { return !fs::is_empty(shots); }, 120s);
    EXPECT_TRUE(shown) << stderr_text();
    return program;
  }
  std::string per_user() const { return home + "/.local/share/Tolmarian"; }
  std::string stderr_text() const { return testsupport::read_text(err); }
};

std::string sample_archive() { return std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP"; }

// The sample archive padded to the given size: the magic of the format, and
// still an archive that the game opens.
std::string padded_archive(const std::string& path, uint64_t size) {
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(sample_archive(), path);
  fs::resize_file(path, size);
  return path;
}

bool has_text(const std::string& path, const std::string& text) {
  return testsupport::read_text(path).find(text) != std::string::npos;
}

// Bands of rows holding the colour in a 24-bit BMP, counted by python.
int colour_bands(const std::string& bmp, uint32_t rgb) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%06x", rgb);
  std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "off=struct.unpack_from('<I',d,10)[0];w,h=struct.unpack_from('<ii',d,18);s=(w*3+3)&~3\n"
      "c=bytes.fromhex(sys.argv[2])[::-1]\n"
      "rows=[any(d[off+y*s+3*x:off+y*s+3*x+3]==c for x in range(w)) for y in range(abs(h))]\n"
      "bands=0;gap=99\n"
      "for r in rows:\n"
      "  if r and gap>3: bands+=1\n"
      "  gap=0 if r else gap+1\n"
      "print(bands)\n";
  testsupport::TempDir dir;
  testsupport::write_text(dir.file("bands.py"), script);
  std::string out;
  testsupport::run_command("python3 '" + dir.file("bands.py") + "' '" + bmp + "' " + colour, &out);
  return out.empty() ? -1 : std::stoi(out);
}

std::optional<std::string> newest_file(const std::string& folder) {
  std::optional<std::string> newest;
  for (const auto& e : fs::directory_iterator(folder))
    if (!newest || e.path().string() > *newest) newest = e.path().string();
  return newest;
}

}  // namespace

TEST(StartupProgram, MissingDataWithoutAPerUserFolder) {
  ProgramRun run;
  auto program = run.start();
  EXPECT_EQ(program->wait_exit(120s), std::optional<int>(1));
  EXPECT_EQ(run.stderr_text(), MISSING_LINE);
}

TEST(StartupProgram, MissingDataUnderAutomationAsksNobody) {
  ProgramRun run;
  run.set("HOME", run.home);
  run.set("TOLMAR_AUTOKEYS", "");
  run.set("TOLMAR_DATA", run.dir.file("nowhere"));
  auto program = run.start();
  EXPECT_EQ(program->wait_exit(120s), std::optional<int>(1));
  EXPECT_EQ(run.stderr_text(), MISSING_LINE);
  EXPECT_FALSE(fs::exists(run.per_user() + "/TOLMAR.GRP"));
}

// A data folder that lists the archive but may not be searched: the search
// takes it, and start-up cannot make it the current folder. Permissions do
// not stop root, so root runs the program without the two capabilities that
// override them; it is then the folder's owner, with read but no search.
TEST(StartupProgram, DataFolderThatCannotBeEntered) {
  ProgramRun run;
  std::string data = run.dir.file("locked");
  fs::create_directories(data);
  testsupport::write_text(data + "/TOLMAR.GRP", "");
  fs::permissions(data, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (::geteuid() == 0)
    run.runner = {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                  "--bounding-set=-dac_override,-dac_read_search"};
  std::string runner;
  for (const std::string& word : run.runner) runner += word + " ";
  // 3: refused, as the program should be; 0: entered; else the runner failed.
  int probe = testsupport::run_command(runner + "sh -c 'cd \"$0\" 2>/dev/null || exit 3' '" + data + "' 2>&1");
  if (probe != 3) {
    fs::permissions(data, fs::perms::owner_all);
    GTEST_SKIP() << (probe == 0 ? "this user enters a folder without search permission"
                                : "cannot run a program without the capabilities: " + runner);
  }
  auto program = run.start({"--data", data});
  EXPECT_EQ(program->wait_exit(120s), std::optional<int>(1));
  EXPECT_EQ(run.stderr_text(), "cannot enter data folder " + data + ": Permission denied\n");
  // Start-up stopped before the log and the configuration.
  fs::permissions(data, fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(data + "/tolmar.log"));
  EXPECT_FALSE(fs::exists(data + "/TOLMAR.CFG"));
}

TEST(StartupProgram, LowerCaseArchiveLogAndDefaultConfiguration) {
  ProgramRun run;
  fs::copy_file(sample_archive(), run.cwd + "/tolmar.grp");
  std::string log = run.cwd + "/tolmar.log";
  std::string first_line = "data folder: " + fs::canonical(run.cwd).string() + "\n";
  for (int start = 0; start < 2; ++start) {
    auto program = run.start_with_window("shots" + std::to_string(start));
    program->signal(SIGTERM);
    EXPECT_EQ(program->wait_exit(120s), std::optional<int>(0)) << testsupport::read_text(log);
    EXPECT_EQ(testsupport::read_text(log).rfind(first_line, 0), 0u) << testsupport::read_text(log);
    EXPECT_EQ(run.stderr_text(), "") << "everything after the log opened is in the log";
  }
  EXPECT_EQ(testsupport::read_text(run.cwd + "/TOLMAR.CFG"), std::string(tolmar::CONFIG_DEFAULT_TEXT));
  // The second start kept the first one's log.
  std::string previous = testsupport::read_text(run.cwd + "/tolmar.log.1");
  EXPECT_EQ(previous.rfind(first_line, 0), 0u);
  EXPECT_NE(previous.find("wrote default TOLMAR.CFG"), std::string::npos) << previous;
  EXPECT_EQ(testsupport::read_text(log).find("wrote default"), std::string::npos);
}

TEST(StartupProgram, DroppedArchiveIsCopiedOnce) {
  ProgramRun run;
  run.set("HOME", run.home);
  std::string archive = padded_archive(run.dir.file("cd/TOLMAR.GRP"), SUPPORTED_SIZE);
  run.set("TOLMAR_TEST_DROP", "0:" + run.dir.file("cd"));
  std::string log = run.per_user() + "/tolmar.log";
  std::string first_line = "data folder: " + run.per_user() + "\n";
  for (int start = 0; start < 2; ++start) {
    auto program = run.start_with_window("shots" + std::to_string(start));
    // The first-run window shows first; the log is there once the game runs.
    ASSERT_TRUE(e2e::wait_until([&] { return has_text(log, first_line); }, 120s)) << run.stderr_text();
    program->signal(SIGTERM);
    EXPECT_EQ(program->wait_exit(120s), std::optional<int>(0));
    EXPECT_EQ(run.stderr_text(), start == 0 ? "game data copied from " + archive + "\n" : "") << "start " << start;
  }
  EXPECT_EQ(fs::file_size(run.per_user() + "/TOLMAR.GRP"), SUPPORTED_SIZE);
  EXPECT_EQ(testsupport::run_command("cmp -s '" + archive + "' '" + run.per_user() + "/TOLMAR.GRP'"), 0);
  EXPECT_FALSE(has_text(log, "tolmar: TOLMAR.GRP:")) << "the game opened the copied archive";
}

TEST(StartupProgram, ADroppedArchiveOfAnotherSizeIsRefusedInRed) {
  ProgramRun run;
  run.set("APPDATA", run.dir.file("appdata"));
  std::string shots = run.dir.file("shots");
  fs::create_directories(shots);
  run.set("TOLMAR_SHOTS", shots);
  run.set("TOLMAR_SHOT_MS", "100");
  run.set("TOLMAR_SHOT_SIZE", "640x400");
  run.set("TOLMAR_TEST_DROP", "300:" + padded_archive(run.dir.file("old/TOLMAR.GRP"), 26'000'000));
  auto program = run.start();
  // The prompt's yellow title first, then the refusal's two red lines.
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        auto shot = newest_file(shots);
        return shot && colour_bands(*shot, 0xF0D060) == 1 && colour_bands(*shot, 0xFF6A5A) == 2;
      },
      60s))
      << run.stderr_text();
  program->signal(SIGTERM);
  EXPECT_EQ(program->wait_exit(120s), std::optional<int>(0));
  EXPECT_FALSE(fs::exists(run.dir.file("appdata/Tolmarian/TOLMAR.GRP")));
  // The window counts its frames every 10 s, which a busy machine can reach;
  // nothing else is written.
  std::istringstream lines(run.stderr_text());
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.find("] display: ") != std::string::npos && line.ends_with(" s")) << line;
}

TEST(StartupProgram, SideToolsComeFirst) {
  ProgramRun run;
  fs::copy_file(sample_archive(), run.cwd + "/TOLMAR.GRP");
  // The tile browser runs before anything else, even with the song renderer
  // asked for: it finds the archive in the current folder and dumps a tile.
  auto tiles = run.start({"--render-music", "song", "--tiles", "--dump", "0", "tile.bmp"});
  EXPECT_EQ(tiles->wait_exit(120s), std::optional<int>(0));
  EXPECT_EQ(run.stderr_text(), "");
  EXPECT_EQ(fs::file_size(run.cwd + "/tile.bmp"), 192054u);
  EXPECT_FALSE(fs::exists(run.cwd + "/TOLMAR.CFG")) << "the browser writes no configuration";
  EXPECT_FALSE(fs::exists(run.cwd + "/tolmar.log")) << "the tools write no log";
}

// Rate, channels, width, frames, whether it is loud anywhere, and the
// pitch of its left channel from 0.3 s to 1.9 s, as python reads the WAV.
std::string wav_summary(const testsupport::TempDir& dir, const std::string& wav) {
  testsupport::write_text(dir.file("wav.py"),
                          "import struct,sys,wave\n"
                          "w=wave.open(sys.argv[1]);n=w.getnframes();d=w.readframes(n)\n"
                          "s=struct.unpack('<%dh'%(len(d)//2),d);L=s[0::2]\n"
                          "c=[i for i in range(13231,83790) if i<len(L) and L[i-1]<0<=L[i]]\n"
                          "hz=round((len(c)-1)*44100/(c[-1]-c[0])) if len(c)>1 else 0\n"
                          "print(w.getframerate(),w.getnchannels(),w.getsampwidth(),n,max(map(abs,s or [0]))>1000,hz)\n");
  std::string out;
  testsupport::run_command("python3 '" + dir.file("wav.py") + "' '" + wav + "'", &out);
  return out;
}

// The sample title tune, "HARBOUR.MID", opens on a held A4 (437.7 Hz on the chip).
TEST(StartupProgram, RenderMusicWritesTheSong) {
  ProgramRun run;
  fs::copy_file(sample_archive(), run.cwd + "/TOLMAR.GRP");
  auto song = run.start({"--render-music", "HARBOUR.MID", "title.wav", "3"});
  EXPECT_EQ(song->wait_exit(60s), std::optional<int>(0));
  EXPECT_EQ(run.stderr_text(), "render-music: done\n");
  EXPECT_EQ(wav_summary(run.dir, run.cwd + "/title.wav"), "44100 2 2 132300 True 438\n");
  EXPECT_FALSE(fs::exists(run.cwd + "/tolmar.log")) << "the tools write no log";

  auto empty = run.start({"--render-music", "LANTERN.MID", "empty.wav", "0"});
  EXPECT_EQ(empty->wait_exit(60s), std::optional<int>(0));
  EXPECT_EQ(fs::file_size(run.cwd + "/empty.wav"), 44u);

  auto unknown = run.start({"--render-music", "NOSUCH.MID", "none.wav"});
  EXPECT_EQ(unknown->wait_exit(60s), std::optional<int>(1));
  EXPECT_EQ(run.stderr_text(), "render-music: \"no such song\"\n");
  EXPECT_FALSE(fs::exists(run.cwd + "/none.wav"));
}
