// The menu framework (cursor, slider, big font, page rule) and the pages,
// run one frame at a time over the sample engine with the game flow's calls
// recorded.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "actors/gamedef_tables.h"
#include "engine/tiles.h"
#include "player/local_input.h"
#include "runtime/blocks.h"
#include "player/sector_anims.h"
#include "sound/sound_settings.h"
#include "view/fonts.h"
#include "view/frame_view.h"
#include "view/menu_services.h"
#include "view/net_setup.h"
#include "view/text_entry.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using viewtest::calls;
using viewtest::tiles_of;

struct Sent {
  // One packet as handed to send_packet. The bytes are copied out of the pointer and length pair,
  // so the record stays valid after the call returns.
  int32_t dest;
  std::vector<uint8_t> bytes;
};

// Works in both directions. The lists and levels_begun collect what the menus asked of the game
// flow, while edit_answer, typed and last_slot are set by a test beforehand to steer what the
// recorders answer. last_slot is also overwritten when the menus set it.
struct FlowRecord {
  std::vector<Sent> sent;
  std::vector<int32_t> saves, loads;
  std::vector<std::array<int32_t, 3>> new_games;
  int32_t levels_begun = 0;
  std::vector<std::string> exits;
  int16_t edit_answer = 0;
  std::string typed;  // what the editor types into its line on its frame
  int32_t last_slot = -1;
};

// The recorders are lambdas without captures, so they need a place with static lifetime to write
// to. The record therefore outlives a single test, and SetUp has to replace it.
FlowRecord& flow() {
  static FlowRecord record;
  return record;
}

// Builds the services by value, so a test can take the result, replace one member and install it
// with set_menu_services. Members not assigned here, such as lock_password_matches and
// write_file_block, keep their defaults.
MenuServices recording_services() {
  MenuServices s{};
  s.start_new_game = [](uint8_t e, uint8_t l, uint8_t k) { flow().new_games.push_back({e, l, k}); };
  s.begin_level = [](uint8_t) { ++flow().levels_begun; };
  s.exit_game_with_message = [](const char* text) { flow().exits.push_back(text); };
  s.edit_text_line = [](int16_t, int16_t, char* text, int16_t max_length, int16_t) -> int16_t {
    // strncat appends at most the room left and then a terminator, so text needs max_length + 1
    // bytes and must not already be longer than max_length. With "AB" and a limit of 7, up to five
    // more characters go in.
    std::strncat(text, flow().typed.c_str(), static_cast<size_t>(max_length) - std::strlen(text));
    // Typed text is used up by one call. Otherwise a test that runs a second frame to finish the
    // line would append the same text again.
    flow().typed.clear();
    return flow().edit_answer;
  };
  s.save_game = [](uint8_t slot) -> int32_t {
    flow().saves.push_back(slot);
    return 0;
  };
  s.load_saved_game = [](uint8_t slot) -> int32_t {
    flow().loads.push_back(slot);
    return 0;
  };
  // A result of 0 means the header was read, and the fixed values stand in for its contents. A
  // test that needs an unreadable slot installs a version that returns 1.
  s.read_save_header = [](int32_t, int32_t* e, int32_t* l, int32_t* k, int32_t* p) -> int32_t {
    *e = 1, *l = 2, *k = 3, *p = 1;
    return 0;
  };
  s.last_save_slot = [] { return flow().last_slot; };
  s.set_last_save_slot = [](int32_t slot) { flow().last_slot = slot; };
  s.send_packet = [](int32_t dest, const uint8_t* bytes, int32_t length) {
    flow().sent.push_back({dest, std::vector<uint8_t>(bytes, bytes + length)});
  };
  return s;
}

class MenuTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    flow() = FlowRecord{};
    set_menu_services({});
    set_menu_services(recording_services());
    // The menu state is global, so remembered rows, the previous page and mouse input from an
    // earlier test would otherwise change which row a page starts on.
    std::memset(menu_cursor_saved, 0, sizeof menu_cursor_saved);
    menu_cursor = 0;
    menu_prev_page = -1;
    menu_mouse_buttons = 0;
    menu_mouse_y = 0;
    menu_slider_row = 0;
    input_state().mouse_buttons = 0;
    game_settings.player_count = 1;
    players[0].flow_flags = FLOW_MENU;
  }
  void TearDown() override {
    set_menu_services({});
    ViewTest::TearDown();
  }

  // Writes the page and row directly. set_menu_page would instead pick the remembered row and
  // reset the previous page, so tests use this when they need an exact starting row.
  static void open_page(int32_t page, int16_t cursor = 0) {
    menu_page = page;
    menu_cursor = cursor;
  }
  // One menu frame with the keys given down (and no others).
  static void frame(std::initializer_list<uint8_t> keys = {}) {
    // Clearing the keys first makes each call a new press: frame({28}) twice is Enter pressed
    // twice. Mouse buttons are left alone, so a button stays held across frames until a test
    // releases it. The call log is cleared too, so tile checks after this see one frame's drawing.
    std::memset(key_down, 0, sizeof key_down);
    for (uint8_t k : keys) key_down[k] = 1;
    calls().clear();
    run_menus();
  }
};

// With no choice made, the probe returns -2 minus the row the cursor ends on. Up from row 0 of 6
// wraps to row 5 and gives -7. Rows are never negative, so this stays at -2 or below and cannot be
// confused with -1, the answer for going back.
TEST_F(MenuTest, CursorMovesWrapWithinTheList) {
  const struct {
    int16_t from;
    uint8_t key;
    int32_t rows;
    int16_t to;
  } cases[] = {
      {0, 90, 6, 5},  // up on the first row: the last
      {5, 106, 6, 0}, // down on the last row: the first
      {2, 99, 6, 1},  {2, 100, 6, 3}, {3, 72, 10, 2}, {3, 80, 10, 4},
      {9, 0, 6, 0},  // a row left by a longer list starts at the top
      {-3, 0, 6, 0},
  };
  for (const auto& c : cases) {
    std::memset(key_down, 0, sizeof key_down);
    menu_cursor = c.from;
    // Key 0 in the table means no key is pressed. Those cases check that an out-of-range row is
    // put back to 0 without input.
    if (c.key) key_down[c.key] = 1;
    EXPECT_EQ(probe_menu_cursor(46, 31, 15, c.rows), -2 - c.to) << c.from << " key " << int(c.key);
    EXPECT_EQ(menu_cursor, c.to);
    if (c.key) EXPECT_EQ(key_down[c.key], 0) << "the key is taken";
  }
}

TEST_F(MenuTest, UpAndDownInOneFrameBothApply) {
  menu_cursor = 0;
  key_down[90] = key_down[106] = 1;
  // Up from 0 wraps to 5 and Down then wraps to 0, so the result is row 0 and -2. Had only one key
  // counted, the cursor would be on 5 or 1.
  EXPECT_EQ(probe_menu_cursor(160, 67, 16, 6), -2);
  EXPECT_EQ(menu_cursor, 0);
}

TEST_F(MenuTest, MouseMovementStepsTheCursorAndClicksChooseOnce) {
  menu_cursor = 2;
  // One unit beyond -8192 is enough for a step up, from row 2 to row 1, which returns -3. The
  // movement is then zeroed, so the extra unit is not carried into the next frame.
  menu_mouse_y = -8193;
  EXPECT_EQ(probe_menu_cursor(160, 67, 16, 6), -3);
  EXPECT_EQ(menu_cursor, 1);
  EXPECT_EQ(menu_mouse_y, 0);
  // A left click held over three frames chooses the row once.
  open_page(MENU_OPTIONS, 0);
  set_mouse_button(0, true);
  frame();
  EXPECT_EQ(game_settings.detail_level, 0);
  frame();
  frame();
  EXPECT_EQ(game_settings.detail_level, 0) << "held, not clicked again";
  set_mouse_button(0, false);
  // A frame has to run with the button up, so that the next press counts as a new click and not as
  // the old one still held.
  frame();
  set_mouse_button(0, true);
  frame();
  EXPECT_EQ(game_settings.detail_level, 1);
}

TEST_F(MenuTest, ChoosingAndGoingBack) {
  menu_cursor = 3;
  key_down[28] = 1;
  // A choice returns the plain row number, here 3, and takes the key so that the same press cannot
  // also act on the page it opens.
  EXPECT_EQ(probe_menu_cursor(160, 67, 16, 6), 3);
  EXPECT_EQ(key_down[28], 0);
  key_down[1] = 1;
  EXPECT_EQ(probe_menu_cursor(160, 67, 16, 6), -1);
  EXPECT_EQ(key_down[1], 0);
  // A question has no rows: Enter is row 0, nothing is -2, never -1.
  EXPECT_EQ(probe_menu_cursor(186, 124, 0, 0), -2);
  // With no rows, wrapping upwards would put the cursor on -1, and -2 - (-1) is -1, which callers
  // read as going back. The result has to stay -2 for a question to remain open.
  key_down[90] = 1;
  EXPECT_EQ(probe_menu_cursor(186, 124, 0, 0), -2);
}

TEST_F(MenuTest, TheCursorIsDrawnBesideTheRow) {
  menu_cursor = 2;
  calls().clear();
  probe_menu_cursor(160, 67, 16, 6);
  auto spun = viewtest::tiles();
  // A list centred at x 160 gets a cursor on both sides, 110 to the left and right. Positions are
  // in 16.16 fixed point. Row 2 with a spacing of 16 lies 32 below the first row, and the cursor
  // sits 4 higher: 67 + 32 - 4 = 95.
  ASSERT_EQ(spun.size(), 2u);
  EXPECT_EQ(spun[0].x, 50 << 16);
  EXPECT_EQ(spun[1].x, 270 << 16);
  EXPECT_EQ(spun[0].y, (67 + 32 - 4) << 16);
  calls().clear();
  probe_menu_cursor(46, 31, 15, 10);
  spun = viewtest::tiles();
  ASSERT_EQ(spun.size(), 1u);
  // A list that is not centred gets one cursor, placed left of the text by the width of tile 2820
  // plus a gap of 4.
  EXPECT_EQ(spun[0].x, (46 - tile_width[2820] - 4) << 16);
}

// The menus' cursor and the line editor's cursor pulse alike: shade
// 4 - (sine of angle (clock & 127) x 16) >> 11, once round in 128 counts.
TEST_F(MenuTest, TheMenuAndLineEditorCursorsShareOnePulse) {
  struct Case {
    int32_t clock;
    int8_t shade;
  };
  // Clock 32 is a quarter turn: the sine term is 8 and the shade 4 - 8 = -4. Clock 96 gives -8 and
  // so 12. 160 & 127 is 32 again, hence -4. 1000 & 127 is 104, whose negative term is rounded down
  // to -8 by the shift, so the shade is 12 as at the lowest point.
  for (Case c : {Case{0, 4}, Case{16, -1}, Case{32, -4}, Case{64, 4}, Case{96, 12}, Case{160, -4}, Case{1000, 12}}) {
    SCOPED_TRACE(c.clock);
    game_clock.store(c.clock);
    // Picks the cursor's animation tiles out of the call log by number, so text and background
    // drawn in the same frame do not count.
    auto cursor_shades = [] {
      std::vector<int8_t> shades;
      for (const viewtest::Call& t : viewtest::tiles())
        if (t.tile_number >= 2813 && t.tile_number <= 2819) shades.push_back(t.shade);
      return shades;
    };
    open_page(MAIN_MENU_PAGE);
    frame();
    EXPECT_EQ(menu_cursor_shade, c.shade);
    EXPECT_EQ(cursor_shades(), (std::vector<int8_t>{c.shade, c.shade})) << "both cursors of the centred list";
    calls().clear();
    char line[8] = "AB";
    typing_message = 2;
    // Calls the line editor itself, not the recorder installed as the edit_text_line service. The
    // limit of 7 leaves room for the terminator in the 8-byte buffer.
    EXPECT_EQ(edit_text_line(160, 100, line, 7, 0), 0);
    EXPECT_EQ(cursor_shades(), std::vector<int8_t>{c.shade}) << "the line editor's cursor";
  }
}

TEST_F(MenuTest, PageChangesTakeTheirRememberedRows) {
  // Distinct values show which remembered row a page takes: page 50 uses entry 0, page 0 uses
  // entry 3, and 300, 351 and 363 share entry 2. The other pages start on a fixed row.
  menu_cursor_saved[0] = 4, menu_cursor_saved[2] = 7, menu_cursor_saved[3] = 2;
  const struct {
    int32_t page;
    int16_t cursor;
  } cases[] = {{50, 4}, {0, 2}, {300, 7}, {351, 7}, {363, 7}, {110, 1}, {200, 0}, {2003, 0}, {990, 0}};
  for (const auto& c : cases) {
    // Any value other than -1 will do. It shows that the page change really resets the previous
    // page.
    menu_prev_page = 5;
    EXPECT_EQ(set_menu_page(c.page), c.cursor) << c.page;
    EXPECT_EQ(menu_page, c.page);
    EXPECT_EQ(menu_prev_page, -1);
  }
  menu_cursor = 6, menu_prev_page = 6;
  EXPECT_EQ(set_menu_page(1006), 6);
  EXPECT_EQ(menu_prev_page, 6) << "a load confirmation keeps the slot's preview";
}

TEST_F(MenuTest, BigFontCentresByItsMeasuringGlyphs) {
  int32_t measured = 0;
  // Repeats the font's own measuring: a space counts 5, a letter its tile's width less 1, so
  // neighbouring glyphs overlap by one pixel.
  for (char c : std::string("NEW GAME")) measured += c == ' ' ? 5 : tile_width[2940 + (c - 'A')] - 1;
  calls().clear();
  const int32_t end = draw_big_font_text(160, 67, 0, 0, "NEW GAME");
  auto glyphs = viewtest::tiles();
  ASSERT_EQ(glyphs.size(), 7u);
  // An x of 160 asks for centring, and the text is centred within 310 rather than placed at x. The
  // space draws no tile, so the eight characters give seven glyphs.
  EXPECT_EQ(glyphs[0].x, ((310 - measured) >> 1) << 16);
  EXPECT_EQ(glyphs[0].y, 55 << 16);
  EXPECT_EQ(glyphs[0].tile_number, 2940 + ('N' - 'A'));
  EXPECT_GT(end, glyphs.back().x >> 16);
  // Spaces only: drawn from (310 - 5 x count) / 2, nothing shown.
  calls().clear();
  // The return value is the x where the text ends, even when nothing is drawn: (310 - 15) / 2 is
  // 147, and three spaces of 5 bring it to 162.
  EXPECT_EQ(draw_big_font_text(160, 67, 0, 0, "   "), (310 - 15) / 2 + 15);
  EXPECT_TRUE(viewtest::tiles().empty());
  // A colon is measured by one glyph and drawn with another; lower case as upper.
  calls().clear();
  // Any x other than 160 is taken as the left edge. The fifth argument is 1 so that the remap
  // passed on to the tiles can be told from the default.
  draw_big_font_text(10, 67, 0, 1, "a:9");
  glyphs = viewtest::tiles();
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].tile_number, 2940);
  EXPECT_EQ(glyphs[1].tile_number, 3007);
  EXPECT_EQ(glyphs[2].tile_number, 2939);
  EXPECT_EQ(glyphs[0].remap, 1);
  EXPECT_EQ(big_font_text_width(":"), tile_width[3006] - 1);
}

TEST_F(MenuTest, SlidersStopAtTheirEnds) {
  int16_t size = 60;
  key_down[107] = 1;
  // The step is -4, so Left adds 4 and Right takes 4 away: 60 becomes 64, and a second press stays
  // there. Further down, 3 - 4 would be -1 and is held at 0.
  draw_menu_slider(247, 76, &size, -4, 1, 0, 0);
  EXPECT_EQ(size, 64) << "the reversed slider's left end";
  // The slider takes the key when it uses it, so each press has to be set again.
  key_down[107] = 1;
  draw_menu_slider(247, 76, &size, -4, 1, 0, 0);
  EXPECT_EQ(size, 64);
  size = 3;
  key_down[108] = 1;
  draw_menu_slider(247, 76, &size, -4, 1, 0, 0);
  EXPECT_EQ(size, 0);
  int16_t gamma = 60;
  key_down[108] = 1;
  calls().clear();
  // A step of 8 from 60 would reach 68, and the value stops at 63. The knob is drawn at the
  // slider's x plus 1 plus the new value, so it shows the change in the same frame.
  draw_menu_slider(247, 91, &gamma, 8, 1, 0, 0);
  EXPECT_EQ(gamma, 63);
  EXPECT_EQ(key_down[108], 0);
  ASSERT_EQ(tiles_of(2490).size(), 1u);
  EXPECT_EQ(tiles_of(2490)[0].x, (247 + 1 + 63) << 16);
  gamma = 5;
  key_down[108] = 1;
  // The fifth argument is 0 here, which makes the slider ignore the key.
  draw_menu_slider(247, 91, &gamma, 8, 0, 0, 0);
  EXPECT_EQ(gamma, 5) << "inactive";
}

TEST_F(MenuTest, MainMenuRowsOpenTheirPages) {
  const struct {
    int16_t row;
    int32_t page;
  } cases[] = {{0, MENU_EPISODE}, {1, MENU_OPTIONS}, {2, MENU_LOAD}, {4, MENU_CREDITS}, {5, MENU_QUIT}};
  for (const auto& c : cases) {
    open_page(MENU_MAIN, c.row);
    frame({28});
    EXPECT_EQ(menu_page, c.page) << c.row;
    // The chosen row is remembered, so returning to the main menu through set_menu_page puts the
    // cursor back on it.
    EXPECT_EQ(menu_cursor_saved[SAVED_MAIN], c.row);
  }
  // Row 3 opens no page. It leaves the game through the flow service with a message of one space.
  open_page(MENU_MAIN, 3);
  frame({28});
  ASSERT_EQ(flow().exits.size(), 1u);
  EXPECT_EQ(flow().exits[0], " ");
}

TEST_F(MenuTest, ASinglePlayerGameStartsFromTheSkillPage) {
  open_page(MENU_EPISODE, 1);
  frame({28});
  EXPECT_EQ(menu_page, MENU_SKILL);
  EXPECT_EQ(menu_cursor, 1);
  EXPECT_EQ(game_settings.episode_choice, 1);
  // A leftover count of 3 shows that starting from the skill page puts the player count back to 1.
  game_settings.player_count = 3;
  menu_cursor = 3;
  frame({28});
  ASSERT_EQ(flow().new_games.size(), 1u);
  // The skill passed on is the row plus one, so row 3 becomes 4. The episode is the row chosen on
  // the page before, and the level is the first, 0.
  EXPECT_EQ(flow().new_games[0], (std::array<int32_t, 3>{1, 0, 4}));
  EXPECT_EQ(flow().levels_begun, 1);
  EXPECT_EQ(game_settings.enemy_respawn_choice, 1);
  EXPECT_EQ(game_settings.player_count, 1);
  EXPECT_EQ(pending_start_sound, 226);
}

TEST_F(MenuTest, QuitQuestionAnswers) {
  open_page(MENU_QUIT);
  frame({21});
  ASSERT_EQ(flow().exits.size(), 1u);
  // Two players in a level: the first yes only asks the others.
  flow().exits.clear();
  start_player_chain(2);
  players[0].flow_flags = FLOW_MENU | FLOW_IN_GAME;
  quit_request = 0;
  // The key differs from the one above: both 21 and 57 answer yes. With a second player in the
  // chain, yes only sets the request and its timeout, and no exit is recorded.
  frame({57});
  EXPECT_TRUE(flow().exits.empty());
  EXPECT_EQ(quit_request, 1);
  EXPECT_EQ(quit_timeout, 1000 + 120);
  quit_request = 0;
  // No: the menus close.
  frame({49});
  // Only the menu flag is dropped. The game in progress keeps its own flag, and the pending
  // timeout is withdrawn.
  EXPECT_EQ(players[0].flow_flags, FLOW_IN_GAME);
  EXPECT_EQ(quit_timeout, 0);
}

TEST_F(MenuTest, CreditsCycleBothWays) {
  open_page(MENU_CREDITS);
  const struct {
    uint8_t key;
    // The pages 990 to 992 form a ring. From 992, key 108 goes on to 990, and from there key 90
    // goes back to 992.
    int32_t page;
  } steps[] = {{106, 991}, {28, 992}, {108, 990}, {90, 992}, {107, 991}, {72, 990}};
  for (const auto& s : steps) {
    frame({s.key});
    EXPECT_EQ(menu_page, s.page);
    // Each page's picture is tile page + 1514, so page 990 shows tile 2504. The key is handled
    // before drawing, so the new picture appears in the frame of the press.
    EXPECT_EQ(tiles_of(static_cast<int16_t>(s.page + 1514)).size(), 1u);
  }
  frame({1});
  EXPECT_EQ(menu_page, MENU_MAIN);
}

TEST_F(MenuTest, TiltingRunsOffOnFullAndBack) {
  game_settings.tilt_view = 2;
  open_page(MENU_OPTIONS, 2);
  frame({28});
  EXPECT_EQ(game_settings.tilt_view, -1);
  frame({28});
  EXPECT_EQ(game_settings.tilt_view, 2);
  // The screen-size slider follows Left on its row.
  game_settings.view_size = 8;
  menu_cursor = 3;
  // The screen-size slider is reversed: Left adds 4, taking 8 to 12.
  frame({107});
  EXPECT_EQ(game_settings.view_size, 12);
}

TEST_F(MenuTest, ShowingTheSoundPageRoundsTheVolumes) {
  fx_device = music_device = 0;
  sound_toggle = music_toggle = 1;
  // Showing the page rounds a volume down to a multiple of 4 without any key: 255 becomes 252, 182
  // becomes 180, and 180 is already one.
  fx_volume = 255, music_volume = 180;
  open_page(MENU_SOUND);
  frame();
  EXPECT_EQ(fx_volume, 252);
  EXPECT_EQ(music_volume, 180);
  music_volume = 182;
  frame();
  EXPECT_EQ(music_volume, 180);
  // Without an effects device the talk row is inert.
  fx_device = 13;
  voice_toggle = 1;
  menu_cursor = 4;
  frame({28});
  EXPECT_EQ(voice_toggle, 1);
}

// A wall's extra holds the picture to return to on unlocking. Locking exchanges picnum only, so
// unlocking can restore 1289 from extra. It does so only where the wall still shows the exchanged
// picture and extra is not negative.
TEST_F(MenuTest, TheParentalLockExchangesWallPictures) {
  wall_count_total = 3;
  walls[0].picnum = 1289, walls[0].extra = 1289;
  walls[1].picnum = 1280, walls[1].extra = 1280;
  walls[2].picnum = 1298, walls[2].extra = -1;
  // The walls are listed as animated walls so that the exchange finds them.
  animated_wall_count = 3;
  for (int16_t i = 0; i < 3; ++i) animated_walls[i].wall = i;
  game_settings.adult_lock = 0;
  open_page(MENU_PARENTAL_LOCK);
  frame({28});
  EXPECT_EQ(game_settings.adult_lock, 1);
  EXPECT_EQ(walls[0].picnum, 268);
  EXPECT_EQ(walls[1].picnum, 1293);
  EXPECT_EQ(walls[2].picnum, 268);
  walls[1].picnum = 358;  // changed since: kept
  frame({28});            // no password: unlocked at once
  EXPECT_EQ(game_settings.adult_lock, 0);
  EXPECT_EQ(walls[0].picnum, 1289);
  EXPECT_EQ(walls[1].picnum, 358);
  EXPECT_EQ(walls[2].picnum, 268) << "a negative extra keeps the picture";
  // The count is global, so it is cleared to keep these walls from reaching later tests.
  animated_wall_count = 0;
}

TEST_F(MenuTest, AWrongPasswordKeepsTheLock) {
  MenuServices s = recording_services();
  // The stored text only makes the page ask for a password. Whether the typed text fits is decided
  // by this service alone.
  s.lock_password_matches = [](const char* typed) { return std::string(typed) == "OPEN"; };
  set_menu_services(s);
  std::strcpy(game_settings.lock_password, "stored");
  game_settings.adult_lock = 1;
  open_page(MENU_PARENTAL_LOCK);
  frame({28});
  EXPECT_EQ(menu_page, MENU_PASSWORD_ENTRY);
  flow().edit_answer = 1;
  flow().typed = "SHUT";
  frame();
  EXPECT_EQ(game_settings.adult_lock, 1);
  EXPECT_EQ(menu_page, MENU_PARENTAL_LOCK);
  menu_cursor = 1;
  frame({28});
  // edit_answer is still 1, so the next frame finishes the line at once. The recorder appends to
  // the text it is given, so this attempt matches only if the page starts with an empty line and
  // not with the failed one.
  flow().typed = "OPEN";
  frame();
  EXPECT_EQ(game_settings.adult_lock, 0);
}

TEST_F(MenuTest, SavingIntoAnEmptySlotNamesItAndSaves) {
  std::memset(game_settings.save_slot_names, 0, sizeof game_settings.save_slot_names);
  players[0].flow_flags = FLOW_MENU | FLOW_IN_GAME;
  open_page(MENU_SAVE, 3);
  frame({28});
  // An empty slot goes straight to the naming page, whose number is the base plus the slot. The
  // cursor stays on the slot's row.
  EXPECT_EQ(menu_page, MENU_SAVE_NAME + 3);
  EXPECT_EQ(menu_cursor, 3);
  flow().typed = "TEST";
  // The editor answers 0 on this frame, so the text reaches the slot's name but nothing is saved
  // yet. The save follows on the next frame, when it answers 1.
  frame();
  EXPECT_STREQ(game_settings.save_slot_names[3], "TEST");
  flow().edit_answer = 1;
  frame();
  EXPECT_EQ(flow().saves, std::vector<int32_t>{3});
  EXPECT_EQ(flow().last_slot, 3);
  EXPECT_EQ(players[0].flow_flags, FLOW_IN_GAME);
  // The slot is listed; loading it asks first, then loads it.
  players[0].flow_flags = FLOW_MENU;
  open_page(MENU_LOAD, 3);
  frame({28});
  EXPECT_EQ(menu_page, MENU_LOAD_CONFIRM + 3);
  frame({21});
  EXPECT_EQ(flow().loads, std::vector<int32_t>{3});
  // Only the menu flag was set before, so loading has to both close the menus and mark the player
  // as in a game.
  EXPECT_EQ(players[0].flow_flags, FLOW_IN_GAME);
}

TEST_F(MenuTest, ASlotWhoseHeaderCannotBeReadShowsEmpty) {
  MenuServices s = recording_services();
  s.read_save_header = [](int32_t, int32_t*, int32_t*, int32_t*, int32_t*) -> int32_t { return 1; };
  set_menu_services(s);
  std::strcpy(game_settings.save_slot_names[0], "BROKEN");
  players[0].flow_flags = FLOW_MENU | FLOW_IN_GAME;
  open_page(MENU_SAVE, 0);
  // Drawing the list is what reads the header and clears the name. This frame has to come before
  // Enter, which then finds the slot empty and skips the overwrite question.
  frame();
  EXPECT_EQ(game_settings.save_slot_names[0][0], 0);
  frame({28});
  EXPECT_EQ(menu_page, MENU_SAVE_NAME) << "overwritten without a question";
}

// A slot file's start as saving writes it: version, player count, name.
void write_slot_file(const std::string& path, uint32_t version, const char* name) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this helper only, so the calling test carries on after it.
  ASSERT_TRUE(f);
  // The version is stored low byte first. Only its two low bytes are written, so it has to stay
  // below 65536: 116 becomes 116, 0, 0, 0.
  const uint8_t v[4] = {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8), 0, 0};
  const uint8_t count[4] = {1, 0, 0, 0};
  char text[19] = {};
  // strncpy adds no terminator when the name fills the array, so names must have at most 18
  // characters. Shorter ones are padded with zeros.
  std::strncpy(text, name, sizeof text);
  // The three fields are separate compressed blocks, and the reader depends on this order and
  // these sizes.
  EXPECT_TRUE(write_compressed_blocks(v, 4, 1, f).ok());
  EXPECT_TRUE(write_compressed_blocks(count, 4, 1, f).ok());
  EXPECT_TRUE(write_compressed_blocks(text, 19, 1, f).ok());
  std::fclose(f);
}

TEST_F(MenuTest, SlotNamesAreReadUntilAFileOfAnotherVersion) {
  std::memset(game_settings.save_slot_names, 0, sizeof game_settings.save_slot_names);
  write_slot_file(file("game0.sav"), 116, "FIRST");
  std::FILE* damaged = std::fopen(file("game1.sav").c_str(), "wb");
  std::fputs("not a saved game at all", damaged);
  std::fclose(damaged);
  // A hex escape takes in as many hex digits as follow. It ends here because R is not one; a
  // letter from A to F in its place would become part of the escape.
  write_slot_file(file("game2.sav"), 116, "BELL\x07RING");
  write_slot_file(file("game3.sav"), 116, "TEST");
  write_slot_file(file("game5.sav"), 115, "OLDER");
  write_slot_file(file("game7.sav"), 116, "LATER");
  read_save_slot_names();
  EXPECT_STREQ(game_settings.save_slot_names[0], "FIRST");
  EXPECT_STREQ(game_settings.save_slot_names[1], "") << "a damaged file is an empty slot";
  EXPECT_STREQ(game_settings.save_slot_names[2], "BELL") << "only the printable start";
  EXPECT_STREQ(game_settings.save_slot_names[3], "TEST");
  EXPECT_STREQ(game_settings.save_slot_names[5], "");
  EXPECT_STREQ(game_settings.save_slot_names[7], "") << "reading stopped at the other version";
  // The list shows the names in the small font, one row per slot.
  calls().clear();
  draw_save_slot_list();
  EXPECT_EQ(tiles_of(2495).size(), 10u);
  const auto t = tiles_of(static_cast<int16_t>(SMALL_FONT_BASE + 'T'));
  ASSERT_FALSE(t.empty());
  // The last T drawn belongs to "TEST" in slot 3, as the later slots are empty. Rows are 12 apart
  // starting at 48, so its y is 84.
  EXPECT_EQ(t.back().y, (48 + 12 * 3) << 16);
}

// A load the game flow refuses leaves the question open with the reason
// under it; Y held on it asks once, and leaving the page takes the reason
// away.
TEST_F(MenuTest, ARefusedLoadSaysWhyOnThePageAndHeldYAsksOnce) {
  MenuServices s = recording_services();
  s.load_saved_game = [](uint8_t slot) -> int32_t {
    flow().loads.push_back(slot);
    // The flow names the reason by quote number and returns nonzero. The menu then has to stay
    // open and draw that quote.
    menu_notice_quote = 114;
    return 1;
  };
  set_menu_services(s);
  // The quote table is shared by all tests, so the original text is kept here and put back at the
  // end.
  char kept[QUOTE_BYTES];
  std::memcpy(kept, quote_texts[114], QUOTE_BYTES);
  // The text contains a Z so that one glyph is enough to find it. The check before the key press
  // confirms that the page draws no Z of its own.
  std::strcpy(quote_texts[114], "ZEBRA SAVE REFUSED");
  std::strcpy(game_settings.save_slot_names[2], "SLOT");
  const int16_t z = static_cast<int16_t>(PROPORTIONAL_FONT_BASE + 'Z');
  for (int32_t page : {MENU_LOAD_CONFIRM + 2, MENU_QUICK_LOAD}) {
    flow().loads.clear();
    // The quick-load page takes its slot from here, while the confirmation page has it in its
    // number. Both therefore try to load slot 2.
    flow().last_slot = 2;
    players[0].flow_flags = FLOW_MENU | FLOW_IN_GAME;
    set_menu_page(page);
    frame();
    EXPECT_TRUE(viewtest::tiles_of(z).empty()) << page;
    // Y pressed and held for five frames.
    std::memset(key_down, 0, sizeof key_down);
    key_down[21] = 1;
    // Runs the menus directly, because frame() would press the key anew each time. The key is set
    // once and then left as the menus leave it, so a single recorded load shows that the refusal
    // is not retried.
    for (int32_t i = 0; i < 5; ++i) {
      calls().clear();
      run_menus();
    }
    EXPECT_EQ(flow().loads, std::vector<int32_t>{2}) << page;
    EXPECT_EQ(menu_page, page);
    EXPECT_TRUE(players[0].flow_flags & FLOW_MENU) << page;
    const auto notice = viewtest::tiles_of(z);
    ASSERT_FALSE(notice.empty()) << page;
    EXPECT_EQ(notice.front().y >> 16 >= 108 && notice.front().y >> 16 <= 126, true) << (notice.front().y >> 16);
    set_menu_page(MENU_LOAD);
    EXPECT_EQ(menu_notice_quote, -1);
  }
  std::memcpy(quote_texts[114], kept, QUOTE_BYTES);
}

// The save page keeps the picture of the game in the save-screen file
// through the game flow's one file writer.
TEST_F(MenuTest, TheSavePageWritesItsPictureThroughTheFileWriter) {
  // Static because the lambda below captures nothing. Static values survive the test, so they are
  // cleared before use.
  static std::string written_name;
  static std::vector<uint8_t> written;
  written_name.clear();
  written.clear();
  MenuServices s = recording_services();
  s.write_file_block = [](const char* name, const void* block, int32_t length) -> int32_t {
    written_name = name;
    const auto* bytes = static_cast<const uint8_t*>(block);
    written.assign(bytes, bytes + length);
    return 0;
  };
  set_menu_services(s);
  // Without a level the view leaves the picture as it was: a pattern.
  uint8_t* picture = tile_pixels[SAVE_PICTURE_TILE];
  // Uses the existing tile only if it has pixels and is large enough for the fill below; otherwise
  // a fixed tile is made for it.
  if (!picture || tile_width[SAVE_PICTURE_TILE] * tile_height[SAVE_PICTURE_TILE] < SAVE_PICTURE_BYTES)
    picture = make_fixed_tile(SAVE_PICTURE_TILE, 100, 160);
  ASSERT_NE(picture, nullptr);
  // Neighbouring bytes differ by 7 modulo 256, so a shifted or partly copied picture fails the
  // comparison.
  for (int32_t i = 0; i < SAVE_PICTURE_BYTES; ++i) picture[i] = static_cast<uint8_t>(i * 7);
  players[0].flow_flags = FLOW_MENU | FLOW_IN_GAME;
  open_page(MENU_SAVE_PREPARE);
  frame();
  EXPECT_EQ(menu_page, MENU_SAVE);
  EXPECT_EQ(written_name, "tolmar.tmp");
  ASSERT_EQ(written.size(), size_t{SAVE_PICTURE_BYTES});
  ASSERT_NE(tile_pixels[SAVE_PICTURE_TILE], nullptr);
  // Compares with the tile's current pixels instead of the pointer taken earlier, as the tile's
  // memory may have been replaced while the page ran.
  EXPECT_EQ(std::memcmp(written.data(), tile_pixels[SAVE_PICTURE_TILE], SAVE_PICTURE_BYTES), 0);
}

TEST_F(MenuTest, QuickLoadWithoutASlotSaysSoAndCloses) {
  flow().last_slot = -1;
  open_page(MENU_QUICK_LOAD);
  frame();
  EXPECT_EQ(menu_page, MENU_NO_QUICK_SLOT);
  // The message has to stay open on a frame without keys and close only when one is pressed.
  frame();
  EXPECT_TRUE(players[0].flow_flags & FLOW_MENU);
  frame({28});
  EXPECT_FALSE(players[0].flow_flags & FLOW_MENU);
}

TEST_F(MenuTest, TheNetSetUpRowsCycle) {
  game_settings.episode_choice = 0, game_settings.level_choice = 5;
  next_net_level();
  EXPECT_EQ(game_settings.level_choice, 6);
  next_net_level();
  // Levels count from 0, so 6 is the seventh and the next step wraps to 0.
  EXPECT_EQ(game_settings.level_choice, 0) << "seven levels in the first episode";
  game_settings.level_choice = 6;
  next_net_episode();
  EXPECT_EQ(game_settings.level_choice, 6);
  game_settings.episode_choice = 3, game_settings.level_choice = 8;
  // Episode 3 wraps to episode 0, where level 8 does not exist, so the level falls back to 0. The
  // change just before kept level 6, which exists in the next episode too.
  next_net_episode();
  EXPECT_EQ(game_settings.episode_choice, 0);
  EXPECT_EQ(game_settings.level_choice, 0);
  game_settings.skill_choice = 0, game_settings.no_enemies_choice = 0;
  // Pairs of skill and no-enemies. The row steps through skills 0 to 3, then to no enemies with
  // skill 0, then back to skill 0 with enemies, which makes a ring of five settings.
  const int32_t expected[][2] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 0}, {1, 0}};
  for (const auto& e : expected) {
    next_net_monsters();
    EXPECT_EQ(game_settings.skill_choice, e[0]);
    EXPECT_EQ(game_settings.no_enemies_choice, e[1]);
  }
}

TEST_F(MenuTest, StartingANetGameTellsEachOtherPlayerOnce) {
  start_player_chain(3);
  // The local player is in the middle of the chain, so the sending loop has to skip it and still
  // reach player 2. The packets are expected for 0 and 2, each once.
  local_player = 1;
  players[1].flow_flags = FLOW_MENU;
  game_settings.player_count = 3;
  game_settings.game_mode_choice = 0, game_settings.skill_choice = 3;
  game_settings.episode_choice = 1, game_settings.level_choice = 4;
  game_settings.show_markers_choice = 1;
  open_page(MENU_NET_SETUP, 7);
  frame({28});
  ASSERT_EQ(flow().sent.size(), 2u);
  EXPECT_EQ(flow().sent[0].dest, 0);
  EXPECT_EQ(flow().sent[1].dest, 2);
  const std::vector<uint8_t> message = {5, 4, 1, 4, 0, 1, 1, 1, 0, 1, 0};
  EXPECT_EQ(flow().sent[0].bytes, message);
  EXPECT_EQ(flow().sent[1].bytes, message);
  EXPECT_EQ(flow().new_games.size(), 1u);
  // The test never sets this choice itself. Starting in game mode 0 turns it on.
  EXPECT_EQ(game_settings.item_respawn_choice, 1);
  // With no user map its row is grey and does nothing.
  flow().sent.clear();
  open_page(MENU_NET_SETUP, 6);
  frame({28});
  EXPECT_TRUE(flow().sent.empty());
  // The fixture and the other tests work with player 0 as the local one, so the global is put
  // back.
  local_player = 0;
}

}  // namespace
