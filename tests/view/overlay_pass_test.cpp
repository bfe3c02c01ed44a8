// The overlay pass: Escape and the menus, the help page, the crosshair, the
// camera's frame, the palette tints, the map's titles and the frame rate.
#include "view/overlay_pass.h"

#include "actors/gamedef_tables.h"
#include "engine/palette.h"
#include "gamesound/taunts.h"
#include "runtime/cache.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

class OverlayPass : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    load_sample_map("TROOM.MAP");
    game_settings.view_size = 3;  // nothing of the bar in the record
    input_on = 1;
    // The counters are static and outlive a test, so they are set afresh for each one.
    update_calls = 0;
    ViewServices s{};
    s.input_enabled = [] { return input_on; };
    s.set_input_enabled = [](uint8_t on) { input_on = on; };
    // A value unlike the other clocks used here: finding 996 in game_clock afterwards shows that
    // the resume took it from this service.
    s.last_tic_clock = [] { return 996; };
    s.update_view_window = [] { ++update_calls; };
    set_view_services(s);
  }
  // Static because the service lambdas capture nothing and so have no test object to reach
  // through.
  static inline uint8_t input_on = 1;
  static inline int32_t update_calls = 0;
};

TEST_F(OverlayPass, EscapeOpensTheMenusOnTheInGamePage) {
  players[0].flow_flags = FLOW_IN_GAME;
  viewed_player = 0;
  key_down[1] = 1;
  draw_overlay(65536);
  // The key is cleared as it is used, otherwise the same press would close the menus again on the
  // next frame.
  EXPECT_EQ(key_down[1], 0);
  EXPECT_NE(players[0].flow_flags & FLOW_MENU, 0);
  EXPECT_EQ(menu_page, 50);
  EXPECT_EQ(input_on, 0);
}

TEST_F(OverlayPass, EscapeClosesTheMenusUpToPageFiftyAndResumesFromTheLastSample) {
  players[0].flow_flags = FLOW_MENU | FLOW_IN_GAME;
  menu_page = 51;
  key_down[1] = 1;
  // The menus are not run here: the pending menus would quit.
  players[0].flow_flags |= FLOW_MESSAGE_ENTRY;
  // The key stays down across both draws. Page 51 leaves it alone, and once the page is 50 the
  // same press closes the menus.
  draw_overlay(65536);
  EXPECT_EQ(key_down[1], 1);  // page 51 keeps it for itself
  menu_page = 50;
  draw_overlay(65536);
  EXPECT_EQ(key_down[1], 0);
  EXPECT_EQ(players[0].flow_flags & FLOW_MENU, 0);
  EXPECT_EQ(input_on, 1);
  // The game clock and the third-person clock both restart from the last sample, so time spent in
  // the menus is not counted as game time.
  EXPECT_EQ(game_clock.load(), 996);
  EXPECT_EQ(third_person_clock, 996);
  EXPECT_EQ(third_person_distance, 65536);
  EXPECT_EQ(tile_lock[SAVE_PICTURE_TILE], 199);
  EXPECT_EQ(update_calls, 1);
}

TEST_F(OverlayPass, TheHelpPageCoversEverythingAndEscapeClosesIt) {
  game_settings.help_page = 1;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  draw_overlay(65536);
  const std::vector<Call> t = tiles();
  // A single tile in the record means the overlay stops after the help page and draws no
  // crosshair, messages or map.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].tile_number, 3280);
  EXPECT_EQ(t[0].flags, 90);
  key_down[1] = 1;
  // Switched off first, so that the 1 found below can only come from closing the page.
  input_on = 0;
  draw_overlay(65536);
  EXPECT_EQ(game_settings.help_page, 0);
  EXPECT_EQ(input_on, 1);
  EXPECT_EQ(game_clock.load(), 996);
  EXPECT_EQ(update_calls, 1);
}

TEST_F(OverlayPass, TheCrosshairFollowsTheLookOffset) {
  game_settings.show_crosshair = 1;
  players[0].look_offset = 40;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  draw_overlay(65536);
  const std::vector<Call> c = tiles_of(2523);
  ASSERT_EQ(c.size(), 1u);
  // Half the look offset is taken from the middle of the 320-wide screen: 160 - 40 / 2 = 140, in
  // 16.16 fixed point.
  EXPECT_EQ(c[0].x, 140 << 16);
  EXPECT_EQ(c[0].y, 100 << 16);
  EXPECT_EQ(c[0].flags, 3);
  EXPECT_EQ(c[0].cx2, view_x2);
  // The record grows from draw to draw. Without clearing it, the first frame's crosshair would
  // still be found.
  calls().clear();
  game_settings.map_mode = 1;
  draw_overlay(65536);
  EXPECT_TRUE(tiles_of(2523).empty());
}

TEST_F(OverlayPass, ACameraShowsItsFrameOrStaticWhenBroken) {
  const int16_t camera = allocate_sprite(0, 1);
  players[0].camera_sprite = camera;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  // The clock is pinned because the flags of the static are worked out from it.
  game_clock.store(16);
  draw_overlay(65536);
  EXPECT_EQ(tiles_of(2482).size(), 1u);
  EXPECT_EQ(tiles_of(2483).size(), 3u);
  EXPECT_EQ(tiles_of(2484).size(), 1u);
  EXPECT_EQ(tiles_of(2483)[1].flags, 6);
  // A nonzero first temporary marks the camera as broken, which replaces its frame with static.
  actor_states[camera].script_temps[0] = 1;
  calls().clear();
  draw_overlay(65536);
  const std::vector<Call> noise = tiles_of(351);
  EXPECT_EQ(noise.size(), 7u * 4u);
  // At clock 16 this is (32 & 0x30) | 2 = 34. The clock part changes the tiles' flags over time,
  // which makes the static flicker.
  EXPECT_EQ(noise[0].flags, ((16 * 2) & 0x30) | 2);
}

TEST_F(OverlayPass, ATintFlashesThePaletteAndTheNextFrameLoadsItBack) {
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  players[0].tint_amount = 64;
  players[0].tint_color[0] = 63;
  players[0].tint_color[1] = players[0].tint_color[2] = 0;
  draw_overlay(65536);
  EXPECT_EQ(palette_changed, 1);
  uint8_t tinted[4];
  // Copied now because the next draw writes over display_palette.
  std::memcpy(tinted, display_palette[0], 4);
  players[0].tint_amount = 0;
  draw_overlay(65536);
  // The untinted frame reloads the palette itself and leaves the flag at 0, so the flag alone does
  // not tell that the colours went back. The comparison below does.
  EXPECT_EQ(palette_changed, 0);
  EXPECT_NE(std::memcmp(tinted, display_palette[0], 4), 0);
}

TEST_F(OverlayPass, TheFullMapShowsTheTitlesAndMarksTheSeenSectors) {
  std::snprintf(episode_titles[0], TITLE_BYTES, "E");
  std::snprintf(level_titles[0], TITLE_BYTES, "L");
  game_settings.map_mode = 2;
  game_settings.view_size = 3;
  players[0].map_zoom = 2048;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  draw_overlay(65536);
  // One bit per sector, eight to a byte: bit 0 of byte 0 is sector 0.
  EXPECT_EQ(automap_sectors_seen[0] & 1, 1);
  const std::vector<Call> e = tiles_of(3039 + 'E'), l = tiles_of(3039 + 'L');
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(e[0].x, 1 << 16);
  // The episode's title stands at 153 and the level's 6 units below it at 159. The tile of a
  // character is the font's base plus its code.
  EXPECT_EQ(e[0].y, 153 << 16);
  EXPECT_EQ(l[0].y, 159 << 16);
  EXPECT_FALSE(tiles_of(MAP_ARROW_PICTURE).empty());
}

TEST_F(OverlayPass, TheFrameRateSkipsAFrameInTheSameClockCountButMovesOn) {
  game_settings.show_frame_rate = 1;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  // The present clock is 1000, so each slot claims a frame 120 counts ago and whichever slot is
  // read gives the same rate.
  std::fill(std::begin(frame_rate_clocks), std::end(frame_rate_clocks), 1000 - 120);
  frame_rate_index = 0;
  draw_overlay(65536);
  ASSERT_EQ(calls().back().kind, Call::text);
  EXPECT_EQ(calls().back().words, "16");  // 1920 / 120
  EXPECT_EQ(frame_rate_index, 1);
  // Slot 1 is read next and now equals the present clock. The difference of 0 cannot divide 1920,
  // so no rate is drawn, but the index must still advance or the display would stay on this slot.
  frame_rate_clocks[1] = 1000;
  calls().clear();
  draw_overlay(65536);
  for (const Call& c : calls()) EXPECT_NE(c.kind, Call::text);
  EXPECT_EQ(frame_rate_index, 2);
}

TEST_F(OverlayPass, CoordinatesListThePlayersState) {
  game_settings.show_coordinates = 1;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  players[0].x = 1234;
  draw_overlay(65536);
  std::vector<std::string> lines;
  for (const Call& c : calls())
    if (c.kind == Call::text) lines.push_back(c.words);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "X= 1234");
  // rfind from position 0 matches only at the start, so this checks the label and leaves the value
  // open.
  EXPECT_EQ(lines[10].rfind("THOLD= ", 0), 0u);
}

TEST_F(OverlayPass, TheCacheDisplayListsOnlyTheHeldEntriesThenTheTaunts) {
  // The cache keeps the handles and locks after the test: they outlive it.
  static uint8_t* held = nullptr;
  static uint8_t* loose = nullptr;
  static uint8_t held_lock, loose_lock;
  // The two values lie on either side of the display's limit: 201 is listed as held, 199 is left
  // out. The taunt locks below, 250 and 199, test the same split.
  held_lock = 201, loose_lock = 199;
  cache_allocate(&held, 4096, &held_lock);
  cache_allocate(&loose, 2048, &loose_lock);
  ASSERT_NE(held, nullptr);
  taunt_cache_locks[3] = 250;
  taunt_cache_locks[4] = 199;
  calls().clear();
  draw_cache_debug();
  // Cleared before the checks, so that a failed assertion does not leave the taunts locked for
  // later tests.
  taunt_cache_locks[3] = taunt_cache_locks[4] = 0;
  std::vector<Call> lines;
  for (const Call& c : calls())
    if (c.kind == Call::text) lines.push_back(c);
  ASSERT_GE(lines.size(), 2u);
  int32_t held_lines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].x, 0);
    // Lines follow each other 6 units apart with no gap, so a skipped entry must not use up a row.
    EXPECT_EQ(lines[i].y, static_cast<int32_t>(6 * i));
    // Other held entries may be in the cache as well, so the test looks for its own line by size
    // and lock and does not count the lines.
    if (lines[i].words.find("Leng:4096, Lock:201") != std::string::npos) ++held_lines;
    EXPECT_EQ(lines[i].words.find("Lock:199"), std::string::npos);
  }
  EXPECT_EQ(held_lines, 1);
  EXPECT_EQ(lines.back().words, "VRK Locked 3:");
  held_lock = loose_lock = 1;
}

}  // namespace
