/*
 * Checks the way from the command line to what runs: the program's own options are taken out, the
 * launcher is chosen or passed over, and the remaining arguments are rebuilt for the game. Small
 * helpers turn options and argument lists into single lines so that a table can state them. The
 * music rendering tests go through the complete program entry in child processes, because that
 * path ends in an exit, and judge it by exit code and standard error.
 */
#include "platform/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

using namespace tolmar;

namespace {

// The quotes tell an empty value, shown as '', from an absent one, shown as a dash.
std::string text_of(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "-"; }

// The launch options as one line, so a table row can state them whole.
std::string describe(const LaunchOptions& o) {
  // Indexed by the enum's number, so the names must stay in the enum's order.
  const char* pages[] = {"none", "host", "join"};
  return "join=" + text_of(o.join_code) + " name=" + text_of(o.player_name) + " msg=" + text_of(o.net_message) +
         " port=" + (o.host_port ? std::to_string(*o.host_port) : "-") + " setup=" + (o.open_setup_pages ? "1" : "0") +
         " plain=" + (o.plain_start ? "1" : "0") + " page=" + pages[static_cast<int>(o.net_page)];
}

std::string joined(const std::vector<std::string>& args) {
  std::string out;
  // An empty argument is shown as '' since it would otherwise vanish between two spaces.
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + (a.empty() ? std::string("''") : a);
  return out;
}

constexpr char NOTHING[] = "join=- name=- msg=- port=- setup=0 plain=0 page=none";

}  // namespace

// Each row: the arguments after the program name, whether TOLMAR_AUTOKEYS is
// set, then whether the launcher runs, the options it is lent, and the game's
// arguments (after the launcher chose "start the game" when it runs).
TEST(Startup, OptionCases) {
  // An option is taken once, and a repeat stays for the game, as "--data b" does. A word starting
  // with a dash is never taken as a value, so "--host -5" leaves -5 behind. Host ports that are
  // unreadable or above 65535 become 23513, but the word is still used up. Leftover game arguments
  // keep the launcher away unless something asks for it.
  struct Case {
    std::vector<std::string> args;
    bool autokeys;
    bool launcher;
    std::string options;
    std::string game_args;
  } cases[] = {
      {{}, false, true, "join=- name=- msg=- port=- setup=0 plain=1 page=none", "tolmar"},
      {{}, true, false, NOTHING, "tolmar"},
      {{"--launcher", "-map", "e1.map"}, false, true, NOTHING, "tolmar -map e1.map"},
      {{"-map", "e1.map"}, false, false, NOTHING, "tolmar -map e1.map"},
      {{"-map", "e1.map", "--name", "Ann"}, false, false, "join=- name='Ann' msg=- port=- setup=0 plain=0 page=none",
       "tolmar -map e1.map -name Ann"},
      // The name alone asks for nothing: a plain start, the name for the launcher.
      {{"--name", "Ann"}, false, true, "join=- name='Ann' msg=- port=- setup=0 plain=1 page=none", "tolmar"},
      {{"--host"}, false, true, "join=- name=- msg=- port=23513 setup=0 plain=0 page=none", "tolmar"},
      {{"--host", "65535"}, false, true, "join=- name=- msg=- port=65535 setup=0 plain=0 page=none", "tolmar"},
      {{"--host", "65536"}, false, true, "join=- name=- msg=- port=23513 setup=0 plain=0 page=none", "tolmar"},
      {{"--host", "lobby"}, false, true, "join=- name=- msg=- port=23513 setup=0 plain=0 page=none", "tolmar"},
      {{"--host", "+80"}, false, true, "join=- name=- msg=- port=80 setup=0 plain=0 page=none", "tolmar"},
      {{"--host", "-5"}, true, true, "join=- name=- msg=- port=23513 setup=0 plain=0 page=none", "tolmar -5"},
      {{"--join", "-x"}, false, false, NOTHING, "tolmar -x"},
      {{"--join", "-x", "--launcher"}, false, true, NOTHING, "tolmar -x"},
      {{"--join", "K7QX2M4P"}, true, true, "join='K7QX2M4P' name=- msg=- port=- setup=0 plain=0 page=none", "tolmar"},
      {{"--join", ""}, true, true, "join='' name=- msg=- port=- setup=0 plain=0 page=none", "tolmar"},
      {{"--join"}, true, false, NOTHING, "tolmar"},
      {{"--net-message", "HOST LEFT", "--net-page-join"}, true, true,
       "join=- name=- msg='HOST LEFT' port=- setup=0 plain=0 page=join", "tolmar"},
      {{"--net-page-join", "--net-page-host", "--launcher"}, false, true,
       "join=- name=- msg=- port=- setup=0 plain=0 page=host", "tolmar --net-page-join"},
      {{"--setup", "--launcher"}, false, true, "join=- name=- msg=- port=- setup=1 plain=0 page=none", "tolmar"},
      {{"--data", "a", "--data", "b"}, false, false, NOTHING, "tolmar --data b"},
      {{"--launcher", "--launcher"}, false, true, NOTHING, "tolmar --launcher"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"tolmar"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramOptions options = take_program_options(args);
    // The first two rows have equal arguments yet differ in plain_start, so that field is settled
    // only after the options were taken. The options must therefore be described after this call,
    // not before.
    bool launcher = launcher_wanted(options, c.autokeys);
    // Zed must not turn up in any row, since this choice starts the game without the launcher's
    // name. When no launcher runs, the name from the command line is appended as -name instead.
    std::string game = launcher ? joined(*game_args_after_launcher(options.args, {LAUNCHER_START_GAME, "Zed"}))
                                : joined(game_args_without_launcher(options));
    SCOPED_TRACE(joined(args) + (c.autokeys ? " (autokeys)" : ""));
    EXPECT_EQ(launcher, c.launcher);
    EXPECT_EQ(describe(options.launch), c.options);
    EXPECT_EQ(game, c.game_args);
  }
}

TEST(Startup, DataOptionAndOptionValues) {
  ProgramOptions options = take_program_options({"tolmar", "--data", "/games/tolmar", "--name", "", "-x"});
  EXPECT_EQ(options.data_folder, std::optional<std::string>("/games/tolmar"));
  // An empty argument is an empty value; the name then still reaches the game.
  EXPECT_EQ(options.launch.player_name, std::optional<std::string>(""));
  EXPECT_EQ(joined(game_args_without_launcher(options)), "tolmar -x -name ''");
  // As the last word, --data has no value to take, which leaves the folder unset.
  EXPECT_FALSE(take_program_options({"tolmar", "--data"}).data_folder);

  std::vector<std::string> args = {"tolmar", "--name", "--data", "d"};
  // The list is edited in place: --name is removed even though it found no value, and --data stays
  // because it starts with a dash.
  TakenOption name = take_option(args, "--name", true);
  EXPECT_TRUE(name.present);
  EXPECT_FALSE(name.value);
  EXPECT_EQ(joined(args), "tolmar --data d");
  EXPECT_FALSE(take_option(args, "--DATA", true).present) << "names are compared exactly";
}

TEST(Startup, LauncherChoices) {
  std::vector<std::string> args = {"tolmar", "-map", "x.map"};
  EXPECT_EQ(joined(*game_args_after_launcher(args, {LAUNCHER_START_GAME, "Ann"})), "tolmar -map x.map");
  EXPECT_EQ(joined(*game_args_after_launcher(args, {LAUNCHER_START_GAME_AS, "Ann"})), "tolmar -map x.map -name Ann");
  // An empty name from the launcher adds nothing, whereas an empty name given on the command line
  // is passed on.
  EXPECT_EQ(joined(*game_args_after_launcher(args, {LAUNCHER_START_GAME_AS, ""})), "tolmar -map x.map");
  // Choices other than the two that start the game give no argument list at all, so the result
  // must be tested before it is used.
  EXPECT_FALSE(game_args_after_launcher(args, {2, "Ann"}));
  EXPECT_FALSE(game_args_after_launcher(args, {255, ""}));
}

// The underscore is part of the prefix: "-psn_" is dropped even with nothing after it, while
// "-psn" is kept. Bytes that are not valid UTF-8 pass through unchanged.
TEST(Startup, ProgramArgumentsDropOnlyPsnArguments) {
  char a0[] = "tolmar", a1[] = "-psn_0_12345", a2[] = "-psn", a3[] = "-map", a4[] = "-psn_", a5[] = "\xff\xfe";
  char* argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
  EXPECT_EQ(collect_program_args(6, argv), (std::vector<std::string>{"tolmar", "-psn", "-map", "\xff\xfe"}));
}

TEST(Startup, RenderMusicLine) {
  EXPECT_EQ(render_music_line(ok_status()), "render-music: done");
  // Quotes, backslashes and control characters are escaped, so whatever a message contains, the
  // outcome stays on one line.
  EXPECT_EQ(render_music_line(Error{"no song \"x\\y\"\n\x01"}),
            "render-music: \"no song \\\"x\\\\y\\\"\\n\\x01\"");
}

namespace {

// The song renderer's stand-in for these tests: says what it was given.
Status report_song(GroupArchive archive, const std::string& song, const std::string& output, double seconds) {
  // Written to standard error because that is the stream the exit tests match against.
  fprintf(stderr, "members %zu song [%s] output [%s] seconds %g\n", archive.names.size(), song.c_str(),
          output.c_str(), seconds);
  // This name is the way to reach the failure path after the archive has opened.
  if (song == "bad") return Error{"no such song"};
  return ok_status();
}

[[noreturn]] void run_render(const std::string& data, std::vector<std::string> tail) {
  std::vector<std::string> args = {"tolmar", "--data", data, "--render-music"};
  args.insert(args.end(), tail.begin(), tail.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so the list must be complete before this loop and
  // must outlive the call. Adding to it later could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramEntries entries;
  entries.render_song_to_wav = &report_song;
  // Exiting with the program's result turns it into the exit code that the tests compare.
  std::exit(run_program(static_cast<int>(args.size()), argv.data(), entries));
}

}  // namespace

TEST(StartupDeath, RenderMusicArguments) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("data"));
  std::filesystem::copy_file(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", dir.file("data/tolmar.grp"));
  std::string data = dir.file("data");
  // Without arguments the song is empty, the output is music.wav and the length is 30 seconds. The
  // closing anchor makes the outcome the last thing printed.
  EXPECT_EXIT(run_render(data, {}), testing::ExitedWithCode(0),
              "song \\[\\] output \\[music.wav\\] seconds 30\nrender-music: done\n$");
  EXPECT_EXIT(run_render(data, {"E1L1.MID", "out.wav", "2.5"}), testing::ExitedWithCode(0),
              "song \\[E1L1.MID\\] output \\[out.wav\\] seconds 2.5\n");
  // A length that is not a finite number falls back to 30 seconds rather than failing the run.
  EXPECT_EXIT(run_render(data, {"E1L1.MID", "out.wav", "soon"}), testing::ExitedWithCode(0), "seconds 30\n");
  EXPECT_EXIT(run_render(data, {"E1L1.MID", "out.wav", "inf"}), testing::ExitedWithCode(0), "seconds 30\n");
  EXPECT_EXIT(run_render(data, {"bad"}), testing::ExitedWithCode(1), "render-music: \"no such song\"\n$");
  // An archive that does not open is the outcome; the renderer is not called.
  testsupport::write_text(dir.file("data/tolmar.grp"), "not an archive");
  // The pattern spans the entire output as one line, so it would fail if the renderer had printed
  // its own line first.
  EXPECT_EXIT(run_render(data, {"E1L1.MID"}), testing::ExitedWithCode(1), "^render-music: \"[^\n]+\"\n$");
}
