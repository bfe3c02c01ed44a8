// Saved games and demos through the real program, driven by the key feed:
// a save made through the menus loads at start behind its loading screen; a
// damaged save is refused with its reason in the log and on the load page,
// once however long Y is held; damaged demos are passed over with a log line
// while the title loop goes on to its menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "game_run.h"
#include "key_feed.h"
#include "process.h"
#include "runtime/blocks.h"
#include "runtime/cache.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::FIRST_LEVEL;
using e2e::GameRun;
using e2e::KeyFeed;

constexpr int ENTER = 0x1C, KEY_Y = 0x15, KEY_Q = 0x10, F2 = 0x3C, F3 = 0x3D, F12 = 0x58;

const std::string SMALL_SCREEN = "[Screen Setup]\nScreenMode = 1\nScreenWidth = 320\nScreenHeight = 200\n";

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The block writer works in buffers of the runtime's cache.
void give_the_writer_a_cache() {
  static std::vector<uint8_t> block(1 << 20);
  if (tolmar::cachesize == 0) tolmar::cache_init(block.data(), static_cast<int32_t>(block.size()));
}

// The start of a slot's file, as a save writes it: the header the load
// page shows (version, player count, name, episode, level, skill and the
// picture), and nothing after it.
void write_save_start(const std::string& path, const char* name) {
  give_the_writer_a_cache();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  auto row = [f](uint32_t value) {
    std::vector<uint8_t> bytes;
    put_u32(bytes, value);
    EXPECT_TRUE(tolmar::write_compressed_blocks(bytes.data(), 4, 1, f).ok());
  };
  row(116);
  row(1);
  char text[19] = {};
  std::snprintf(text, sizeof text, "%s", name);
  EXPECT_TRUE(tolmar::write_compressed_blocks(text, 19, 1, f).ok());
  row(0);
  row(0);
  row(2);
  std::vector<uint8_t> picture(160 * 100, 40);
  EXPECT_TRUE(tolmar::write_compressed_blocks(picture.data(), 160, 100, f).ok());
  std::fclose(f);
}

// A demo of one player on episode 0's level `level` (or the user map named),
// with `records` input records; the records given are written as they are.
std::vector<uint8_t> demo_header(uint8_t episode, uint8_t level, const std::string& map, uint32_t records) {
  std::vector<uint8_t> h;
  put_u32(h, records);
  h.insert(h.end(), {116, episode, level, 2, 0, 0, 1, 0, 0, 0});
  for (int i = 0; i < 4; ++i) put_u32(h, 0);
  h.resize(h.size() + 512, 0);
  put_u32(h, 0);
  std::vector<uint8_t> name(128, 0);
  std::copy(map.begin(), map.end(), name.begin());
  h.insert(h.end(), name.begin(), name.end());
  h.push_back(0);  // the one player's aiming byte
  return h;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Each key tapped, and three frames after it for what it opened to show.
void tap_in_turn(KeyFeed& keys, std::initializer_list<int> scans) {
  for (int scan : scans) {
    keys.tap(scan);
    keys.wait_frames(3);
  }
}

// Q and Y now and then until the program ends: whatever the title loop
// shows when the keys come, the menus at its end take Q as the quit page
// and Y as its answer.
std::optional<int> quit_through_the_menus(GameRun& run, KeyFeed& keys) {
  auto end = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < end) {
    tap_in_turn(keys, {KEY_Q, KEY_Y});
    if (auto code = run.program->wait_exit(2s)) return code;
  }
  return std::nullopt;
}

bool ticking(const std::string& state_log) { return e2e::tick_lines(testsupport::read_text(state_log)) >= 1; }

// The first level at 320 x 200 with the start of a file in slot 0 named as
// given, once its ticks run; the keys and the state log as given.
void play_with_a_slot_file(GameRun& run, const KeyFeed& keys, const std::string& state, const char* name) {
  testsupport::write_text(run.data + "/TOLMAR.CFG", SMALL_SCREEN);
  write_save_start(run.data + "/game0.sav", name);
  e2e::Env env = keys.env();
  env.push_back({"TOLMAR_STATELOG", state});
  run.start({FIRST_LEVEL}, env);
  ASSERT_TRUE(e2e::wait_until([&] { return ticking(state); }, 120s)) << run.log();
}

// The number of pixels of the region that differ between two of the
// program's PCX screenshots.
long pixels_differing(const std::string& a, const std::string& b, const std::string& region) {
  std::string out;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/e2e/pcx_difference.py '" + a + "' '" + b +
                                            "' " + region,
                                        &out);
  return status == 0 ? std::stol(out) : -1;
}

}  // namespace

// The load page on a save whose rows stop after its name: the program says
// why once in its log, the page stays with the reason under its question,
// and the game goes on.
TEST(SavesProgram, ADamagedSaveIsRefusedOnceWithItsReasonOnThePage) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  KeyFeed keys(dir.file("keys"));
  std::string state = dir.file("state.log");
  ASSERT_NO_FATAL_FAILURE(play_with_a_slot_file(run, keys, state, "CUT SHORT"));
  tap_in_turn(keys, {F3, ENTER, F12});
  keys.hold(KEY_Y, 20);
  keys.wait_frames(3);
  keys.tap(F12);
  const std::string before = run.data + "/brax0000.pcx", after = run.data + "/brax0001.pcx";
  ASSERT_TRUE(e2e::wait_until([&] { return fs::exists(after); }, 120s)) << run.log();
  run.program->signal(SIGTERM);
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  const std::string log = run.log();
  EXPECT_EQ(count_of(log, "Saved game game0.sav not loaded: "), 1u) << log;
  EXPECT_EQ(count_of(testsupport::read_text(state), "# loaded"), 0u);
  // The notice line under the question, left of the cursor beside "(Y/N)".
  EXPECT_GT(pixels_differing(before, after, "40,112,170,124"), 40) << "no reason under the question";
  EXPECT_EQ(pixels_differing(before, after, "40,60,170,86"), 0) << "the page above it changed";
}

// A save made through the menus over a slot's old file, then "/0" at the
// next start: the loading picture with "LOADING SAVED GAME...", then the
// saved game.
TEST(SavesProgram, ASlotLoadedAtStartShowsItsLoadingScreen) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  KeyFeed keys(dir.file("keys"));
  std::string state = dir.file("state.log");
  ASSERT_NO_FATAL_FAILURE(play_with_a_slot_file(run, keys, state, "OLD"));
  // Save page, slot 0 (in use: overwrite it), its name kept, Enter.
  const auto planted = fs::file_size(run.data + "/game0.sav");
  tap_in_turn(keys, {F2, ENTER, KEY_Y, ENTER});
  // The new file takes the old one's place whole, in one step.
  ASSERT_TRUE(e2e::wait_until([&] { return fs::file_size(run.data + "/game0.sav") > planted + 1000; }, 120s))
      << run.log();
  run.program->signal(SIGTERM);
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();

  std::string shots = dir.file("shots"), loaded = dir.file("loaded.log");
  fs::create_directories(shots);
  run.start({"/0"}, {{"TOLMAR_SHOTS", shots}, {"TOLMAR_SHOT_MS", "0"}, {"TOLMAR_STATELOG", loaded},
                     {"TOLMAR_TICK_LIMIT", "3"}});
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  EXPECT_NE(testsupport::read_text(loaded).find("# loaded game0.sav\n"), std::string::npos)
      << testsupport::read_text(loaded);
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/e2e/loading_text.py " TOLMAR_SAMPLE_DIR
                                        "/TOLMAR.GRP '" + shots + "' 'LOADING SAVED GAME...' >/dev/null");
  EXPECT_EQ(status, 0) << "no screenshot shows the loading picture with its text";
}

// Demos whose header names no level of the data: each is refused with a
// log line, and the title loop goes on to its menus, which quit.
TEST(SavesProgram, ADemoNamingNoLevelIsRefusedAndTheMenusFollow) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"episode 255", demo_header(255, 0, "", 30), "episode, level or skill out of range"},
      {"level 255", demo_header(0, 255, "", 30), "episode, level or skill out of range"},
      {"a map not in the data", demo_header(0, 0, "NOWHERE.MAP", 30), "map NOWHERE.MAP not found"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    GameRun run(dir.file("data"));
    write_bytes(run.data + "/bad.dmo", c.bytes);
    KeyFeed keys(dir.file("keys"));
    e2e::Env env = keys.env();
    env.push_back({"TOLMAR_CLOCK_RATE", "4"});
    run.start({"/dbad"}, env);
    const std::string line = "Demo bad.dmo not played: " + c.reason + ".\n";
    ASSERT_TRUE(e2e::wait_until([&] { return run.log().find(line) != std::string::npos; }, 120s))
        << c.what << "\n" << run.log();
    EXPECT_EQ(quit_through_the_menus(run, keys), std::optional<int>(0)) << c.what << "\n" << run.log();
    EXPECT_EQ(run.log().find("not found!"), std::string::npos) << c.what << "\n" << run.log();
  }
}

// A demo with a good header and damaged records: its level is entered once,
// the log says so once, and the menus follow.
TEST(SavesProgram, ADemoWithDamagedRecordsIsSaidOnceAndPassedOver) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  std::vector<uint8_t> bytes = demo_header(0, 0, "", 300);
  for (int i = 0; i < 400; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
  write_bytes(run.data + "/bad.dmo", bytes);
  KeyFeed keys(dir.file("keys"));
  std::string state = dir.file("state.log");
  e2e::Env env = keys.env();
  env.push_back({"TOLMAR_CLOCK_RATE", "4"});
  env.push_back({"TOLMAR_STATELOG", state});
  run.start({"/dbad"}, env);
  const std::string line = "Demo bad.dmo stopped: its records are damaged; it is not played again.\n";
  ASSERT_TRUE(e2e::wait_until([&] { return run.log().find(line) != std::string::npos; }, 120s)) << run.log();
  // The title loop comes round to the demos again, passes this one over
  // and opens its menus.
  EXPECT_EQ(quit_through_the_menus(run, keys), std::optional<int>(0)) << run.log();
  EXPECT_EQ(count_of(run.log(), line), 1u) << run.log();
  EXPECT_EQ(count_of(testsupport::read_text(state), "# level "), 1u) << testsupport::read_text(state);
}
