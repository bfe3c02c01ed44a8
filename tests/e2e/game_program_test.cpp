// The game of the real program on the sample data: the command line's
// switches with their texts and exit codes, the start-up lines in their
// order, the exits, the tick rate and the state log of TOLMAR_STATELOG, and
// the sample level acting under the game's tick, and what is heard of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "game_run.h"
#include "key_feed.h"
#include "process.h"
#include "runtime/grp.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string PROGRAM = TOLMAR_PROGRAM;
using e2e::files_in;
using e2e::FIRST_LEVEL;
using e2e::GameRun;
using e2e::lines_of;
using e2e::tick_lines;

const std::string HELP_START = "Command line help.  " + PROGRAM + " [/flags...]\n";

TEST(GameProgram, EverySwitchThatEndsTheProgramPrintsAndExits) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  const struct {
    std::vector<std::string> args;
    int exit;
    std::string printed;
  } cases[] = {
      {{"?"}, 255, HELP_START},
      {{"/nx"}, 255, HELP_START},
      {{"/k"}, 0, HELP_START},
      {{"/?"}, 0, HELP_START},
      {{"/j"}, 0, "Brax Zolta 3D (FULL VERSION) v1.4\n"},
      {{"/xNOSUCH.CON"}, 255, "Could not find con file 'NOSUCH.CON'.\n"},
      {{"/l0"}, 255, HELP_START},
      {{"/v5"}, 255, HELP_START},
      {{"/q17"}, 255, "Fake multiplayer mode.\n" + HELP_START},
      {{"/u12x"}, 255, HELP_START},
      {{"/c2", "/ns", "/nm", "/j"},
       0,
       "Cooperative play.\nSound off.\nMusic off.\nBrax Zolta 3D (FULL VERSION) v1.4\n"},
  };
  for (const auto& c : cases) {
    run.start(c.args);
    EXPECT_EQ(run.finish(), std::optional<int>(c.exit)) << c.args[0] << run.log();
    // Start-up's own lines come first, then the game's empty line.
    std::string log = run.log();
    EXPECT_NE(log.find("\n\n" + c.printed), std::string::npos) << c.args[0] << log;
    if (c.printed == HELP_START) {
      EXPECT_TRUE(log.ends_with(" -net          Net mode game")) << c.args[0] << log;
    }
  }
}

TEST(GameProgram, StartUpLinesInOrderAndEveryStartCounted) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  const std::vector<std::string> order = {"Compiling: 'GAME.CON'.",
                                          "Using Setup file: 'TOLMAR.CFG'",
                                          "* Hold Esc to Abort. *",
                                          "Loading art header.",
                                          "net: game started its network: 1 players, I am player 0",
                                          "Checking music inits.",
                                          "Checking sound inits.",
                                          "Loading palette/lookups."};
  for (int start = 1; start <= 2; ++start) {
    run.start({FIRST_LEVEL}, {{"TOLMAR_TICK_LIMIT", "20"}});
    ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
    std::string log = run.log();
    size_t at = 0;
    for (const std::string& line : order) {
      size_t found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << " after offset " << at << "\n" << log;
      at = found + line.size();
    }
    // The ordinary quit: only its line feeds.
    EXPECT_TRUE(log.ends_with(std::string(22, '\n'))) << log;
    std::string config = testsupport::read_text(run.data + "/TOLMAR.CFG");
    EXPECT_NE(config.find("Executions = " + std::to_string(start) + "\n"), std::string::npos) << config;
  }
}

TEST(GameProgram, EscapeAndTheQuickExitEndWithTheirCodes) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  const struct {
    std::vector<int> keys;  // pressed in turn once the level plays
    bool let_go;            // each let go before the next, or all held
    std::string script;     // the key script from the start
    std::string last_text;
    bool played;
  } cases[] = {
      // Escape opens the menus, Q asks whether to quit, Y answers.
      {{0x01, 0x10, 0x15}, true, "", std::string(22, '\n'), true},
      // Ctrl, Alt and the quick exit's key down together.
      {{0x1d, 0x38, 0x5f}, false, "", std::string(22, '\n') + "Quick Exit.", true},
      // Held from the start: the game ends before its first level.
      {{}, false, "0:01", std::string(22, '\n'), false},
  };
  for (const auto& c : cases) {
    const std::string label = c.script.empty() ? "keys " + std::to_string(c.keys.front()) : c.script;
    std::string state = dir.file("state.log");
    e2e::KeyFeed keys(dir.file("keys" + std::to_string(&c - cases)));
    fs::remove(state);
    run.start({FIRST_LEVEL}, e2e::joined({{"TOLMAR_STATELOG", state}}, keys.env()), c.script);
    if (!c.keys.empty()) {
      ASSERT_TRUE(e2e::wait_for_ticks(state, 30)) << label << run.log();
      for (int key : c.keys) {
        keys.press(key);
        keys.wait_frames(e2e::FRAMES_A_TICK_SEES);
        if (c.let_go) keys.release(key);
      }
    }
    EXPECT_EQ(run.finish(), std::optional<int>(0)) << label << run.log();
    EXPECT_TRUE(run.log().ends_with(c.last_text)) << label << run.log();
    EXPECT_EQ(tick_lines(testsupport::read_text(state)) > 0, c.played) << label;
    // The setup file was written back: the start is counted.
    EXPECT_NE(testsupport::read_text(run.data + "/TOLMAR.CFG").find("Executions = " + std::to_string(&c - cases + 1)),
              std::string::npos);
  }
}

// The menus driven by keys alone: the options change the screen size and the
// effects volume, which the setup file keeps; a new game from the in-game
// menu starts the first level again; QUIT and Y end the program.
TEST(GameProgram, TheMenusChangeSettingsStartAGameAndQuit) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  const int steps[] = {
      0x01,                          // the in-game menu
      0x6a, 0x6a, 0x6a, 0x1c,        // OPTIONS
      0x6a, 0x6a, 0x6a, 0x6b,        // SCREEN SIZE one step larger
      0x6a, 0x6a, 0x6a, 0x6a, 0x1c,  // SOUNDS
      0x6a, 0x6a, 0x6b,              // SOUND VOLUME one step down
      0x01,                          // back to the game
      0x01, 0x5a, 0x5a, 0x5a, 0x1c,  // NEW GAME, which asks to abort this one
      0x15, 0x1c, 0x1c,              // yes, the first episode, the second skill
  };
  std::string state = dir.file("state.log");
  e2e::KeyFeed keys(dir.file("keys"));
  run.start({FIRST_LEVEL}, e2e::joined({{"TOLMAR_STATELOG", state}}, keys.env()));
  ASSERT_TRUE(e2e::wait_for_ticks(state, 30)) << run.log();
  // The menus let go of a key once they took it: a key held a few frames
  // counts once.
  auto hold = [&](int key) {
    keys.hold(key, e2e::FRAMES_A_TICK_SEES);
    keys.wait_frames(2);
  };
  for (int key : steps) hold(key);
  // Quit once the new level plays.
  auto levels = [&] {
    size_t n = 0;
    for (const std::string& line : lines_of(testsupport::read_text(state))) n += line.starts_with("# level 0 0 ");
    return n;
  };
  auto new_level_plays = [&] {
    std::string log = testsupport::read_text(state);
    size_t second = log.find("# level 0 0 ", log.find("# level 0 0 ") + 1);
    return second != std::string::npos && tick_lines(log.substr(second)) >= 30;
  };
  ASSERT_TRUE(e2e::wait_until(new_level_plays, 120s)) << run.log();
  for (int key : {0x01, 0x10, 0x15}) hold(key);
  EXPECT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  std::string config = testsupport::read_text(run.data + "/TOLMAR.CFG");
  EXPECT_NE(config.find("ScreenSize = 12\n"), std::string::npos) << config;
  EXPECT_NE(config.find("FXVolume = 204\n"), std::string::npos) << config;
  EXPECT_NE(config.find("MusicVolume = 180\n"), std::string::npos) << config;
  EXPECT_EQ(levels(), 2u) << "the demo's level and the new game's";
}

// A map is a file of the data folder or the archive: a name with a folder
// part is never looked for elsewhere.
TEST(GameProgram, AMapThatCannotBeLoadedEndsWithItsMessageAndCodeOne) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  // A real map, beside the data folder.
  auto archive = tolmar::open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(archive);
  auto map = tolmar::group_archive_lookup(archive.value(), "TROOM.MAP");
  ASSERT_TRUE(map);
  std::ofstream(dir.file("OUTSIDE.MAP"), std::ios::binary).write(reinterpret_cast<const char*>(map->data()),
                                                                  static_cast<std::streamsize>(map->size()));
  for (const std::string& name : {std::string("NOSUCH.MAP"), dir.file("OUTSIDE.MAP"), std::string("../OUTSIDE.MAP")}) {
    run.start({"-map", name});
    EXPECT_EQ(run.finish(), std::optional<int>(1)) << run.log();
    EXPECT_NE(run.log().find("Using level: '" + name + "'.\n"), std::string::npos) << run.log();
    EXPECT_TRUE(run.log().ends_with("\nMap " + name + " not found!")) << run.log();
  }
}

TEST(GameProgram, TenSecondsOfPlayAreThreeHundredTicks) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  std::string state = dir.file("state.log");
  run.start({FIRST_LEVEL}, {{"TOLMAR_STATELOG", state}});
  // Counted over ten seconds of play once the level runs, from one look at
  // the log to another, so that neither start-up nor a late first look
  // (a busy machine) is counted.
  ASSERT_TRUE(e2e::wait_until([&] { return tick_lines(testsupport::read_text(state)) >= 30; }, 60s)) << run.log();
  size_t first = tick_lines(testsupport::read_text(state));
  auto start = std::chrono::steady_clock::now();
  // Looked at often: a starved program (a busy machine) falls behind and
  // then runs the ticks it owes at once. What it owed when the count began
  // shows as such a burst, and is allowed for; a wrong tick rate is not.
  size_t last = first;
  size_t largest_burst = 0;
  while (std::chrono::steady_clock::now() < start + 10s) {
    std::this_thread::sleep_for(20ms);
    size_t now = tick_lines(testsupport::read_text(state));
    largest_burst = std::max(largest_burst, now - last);
    last = now;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.program->signal(SIGTERM);
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  // Ten seconds' worth, should the last look itself have come late.
  double ticks = static_cast<double>(last - first) * 10.0 / seconds;
  double owed = largest_burst > 2 ? static_cast<double>(largest_burst - 2) : 0.0;
  EXPECT_GE(ticks, 295.0 - owed) << last - first << " ticks in " << seconds << " s, largest burst " << largest_burst;
  EXPECT_LE(ticks, 305.0 + owed) << last - first << " ticks in " << seconds << " s, largest burst " << largest_burst;
}

// Keys pressed by the clock land on whichever tick is sampled then; the
// seeded inputs of TOLMAR_RANDOM_INPUT land on the same ticks every run.
TEST(GameProgram, TheSameInputsTwiceLogTheSameStates) {
  testsupport::TempDir dir;
  std::vector<std::string> logs;
  for (const char* seed : {"5", "5", "6"}) {
    GameRun run(dir.file("data" + std::to_string(logs.size())));
    std::string state = dir.file("state" + std::to_string(logs.size()) + ".log");
    run.start({FIRST_LEVEL}, {{"TOLMAR_STATELOG", state}, {"TOLMAR_TICK_LIMIT", "150"}, {"TOLMAR_RANDOM_INPUT", seed},
                              {"TOLMAR_CLOCK_RATE", "4"}});
    ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
    logs.push_back(testsupport::read_text(state));
  }
  EXPECT_EQ(tick_lines(logs[0]), 150u);
  EXPECT_TRUE(logs[0].starts_with("# level 0 0 E1L1.MAP\n")) << logs[0];
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_NE(logs[0], logs[2]) << "other inputs, the same states";
}

// Three computer players and an idle one on the first sample level for sixty
// seconds, in two processes at once whose clocks run at different rates:
// the computer players score, and both logs are the same, tick for tick.
TEST(GameProgram, ComputerPlayersScoreAndPlayTheSameInTwoProcesses) {
  testsupport::TempDir dir;
  GameRun slow(dir.file("slow")), fast(dir.file("fast"));
  const std::string slow_log = dir.file("slow.log"), fast_log = dir.file("fast.log");
  slow.start({"/q4", "/a", FIRST_LEVEL, "/m"}, {{"TOLMAR_STATELOG", slow_log}, {"TOLMAR_TICK_LIMIT", "1800"}, {"TOLMAR_CLOCK_RATE", "8"}});
  fast.start({"/q4", "/a", FIRST_LEVEL, "/m"}, {{"TOLMAR_STATELOG", fast_log}, {"TOLMAR_TICK_LIMIT", "1800"}, {"TOLMAR_CLOCK_RATE", "16"}});
  ASSERT_EQ(slow.finish(), std::optional<int>(0)) << slow.log();
  ASSERT_EQ(fast.finish(), std::optional<int>(0)) << fast.log();
  const std::string first = testsupport::read_text(slow_log), second = testsupport::read_text(fast_log);
  EXPECT_EQ(tick_lines(first), 1800u);
  std::set<std::string> killers;
  for (const std::string& line : lines_of(first)) {
    if (line.starts_with("# frag ")) killers.insert(line.substr(7, line.find(' ', 7) - 7));
  }
  EXPECT_FALSE(killers.empty()) << "nobody scored";
  EXPECT_FALSE(killers.contains("0")) << "the idle player scored";
  auto [a, b] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  EXPECT_TRUE(a == first.end() && b == second.end())
      << "slow: " << std::string(a, std::find(a, first.end(), '\n')) << "\nfast: "
      << std::string(b, std::find(b, second.end(), '\n'));
}

// Sixty seconds of the first sample level recorded with "/r" play back from
// the title loop to the same state log, tick for tick; a reader written from
// the file format alone finds every record the header counts.
TEST(GameProgram, ARecordedDemoPlaysBackToTheSameStates) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  const std::string ticks = "1800";
  std::string recorded = dir.file("recorded.log"), played = dir.file("played.log");
  run.start({"/r", FIRST_LEVEL}, {{"TOLMAR_STATELOG", recorded}, {"TOLMAR_TICK_LIMIT", ticks}, {"TOLMAR_RANDOM_INPUT", "9"},
                     {"TOLMAR_CLOCK_RATE", "16"}});
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  ASSERT_TRUE(fs::exists(run.data + "/demo1.dmo")) << run.log();
  run.start({}, {{"TOLMAR_STATELOG", played}, {"TOLMAR_TICK_LIMIT", ticks}, {"TOLMAR_CLOCK_RATE", "16"}});
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  // The precaching's counts say what this machine's cache held (the title
  // loop may have drawn some of the level's pictures already): not compared.
  auto without_precache = [](const std::string& log) {
    std::string kept;
    for (const std::string& line : lines_of(log))
      if (!line.starts_with("# precache ")) kept += line + "\n";
    return kept;
  };
  const std::string first = without_precache(testsupport::read_text(recorded)),
                    second = without_precache(testsupport::read_text(played));
  EXPECT_EQ(tick_lines(first), 1800u);
  // The first line that differs, rather than the whole logs.
  auto [a, b] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  EXPECT_TRUE(a == first.end() && b == second.end())
      << "recorded: " << std::string(a, std::find(a, first.end(), '\n')) << "\nplayed:   "
      << std::string(b, std::find(b, second.end(), '\n'));
  std::string out;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/e2e/read_demo.py '" + run.data +
                                            "/demo1.dmo'",
                                        &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\nplayers 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nrecords 1800\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nmoving 0\n"), std::string::npos) << out;
}

// The first sample level's alcove floor rises and falls and its gravel mite
// comes for the player: pictures taken apart differ while he stands still.
TEST(GameProgram, TheSampleLevelActsUnderTheTick) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  std::string shots = dir.file("shots");
  std::string state = dir.file("state.log");
  fs::create_directories(shots);
  run.start({FIRST_LEVEL}, {{"TOLMAR_SHOTS", shots}, {"TOLMAR_SHOT_MS", "150"}, {"TOLMAR_STATELOG", state}});
  ASSERT_TRUE(e2e::wait_until([&] { return tick_lines(testsupport::read_text(state)) >= 30; }, 60s)) << run.log();
  size_t before = files_in(shots).size();
  ASSERT_TRUE(e2e::wait_until([&] { return files_in(shots).size() >= before + 5; }, 60s)) << run.log();
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  std::vector<std::string> pictures = files_in(shots);
  std::set<std::vector<uint8_t>> different;
  for (size_t i = before; i < before + 5; ++i) different.insert(testsupport::read_file(pictures[i]));
  EXPECT_GE(different.size(), 3u) << "five pictures in a row are nearly all alike";
}

// The player turns while Left is held from the start: every picture taken
// once the level runs shows the hall from another angle, where standing still
// changes only the few pixels of what moves in it (a few percent at most).
TEST(GameProgram, ShotsTakenWhileTurningDiffer) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  std::string shots = dir.file("shots");
  std::string state = dir.file("state.log");
  fs::create_directories(shots);
  run.start({FIRST_LEVEL}, {{"TOLMAR_SHOTS", shots}, {"TOLMAR_SHOT_MS", "150"}, {"TOLMAR_STATELOG", state}}, "0:6b");
  ASSERT_TRUE(e2e::wait_until([&] { return tick_lines(testsupport::read_text(state)) >= 30; }, 60s)) << run.log();
  size_t before = files_in(shots).size();
  ASSERT_TRUE(e2e::wait_until([&] { return files_in(shots).size() >= before + 4; }, 60s)) << run.log();
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  std::vector<std::string> pictures = files_in(shots);
  for (size_t i = before + 1; i < before + 4; ++i) {
    std::vector<uint8_t> a = testsupport::read_file(pictures[i - 1]), b = testsupport::read_file(pictures[i]);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 54u);
    size_t pixels = (a.size() - 54) / 3, changed = 0;
    for (size_t p = 0; p < pixels; ++p) changed += !std::equal(&a[54 + 3 * p], &a[54 + 3 * p + 3], &b[54 + 3 * p]);
    EXPECT_GT(changed * 10, pixels * 3) << pictures[i] << ": " << changed << " of " << pixels << " pixels changed";
  }
}

// The peak of each tenth of a second of the audio output's disk file:
// 48 kHz stereo float, as the program opens it.
std::vector<float> tenth_peaks(const std::string& path) {
  std::vector<uint8_t> bytes = testsupport::read_file(path);
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  std::vector<float> peaks;
  constexpr size_t TENTH = 48000 * 2 / 10;
  for (size_t at = 0; at + TENTH <= samples.size(); at += TENTH) {
    float peak = 0.0f;
    for (size_t i = at; i < at + TENTH; ++i) peak = std::max(peak, std::fabs(samples[i]));
    peaks.push_back(peak);
  }
  return peaks;
}

size_t loud_tenths(const std::vector<float>& peaks) {
  return static_cast<size_t>(std::count_if(peaks.begin(), peaks.end(), [](float p) { return p > 0.01f; }));
}

// The sample level heard through the disk driver, the player at the same
// generated controls in each run: his shots and what he meets with the music
// off, its song with the sounds off, nothing with both off; and what is heard
// never changes the game: the three state logs are one.
// The game's clock runs twice as fast: 240 ticks take four seconds.
TEST(GameProgram, TheSampleLevelIsHeardAndHearingChangesNothing) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    std::vector<std::string> switches;
  } runs[] = {{"effects", {FIRST_LEVEL, "/nm"}}, {"song", {FIRST_LEVEL, "/ns"}}, {"silent", {FIRST_LEVEL, "/ns", "/nm"}}};
  std::vector<std::string> logs;
  std::vector<std::vector<float>> peaks;
  for (const auto& r : runs) {
    GameRun run(dir.file(std::string("data_") + r.name));
    std::string state = dir.file(std::string(r.name) + ".log");
    std::string audio = dir.file(std::string(r.name) + ".f32");
    run.start(r.switches, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio}, {"TOLMAR_STATELOG", state},
                           {"TOLMAR_TICK_LIMIT", "240"}, {"TOLMAR_RANDOM_INPUT", "5"}, {"TOLMAR_CLOCK_RATE", "2"}});
    ASSERT_EQ(run.finish(), std::optional<int>(0)) << r.name << "\n" << run.log();
    // The precache line counts the sounds loaded, none without sound.
    std::string log;
    for (const std::string& line : lines_of(testsupport::read_text(state)))
      if (!line.starts_with("# precache ")) log += line + "\n";
    logs.push_back(log);
    peaks.push_back(tenth_peaks(audio));
    // Most of the run's four seconds (the driver writes at the pace it is
    // given the processor).
    ASSERT_GE(peaks.back().size(), 20u) << r.name << ": the output is shorter than the run";
  }
  EXPECT_EQ(tick_lines(logs[0]), 240u);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_EQ(logs[0], logs[2]);
  // The shots and the rest come now and then; the song, once it started
  // (start-up is silent, and as long as the machine makes it), plays
  // throughout.
  EXPECT_GE(loud_tenths(peaks[0]), 10u);
  const auto song = std::find_if(peaks[1].begin(), peaks[1].end(), [](float p) { return p > 0.01f; });
  const std::vector<float> playing(song, peaks[1].end());
  EXPECT_GE(playing.size(), 20u);
  EXPECT_GE(loud_tenths(playing) * 10, playing.size() * 9);
  EXPECT_EQ(loud_tenths(peaks[2]), 0u);
}

// The starts of the bursts of sound: runs of loud tenths after at least
// three quiet ones, in seconds of output.
std::vector<double> burst_starts(const std::vector<float>& peaks) {
  std::vector<double> starts;
  size_t quiet = 3;
  for (size_t i = 0; i < peaks.size(); ++i) {
    if (peaks[i] > 0.01f) {
      if (quiet >= 3) starts.push_back(static_cast<double>(i) / 10.0);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return starts;
}

// A scripted walk of the first level without its creatures, through the
// disk driver: a pistol shot, a shot at the barrels that sets them off, a
// taunt, and the door opened at the end of the hall are each heard, a burst
// of sound apart from the others in a level that is otherwise silent. The
// walk's demo played back with the sound off gives the same states.
TEST(GameProgram, AShotABlastATauntAndADoorAreHeardWhenTheyHappen) {
  testsupport::TempDir dir;
  const std::string ticks = "600";
  // Milliseconds after the level's first tick. Each key held 300 ms: a
  // shorter press can fall between two ticks of a busy machine and never
  // be seen.
  const struct {
    int32_t ms;
    const char* keys;
  } script[] = {
      {2000, "1d"},           // fire, looking north along the hall
      {3000, "0e"},           // turn around to the barrels
      {3800, "4f"},           // aim down a while
      {5000, "1d"},           // fire at the barrels
      {7300, "38+3c"},        // Alt+F2: a taunt
      {8600, "0e"},           // north again
      {9200, "11"},           // walk up to the door
      {13300, "39"},          // open it
  };
  // The feed's lines: each key's press and release at its time, with the
  // pauses between them.
  std::vector<std::pair<int32_t, std::string>> timed;
  for (const auto& step : script) {
    const std::string k = step.keys;
    const size_t plus = k.find('+');
    const int32_t hold = k == "11" ? 4000 : k == "4f" ? 267 : 300;
    if (plus == std::string::npos) {
      timed.emplace_back(step.ms, k + "+");
      timed.emplace_back(step.ms + hold, k + "-");
    } else {  // a modifier held around the key
      timed.emplace_back(step.ms, k.substr(0, plus) + "+");
      timed.emplace_back(step.ms + 200, k.substr(plus + 1) + "+");
      timed.emplace_back(step.ms + 200 + hold, k.substr(plus + 1) + "-");
      timed.emplace_back(step.ms + 400 + hold, k.substr(0, plus) + "-");
    }
  }
  std::string lines;
  int32_t at = 0;
  for (const auto& [ms, line] : timed) {
    lines += "ms " + std::to_string(ms - at) + "\n" + line + "\n";
    at = ms;
  }
  auto without_precache = [](const std::string& path) {
    std::string log;
    for (const std::string& line : lines_of(testsupport::read_text(path)))
      if (!line.starts_with("# precache ")) log += line + "\n";
    return log;
  };
  GameRun walk(dir.file("walk"));
  fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/BRAX.VRK", walk.data + "/BRAX.VRK");
  const std::string walked = dir.file("walk.log"), audio = dir.file("walk.f32");
  e2e::KeyFeed keys(dir.file("keys"));
  walk.start({"/r", FIRST_LEVEL, "/m", "/nm"},
             e2e::joined({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio}, {"TOLMAR_STATELOG", walked},
                          {"TOLMAR_TICK_LIMIT", ticks}},
                         keys.env()));
  ASSERT_TRUE(e2e::wait_for_ticks(walked, 1)) << walk.log();
  keys.line(lines.substr(0, lines.size() - 1));
  ASSERT_EQ(walk.finish(), std::optional<int>(0)) << walk.log();
  ASSERT_TRUE(fs::exists(walk.data + "/demo1.dmo")) << walk.log();
  GameRun replay(dir.file("replay"));
  fs::copy_file(walk.data + "/demo1.dmo", replay.data + "/demo1.dmo");
  const std::string replayed = dir.file("replay.log");
  replay.start({"/m", "/nm", "/ns"},
               {{"TOLMAR_STATELOG", replayed}, {"TOLMAR_TICK_LIMIT", ticks}, {"TOLMAR_CLOCK_RATE", "16"}});
  ASSERT_EQ(replay.finish(), std::optional<int>(0)) << replay.log();
  const std::string first = without_precache(walked), second = without_precache(replayed);
  EXPECT_EQ(tick_lines(first), 600u);
  EXPECT_EQ(first, second) << "hearing changed the game";
  // A burst for each event. Their places are not compared: the disk driver
  // writes at the pace it is given the processor, which a busy machine
  // squeezes.
  const std::vector<double> bursts = burst_starts(tenth_peaks(audio));
  std::string heard;
  for (double b : bursts) heard += std::to_string(b).substr(0, 4) + " ";
  EXPECT_GE(bursts.size(), 4u) << "bursts at " << heard;
}
}  // namespace
