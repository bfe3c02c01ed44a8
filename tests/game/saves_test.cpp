// Saved games of the first sample level played through the real tick: a
// load continues the game exactly, whatever state the game was in before;
// damaged, cut and refused files change nothing; a save that cannot be
// written whole keeps the old file.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "engine/engine_startup.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "game/game_keys.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "game/save_file.h"
#include "game/saves.h"
#include "game/state_log.h"
#include "platform/input.h"
#include "player/sector.h"
#include "runtime/grp.h"
#include "temp_dir.h"
#include "view/frame_view.h"
#include "view/menus.h"
#include "tick_fixture.h"

namespace {

using namespace tolmar;
namespace fs = std::filesystem;

using Bytes = std::vector<char>;

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes read_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncating matters where one name is used again and again: a shorter cut must not keep the tail
// of the longer bytes before it.
void write_bytes(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `work` as if on a disk that takes no more than a few bytes of a new
// file; false when the limit could not be set.
template <typename Work>
bool on_a_small_disk(Work work) {
  rlimit was{};
  if (getrlimit(RLIMIT_FSIZE, &was) != 0) return false;
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // an error that the code under test can handle.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard one stays as it was, so the old value can be put back
  // without special rights.
  rlimit small = was;
  // The limit counts bytes per file, so what is written must be larger than 4096 bytes for the
  // failure to happen.
  small.rlim_cur = 4096;
  bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (limited) work();
  // The limit goes back before the handler does, so no write can meet the small limit with the
  // signal's default action in force.
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, handler);
  return limited;
}

// Moves, turns and fires by the tick number, the same in every run.
uint32_t buttons_of(int32_t tick) { return (tick % 7 == 0 ? 1u : 0u) | (tick % 23 < 3 ? 1u << 29 : 0u); }

// Each test starts in a freshly entered E1L1 with a temporary working directory, so relative names
// such as game3.sav belong to that test alone.
class Saves : public TickFixture {
 protected:
  void SetUp() override {
    TickFixture::SetUp();
    // Static, so the archive, engine, art, video mode and script are set up once per process, in
    // this order, stopping at the first failure. A failure is remembered and fails each later test
    // at the assertion below.
    static bool loaded = group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP") >= 0 && start_engine() == 0 &&
                         load_art_files("tiles000.art") == 0 && set_video_mode(1, 320, 200) == 0 && compile();
    ASSERT_TRUE(loaded);
    load_tables_file();
    install_sector_routines();
    install_player_resets();
    // Set for every test, as one of them changes the skill to 3 and these settings outlive it.
    game_settings.skill = 2;
    ASSERT_TRUE(enter_level_map("E1L1.MAP", FLOW_IN_GAME));
    here.emplace(dir.path());
  }
  void TearDown() override {
    here.reset();
    set_actor_services(ActorServices{});
    set_effector_services(EffectorServices{});
    TickFixture::TearDown();
  }
  static bool compile() {
    script_from_group_only = 1;
    // Keeps an 'n' waiting whenever the queue of typed characters is empty, so a compile that
    // stops for a key gets one. The hook is removed afterwards so that it types nothing into the
    // tests.
    set_platform_service_hook([](uint8_t) {
      if (input_state().key_chars.empty()) push_key_char('n');
    });
    compile_startup_script("GAME.CON");
    set_platform_service_hook(nullptr);
    return script_errors == 0;
  }
  // One tick with the inputs of its number; the hash after it.
  uint64_t tick() {
    // The input depends only on tics_run, not on how often this was called. A load sets tics_run
    // back to 0, so the ticks after it get the same inputs again, which is what makes two runs
    // comparable.
    InputRecord& r = input_ring[input_ring_row(tics_run)][0];
    // Rows of the ring are used again, so the whole record is cleared before its few fields are
    // set.
    r = InputRecord{};
    r.buttons = buttons_of(tics_run);
    // Twenty ticks forward, twenty back: tick 45 gives 45 % 40 = 5 and so 600, tick 65 gives 25
    // and so -400. The unequal sizes keep the player from just returning to where he began.
    r.move_x = static_cast<int16_t>(tics_run % 40 < 20 ? 600 : -400);
    r.turn = static_cast<int8_t>(tics_run % 50 < 10 ? 12 : 0);
    supply(tics_run + 1);
    run_game_tic();
    return simulation_state_hash();
  }
  std::vector<uint64_t> ticks(int32_t n) {
    std::vector<uint64_t> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(tick());
    return out;
  }

  // Declared before `here` so that it is destroyed after it: the working directory is left before
  // the folder goes away.
  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCwd> here;
};

TEST_F(Saves, ALoadContinuesTheGameExactlyWhateverCameBefore) {
  ticks(150);
  ASSERT_EQ(save_game(3), 0);
  EXPECT_TRUE(fs::exists("game3.sav"));
  EXPECT_STREQ(quote_texts[122], "GAME SAVED");
  // Taken right after the save, and used below to show that the game has really moved on before
  // the second load.
  uint64_t at_save = simulation_state_hash();
  // Straight back: the game as it was, its tick count and clocks restarted.
  ASSERT_EQ(load_saved_game(3), 0);
  EXPECT_EQ(tics_run, 0);
  EXPECT_EQ(input_ring_end[0], 0);
  // Plays inputs 0 to 199, since the load restarted the count; the 77 ticks after it use inputs
  // 200 to 276.
  std::vector<uint64_t> first = ticks(200);
  // Played on somewhere else, then loaded again: the same ticks.
  ticks(77);
  EXPECT_NE(simulation_state_hash(), at_save);
  ASSERT_EQ(load_saved_game(3), 0);
  std::vector<uint64_t> second = ticks(200);
  // Compares the hash after each of the 200 ticks, so a state that drifts apart and meets again
  // would still be noticed.
  EXPECT_EQ(first, second);
  // Guards the comparison above: a hash that never changed would make any two runs look equal.
  EXPECT_NE(first.front(), first.back());
}

TEST_F(Saves, ScriptReferencesTravelAsOffsetsAndComeBackAsCells) {
  ticks(40);
  auto game = std::make_unique<SavedGame>();
  capture_saved_game(*game, "REFS");
  ASSERT_TRUE(check_saved_game(*game).empty());
  // The name's field is NUL-padded; a name as long as the field keeps no NUL.
  EXPECT_EQ(std::string(game->name, sizeof game->name), std::string("REFS") + std::string(sizeof game->name - 4, '\0'));
  auto named = std::make_unique<SavedGame>();
  capture_saved_game(*named, "NINETEEN LETTERS AND MORE");
  // The field holds 19 bytes, and the name is cut to exactly these 19 characters with no room left
  // for a NUL.
  EXPECT_EQ(std::string(named->name, sizeof named->name), "NINETEEN LETTERS AN");
  std::string bytes;
  ASSERT_TRUE(write_saved_game(*game, bytes));
  write_bytes("game5.sav", Bytes(bytes.begin(), bytes.end()));
  // Somewhere in the file, every actor header reference appears times 8.
  int32_t referenced = 0;
  for (ScriptCell c : actor_code_by_picture) referenced += c != 0;
  // Without at least one reference the table comparison below would only compare zeros.
  EXPECT_GT(referenced, 0);
  auto again = std::make_unique<SavedGame>();
  int32_t handle = group_open_file("game5.sav", 0);
  ASSERT_GE(handle, 0);
  // An empty string means the file was accepted; otherwise the text is the reason.
  EXPECT_EQ(read_saved_game(*again, handle, SaveReadExtent::whole), "");
  group_close_file(handle);
  // The file was read into `again`, not into the running game, and no tick has run since the
  // capture, so the live tables are still the expected values.
  EXPECT_EQ(std::memcmp(again->script_cells, script_cells, sizeof script_cells), 0);
  EXPECT_EQ(std::memcmp(again->actor_code_by_picture, actor_code_by_picture, sizeof actor_code_by_picture), 0);
  EXPECT_EQ(std::memcmp(again->actor_states, actor_states, sizeof actor_states), 0);
  EXPECT_EQ(std::memcmp(again->sprites, sprites, sizeof sprites), 0);
}

TEST_F(Saves, RefusedFilesChangeNothing) {
  ticks(60);
  ASSERT_EQ(save_game(1), 0);
  const Bytes good = read_bytes("game1.sav");
  // Moves the game past the save, so a refused load that still changed something would show in the
  // hash at the end.
  ticks(10);
  const uint64_t now = simulation_state_hash();
  const int32_t ticks_now = tics_run;
  // A missing file gives -1, while a file that is there but refused gives 1.
  EXPECT_EQ(load_saved_game(7), -1);  // missing
  game_settings.player_count = 2;      // saved by one player
  EXPECT_EQ(load_saved_game(1), 1);
  EXPECT_EQ(players[0].quote_number, 124);
  // Back to one player, so that the files below are refused for their own damage and not for the
  // player count.
  game_settings.player_count = 1;
  // Cuts of the file: every one through the header rows, then a spread
  // through the rest (the fuzz target takes every one).
  for (size_t cut = 0; cut < good.size(); cut += cut < 600 ? 1 : 1009) {
    write_bytes("game2.sav", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    ASSERT_EQ(load_saved_game(2), 1) << cut;
  }
  // A version of another build.
  auto other = std::make_unique<SavedGame>();
  capture_saved_game(*other, "OTHER");
  // Everything else in the file is as this build writes it, so the version alone is the reason for
  // the refusal.
  other->version = SAVE_FORMAT_VERSION - 1;
  std::string bytes;
  ASSERT_TRUE(write_saved_game(*other, bytes));
  write_bytes("game2.sav", Bytes(bytes.begin(), bytes.end()));
  EXPECT_EQ(load_saved_game(2), 1);
  EXPECT_EQ(players[0].quote_number, 114);
  EXPECT_EQ(tics_run, ticks_now);
  // Checked once at the end, this covers all the refusals above together.
  EXPECT_EQ(simulation_state_hash(), now);
}

// Each refusal says why in the log and leaves its quote for an open load
// page, which hides the quote line.
TEST_F(Saves, ARefusedLoadSaysWhyInTheLogAndOnTheLoadPage) {
  ticks(20);
  ASSERT_EQ(save_game(1), 0);
  const Bytes good = read_bytes("game1.sav");
  auto other = std::make_unique<SavedGame>();
  capture_saved_game(*other, "OTHER");
  other->version = SAVE_FORMAT_VERSION - 1;
  std::string older;
  ASSERT_TRUE(write_saved_game(*other, older));
  struct Case {
    // Only a label for failure messages; the bytes of every case are written to game2.sav.
    const char* file;
    Bytes bytes;
    int32_t player_count;
    int16_t quote;
    std::string line;
  };
  // The line is compared as a beginning, so the cut file leaves its exact reason open, while the
  // other two spell out the whole line.
  const Case cases[] = {
      {"cut", Bytes(good.begin(), good.begin() + 300), 1, 114, "Saved game game2.sav not loaded: "},
      {"older", Bytes(older.begin(), older.end()), 1, 114, "Saved game game2.sav not loaded: version 115, not 116.\n"},
      {"one player's", good, 2, 124,
       "Saved game game2.sav not loaded: saved by 1 players, this game has 2.\n"},
  };
  for (const Case& c : cases) {
    write_bytes("game2.sav", c.bytes);
    game_settings.player_count = c.player_count;
    // Cleared for each case, because two cases in a row expect 114 and the first could otherwise
    // answer for the second.
    menu_notice_quote = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(load_saved_game(2), 1) << c.file;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with(c.line)) << c.file << ": " << out;
    // Exactly one line break: a refusal is logged once, with nothing after it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.file << ": " << out;
    EXPECT_EQ(menu_notice_quote, c.quote) << c.file;
  }
  // These are globals that outlive the test, so they are put back for the tests that follow.
  game_settings.player_count = 1;
  menu_notice_quote = -1;
}

// The save key keeps the picture of the game in the save-screen file, and
// a disk too full for it leaves the old file whole.
TEST_F(Saves, TheSaveKeyKeepsTheSaveScreenWholeOrNotAtAll) {
  ticks(5);
  players[0].flow_flags = FLOW_IN_GAME;
  // With no slot saved to yet, the key leads to menu page 350 instead of saving at once.
  last_save_slot = -1;
  key_down[60] = 1;  // F2
  handle_function_keys();
  ASSERT_EQ(menu_page, 350);
  const Bytes picture = read_bytes("tolmar.tmp");
  ASSERT_EQ(picture.size(), size_t{SAVE_PICTURE_BYTES});
  ASSERT_NE(tile_pixels[SAVE_PICTURE_TILE], nullptr);
  EXPECT_EQ(std::memcmp(picture.data(), tile_pixels[SAVE_PICTURE_TILE], SAVE_PICTURE_BYTES), 0);
  // As long as a real picture but with other content, so a shortened file and a partly overwritten
  // one both differ from it.
  const Bytes old(SAVE_PICTURE_BYTES, 'x');
  write_bytes("tolmar.tmp", old);
  // Both key presses start from the same in-game state.
  players[0].flow_flags = FLOW_IN_GAME;
  ASSERT_TRUE(on_a_small_disk([] {
    key_down[60] = 1;
    handle_function_keys();
  }));
  EXPECT_EQ(read_bytes("tolmar.tmp"), old);
  players[0].flow_flags = FLOW_IN_GAME;
}

TEST_F(Saves, TheFileWriterReplacesWholeFilesByTheirNameInAnyCase) {
  const char block[] = "ABCDEF";
  EXPECT_EQ(write_file_block("Block.Bin", block, 6), 0);
  EXPECT_EQ(read_bytes("Block.Bin"), Bytes(block, block + 6));
  // Three bytes over six: the result must be "ABC" under the old spelling, neither "ABCDEF" nor a
  // second file beside it.
  EXPECT_EQ(write_file_block("BLOCK.BIN", block, 3), 0) << "the file of that name, in the data folder's case";
  EXPECT_EQ(read_bytes("Block.Bin"), Bytes(block, block + 3));
  EXPECT_FALSE(fs::exists("BLOCK.BIN"));
  // A null block is accepted when the length is 0 and makes an empty file; with a length of 6 it
  // is refused below.
  EXPECT_EQ(write_file_block("empty.bin", nullptr, 0), 0);
  EXPECT_TRUE(fs::exists("empty.bin"));
  EXPECT_EQ(write_file_block(nullptr, block, 6), -1);
  EXPECT_EQ(write_file_block("x.bin", nullptr, 6), -1);
  EXPECT_EQ(write_file_block("x.bin", block, -1), -1);
  EXPECT_EQ(write_file_block("no-such-folder/x.bin", block, 6), -1);
  // The refused calls must not leave even an empty file behind.
  EXPECT_FALSE(fs::exists("x.bin"));
}

// What a damaged file holds that its blocks decode fine: each refused.
TEST_F(Saves, ContentsThatNameNothingAreRefused) {
  ticks(30);
  auto base = std::make_unique<SavedGame>();
  capture_saved_game(*base, "BASE");
  // The undamaged game must pass, or the refusals below would prove nothing about the damage.
  ASSERT_EQ(check_saved_game(*base), "");
  using Damage = void (*)(SavedGame&);
  // Many of these sit just past a limit: a count of maximum plus one, or an index equal to the
  // count, such as next_point = wall_count. The sprite that follows itself in its status list
  // makes a loop that a walk along the list would never leave. The live player's sprite number is
  // valid here because no tick runs after the capture.
  const Damage damages[] = {
      [](SavedGame& g) { g.sector_count = MAX_SECTORS + 1; },
      [](SavedGame& g) { g.walls[0].next_point = g.wall_count; },
      [](SavedGame& g) { g.sectors[0].first_wall = -1; },
      [](SavedGame& g) { g.sprites[players[0].sprite].picnum = MAX_TILES; },
      [](SavedGame& g) { g.status_list_next[players[0].sprite] = players[0].sprite; },
      [](SavedGame& g) { g.sector_list_head[0] = MAX_SPRITES; },
      [](SavedGame& g) { g.players[0].sprite = -1; },
      [](SavedGame& g) { g.chain[0] = 0; },
      [](SavedGame& g) { g.script_cells[0] = SCRIPT_CELL_COUNT + 1; },
      [](SavedGame& g) { g.reference_map[5] = 2; },
      [](SavedGame& g) {
        // Entries of zero stay zero, so only pictures that have code are pointed at the wrong
        // place.
        for (ScriptCell& c : g.actor_code_by_picture)
          if (c) c = g.script_cells[0];
      },
      [](SavedGame& g) { g.actor_reference_bits[0] = 8; },
      [](SavedGame& g) { g.user_map_name[127] = 'x', std::memset(g.user_map_name, 'x', 128); },
      [](SavedGame& g) { g.animated_wall_count = MAX_ANIMATED_WALLS + 1; },
      [](SavedGame& g) {
        // The count and the sector are valid; the target alone is wrong, being the x of the wall
        // one past the last in use.
        g.sector_anim_count = 1;
        g.sector_anim_targets[0] = wall_x_of(static_cast<int16_t>(g.wall_count));
        g.sector_anim_sectors[0] = 0;
      },
      [](SavedGame& g) { g.cloud_count = MAX_CLOUD_SECTORS + 1; },
  };
  for (size_t i = 0; i < std::size(damages); ++i) {
    // Each damage gets a fresh copy, so an earlier one cannot cause the refusal of a later one.
    auto g = std::make_unique<SavedGame>(*base);
    damages[i](*g);
    EXPECT_NE(check_saved_game(*g), "") << "damage " << i;
  }
}

TEST_F(Saves, ASaveThatCannotBeWrittenWholeKeepsTheOldOne) {
  ticks(20);
  ASSERT_EQ(save_game(4), 0);
  const Bytes old = read_bytes("game4.sav");
  // Makes the second save differ from the first, so an overwritten file would be noticed.
  ticks(20);
  int32_t result = 0;
  // The helper returns only whether the limit was set, so the result of the save comes out through
  // the captured variable.
  ASSERT_TRUE(on_a_small_disk([&result] { result = save_game(4); }));
  EXPECT_EQ(result, -1);
  EXPECT_STREQ(quote_texts[122], "GAME NOT SAVED");
  EXPECT_EQ(read_bytes("game4.sav"), old);
  int32_t files = 0;
  for (const auto& entry : fs::directory_iterator(".")) files += entry.is_regular_file();
  // Only the old save may remain; a half-written file under another name would make it two.
  EXPECT_EQ(files, 1);
}

TEST_F(Saves, TheHeaderGivesTheLoadPageItsValuesAndPicture) {
  int32_t count = -1, episode = -1, level = -1, skill = -1;
  // Nothing is saved in slot 6 yet, so the header read fails.
  EXPECT_EQ(read_save_header(6, &count, &episode, &level, &skill), -1);
  game_settings.episode = 0, game_settings.level = 2, game_settings.skill = 3;
  std::strcpy(game_settings.save_slot_names[6], "HARBOUR");
  ASSERT_EQ(save_game(6), 0);
  EXPECT_EQ(read_save_header(6, &count, &episode, &level, &skill), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(episode, 0);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(skill, 3);
  EXPECT_EQ(tile_lock[6141], TILE_LOCK_FIXED);
  // Reading the header also fills tile 6141 with the picture, one byte per pixel.
  EXPECT_EQ(tile_width[6141] * tile_height[6141], SAVE_PICTURE_BYTES);
}

TEST_F(Saves, NamesOfTheSlotsAndOfOtherPlayersRequests) {
  EXPECT_EQ(save_file_name(3), "game3.sav");
  connection_list[0] = 4;
  // The last field decides the name: with 3 it becomes gameC_03.sav, with 0 the slot's plain name
  // is used.
  save_request = {2, 2, 1, 3};
  EXPECT_EQ(save_file_name(2), "gameC_03.sav");
  save_request = {2, 2, 1, 0};
  EXPECT_EQ(save_file_name(2), "game2.sav");
  connection_list[0] = 1;
  // Cleared so that the state, slot and save fields checked below can only come from the call to
  // save_game.
  save_request = {};
  // The menus' multiplayer form asks through the input instead.
  EXPECT_EQ(save_game(static_cast<uint8_t>(~5)), 0);
  EXPECT_EQ(save_request.state, 1);
  // The slot was passed as its complement: ~5 in eight bits is 250, and the complement of 250 is 5
  // again.
  EXPECT_EQ(save_request.slot, 5);
  EXPECT_EQ(save_request.save, 1);
  // Such a call only records the request; no file is written yet.
  EXPECT_FALSE(fs::exists("game5.sav"));
}

}  // namespace
