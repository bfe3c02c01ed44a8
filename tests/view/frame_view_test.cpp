// The frame view: the eye's clamps, the save picture, the mirror, the rooms
// over rooms, the camera behind the player, the border and the visibility.
#include "view/frame_view.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render_settings.h"
#include "engine/screen_tiles.h"
#include "engine/video.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

// Tests here judge a view in two ways: by the pixels left in the frame, which the helpers copy out
// and clear, and by the recorded tile calls. The drawn bits carry over from one draw_view to the
// next, so tests that depend on them set or clear them first.
class FrameView : public ViewTest {
 protected:
  // Copies frame_width pixels from each row through row_offset, so two frames can be compared
  // whole whatever the distance between rows in memory.
  static std::vector<uint8_t> frame() {
    std::vector<uint8_t> f;
    for (int32_t y = 0; y < frame_height; ++y)
      f.insert(f.end(), frame_pixels + row_offset[y], frame_pixels + row_offset[y] + frame_width);
    return f;
  }
  static void clear_frame() {
    for (int32_t y = 0; y < frame_height; ++y) std::memset(frame_pixels + row_offset[y], 0, frame_width);
  }
  // One bit for each tile: tile 13 is bit 5 of byte 1.
  static void mark_drawn(int16_t tile) { tiles_drawn_bits[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7)); }
  static bool drawn(int16_t tile) { return (tiles_drawn_bits[tile >> 3] >> (tile & 7)) & 1; }
};

TEST_F(FrameView, ACameraSpritesPitchIsKeptInItsRange) {
  load_sample_map("TROOM.MAP");
  const int16_t camera = allocate_sprite(players[0].current_sector, 1);
  sprites[camera].x = 2048, sprites[camera].y = 2048, sprites[camera].z = -8192;
  game_settings.active_camera = camera;
  // A pitch out of range does not stop at the value where the range ends: 250 goes to 300 and -5
  // to -100, while 120 stays. The result is written back into the sprite's vel_y, so the camera
  // keeps it after the frame.
  const struct { int16_t pitch, kept; } cases[] = {{250, 300}, {-5, -100}, {120, 120}};
  for (const auto& c : cases) {
    sprites[camera].vel_y = c.pitch;
    draw_view(0, 65536);
    EXPECT_EQ(sprites[camera].vel_y, c.kept) << c.pitch;
  }
}

TEST_F(FrameView, NothingIsDrawnWithTheFullMapOrAHelpPageButTheBorderIsStillRedrawn) {
  load_sample_map("TROOM.MAP");
  game_settings.view_size = 9;
  set_view_window(40, 20, 279, 140);
  // The request has to be served and cleared even on a frame that draws no view; the background
  // tile 1141 shows that it was.
  redraw_border = 1;
  game_settings.map_mode = 2;
  clear_frame();
  draw_view(0, 65536);
  EXPECT_EQ(redraw_border, 0);
  EXPECT_FALSE(tiles_of(1141).empty());
  // This point lies inside the window, where only the view itself would draw. The frame is not
  // cleared again before the help page's turn, so the second check also relies on this one.
  EXPECT_EQ(pixel(160, 80), 0);
  game_settings.map_mode = 0;
  game_settings.help_page = 1;
  draw_view(0, 65536);
  EXPECT_EQ(pixel(160, 80), 0);
}

TEST_F(FrameView, ThePlayersViewFillsTheWindow) {
  load_sample_map("TROOM.MAP");
  clear_frame();
  draw_view(0, 65536);
  // Counts pixels that are no longer 0; more than half the screen has to be covered, since parts
  // of a view may rightly use colour 0.
  int32_t coloured = 0;
  for (uint8_t p : frame()) coloured += p != 0;
  EXPECT_GT(coloured, 320 * 200 / 2);
}

TEST_F(FrameView, AnInvalidSectorSkipsTheView) {
  load_sample_map("TROOM.MAP");
  players[0].current_sector = -1;
  clear_frame();
  draw_view(0, 65536);
  EXPECT_EQ(pixel(160, 100), 0);
}

TEST_F(FrameView, TheSavePictureGoesIntoItsTileAndLeavesTheFrame) {
  load_sample_map("TROOM.MAP");
  clear_frame();
  // The flag asks for one picture: draw_view clears it, so the next call draws to the frame again.
  capture_save_screen = 1;
  draw_view(0, 65536);
  EXPECT_EQ(capture_save_screen, 0);
  EXPECT_EQ(tile_lock[SAVE_PICTURE_TILE], 1);
  // The tile is 100 wide and 160 high, a view of 160 by 100 stored on its side.
  EXPECT_EQ(tile_width[SAVE_PICTURE_TILE], 100);
  EXPECT_EQ(tile_height[SAVE_PICTURE_TILE], 160);
  ASSERT_NE(tile_pixels[SAVE_PICTURE_TILE], nullptr);
  int32_t coloured = 0;
  for (int32_t i = 0; i < SAVE_PICTURE_BYTES; ++i) coloured += tile_pixels[SAVE_PICTURE_TILE][i] != 0;
  EXPECT_GT(coloured, SAVE_PICTURE_BYTES / 2);
  // Every pixel must still be 0, which shows that the view went into the tile and not through the
  // frame.
  for (uint8_t p : frame()) ASSERT_EQ(p, 0);
  EXPECT_EQ(view_x2, 319);  // the frame's window is back
}

TEST_F(FrameView, TheLowDetailViewIsDrawnDoubled) {
  load_sample_map("TROOM.MAP");
  game_settings.detail_level = 0;
  clear_frame();
  draw_view(0, 65536);
  const std::vector<Call> turned = tiles_of(TURNED_VIEW_TILE);
  ASSERT_EQ(turned.size(), 1u);
  // The view is drawn small into a tile of 100 by 160 lying on its side. A quarter turn (512 of
  // 2048) stands it up as 160 by 100, and zoom 131072, twice 65536, makes it 320 by 200.
  EXPECT_EQ(turned[0].zoom, 131072);
  EXPECT_EQ(turned[0].angle, 512);
  EXPECT_EQ(turned[0].flags, 0x46);
  EXPECT_EQ(tile_lock[TURNED_VIEW_TILE], 199);
  EXPECT_EQ(tile_width[TURNED_VIEW_TILE], 100);
  EXPECT_EQ(tile_height[TURNED_VIEW_TILE], 160);
}

TEST_F(FrameView, AMirrorIsDrawnOnlyAfterItWasSeen) {
  load_sample_map("TMIRROR.MAP");
  int16_t wall = -1;
  for (int32_t w = 0; w < wall_count_total; ++w)
    if (walls[w].mask_tile == MIRROR_PICTURE && walls[w].other_sector >= 0) wall = static_cast<int16_t>(w);
  ASSERT_GE(wall, 0);
  mirrors_in_level = 1;
  mirror_wall_of[0] = wall;
  mirror_sector_of[0] = walls[wall].other_sector;
  sectors[walls[wall].other_sector].floor_tile = sectors[walls[wall].other_sector].ceiling_tile = MIRROR_PICTURE;
  // With no bit set, the first frame cannot reflect. Drawing it sets the mirror picture's bit,
  // which lets the second frame draw the reflection, so the test needs two draws from the same
  // place.
  std::memset(tiles_drawn_bits, 0, sizeof tiles_drawn_bits);
  clear_frame();
  draw_view(0, 65536);
  const std::vector<uint8_t> unreflected = frame();
  ASSERT_TRUE(drawn(MIRROR_PICTURE));  // the mirror's room was in view
  clear_frame();
  draw_view(0, 65536);
  EXPECT_NE(frame(), unreflected);
  // The reflection drew the room the player stands in: the next frame sees the mirror again.
  EXPECT_TRUE(drawn(MIRROR_PICTURE));
  // The nearest listed wall decides: one that is no mirror reflects nothing.
  int16_t near_wall = -1;
  for (int32_t w = 0; w < wall_count_total; ++w)
    if (walls[w].x == 0 && walls[w].y == 0) near_wall = static_cast<int16_t>(w);
  ASSERT_GE(near_wall, 0);
  // The mirror's bit is still set here, so a frame without reflection can only come from the
  // choice of wall. The real mirror stays in the list as the second entry, farther away than the
  // plain wall.
  mirrors_in_level = 2;
  mirror_wall_of[1] = wall;
  mirror_sector_of[1] = mirror_sector_of[0];
  mirror_wall_of[0] = near_wall;
  clear_frame();
  draw_view(0, 65536);
  EXPECT_EQ(frame(), unreflected);
}

TEST_F(FrameView, FindSectorWithZTriesNeighboursThenEverySector) {
  load_sample_map("TPORTAL.MAP");
  // Smaller z is higher. At x 6000 a z of -4000 is inside the next room, but -1000 is below its
  // raised floor, so no sector holds the point although x and y fit. The sector is passed by
  // pointer: the start goes in and the answer, or -1, comes out.
  const struct {
    int16_t start;
    int32_t x, y, z;
    int16_t found;
  } cases[] = {
      {0, 1024, 2048, -4000, 0},     // where it was
      {0, 6000, 2048, -4000, 1},     // next door
      {0, 6000, 2048, -1000, -1},    // under the next room's raised floor
      {-1, 10000, 2048, -4000, 2},   // no start: the whole map
      {0, 10000, 2048, -30000, -1},  // above every ceiling
  };
  for (const auto& c : cases) {
    int16_t s = c.start;
    find_sector_with_z(c.x, c.y, c.z, &s);
    EXPECT_EQ(s, c.found) << c.x << "," << c.z;
  }
}

TEST_F(FrameView, TheCameraBehindStopsAtAWallAndSlidesBackOut) {
  load_sample_map("TROOM.MAP");
  PlayerState& p = players[0];
  p.x = 3800;  // the east wall 296 units behind a player facing west
  p.y = 2048;
  const int16_t west = 1024;
  // 65536 is the whole distance. Facing west puts the camera to the east, where the wall at 4096
  // cuts it short.
  third_person_distance = 65536;
  third_person_clock = 1000;
  int32_t x = p.x, y = p.y, z = p.z;
  int16_t sector = p.current_sector;
  place_third_person_camera(p, &x, &y, &z, &sector, west, 100);
  EXPECT_LT(x, 4096);
  EXPECT_GT(x, p.x);
  EXPECT_EQ(sector, p.current_sector);
  const int32_t dropped = third_person_distance;
  EXPECT_LT(dropped, 65536);
  EXPECT_EQ(sprites[p.sprite].cstat, 257);  // put back
  // Free of the wall it grows back 1024 a clock count, up to the whole way.
  p.x = 1024;
  game_clock.store(1010);
  // The call moves these coordinates to the camera, so they must start from the player again.
  x = p.x, y = p.y, z = p.z;
  place_third_person_camera(p, &x, &y, &z, &sector, west, 100);
  // Ten counts have passed since 1000, so the distance gains 10240: 20000 would become 30240. The
  // minimum keeps it from passing the full 65536.
  EXPECT_EQ(third_person_distance, std::min(65536, dropped + 10 * 1024));
  EXPECT_EQ(third_person_clock, 1010);
}

TEST_F(FrameView, ALinkedRoomPassPutsTheWorldBack) {
  load_sample_map("TPORTAL.MAP");
  // The pass may alter both sectors while it draws, so they are copied here and compared byte for
  // byte afterwards.
  const Sector before0 = sectors[0], before1 = sectors[1];
  // All the effectors share hitag 7, which links them across the two rooms; the lotag tells their
  // parts apart. The angle of 512 is what the marker needs to be active.
  auto effector = [](int16_t sector, int16_t lotag, int32_t x, int16_t status) {
    const int16_t i = allocate_sprite(sector, status);
    sprites[i].picnum = 1, sprites[i].lotag = lotag, sprites[i].hitag = 7, sprites[i].x = x, sprites[i].y = 2048;
    sprites[i].ang = 512;
    return i;
  };
  const int16_t marker = effector(0, 42, 1024, 15);
  effector(0, 40, 1024, 3);
  effector(1, 41, 6000, 3);
  effector(0, 43, 1024, 3);
  effector(1, 43, 6000, 3);
  mark_drawn(LINKED_ROOM_PICTURE);
  draw_linked_room_pass(marker, 1024, 2048, -4000, 0, 100, 65536);
  EXPECT_FALSE(drawn(LINKED_ROOM_PICTURE));
  EXPECT_EQ(std::memcmp(&sectors[0], &before0, sizeof before0), 0);
  EXPECT_EQ(std::memcmp(&sectors[1], &before1, sizeof before1), 0);
  // A marker that is not turned to 512 does nothing at all.
  sprites[marker].ang = 0;
  // The bit is set again because the first pass cleared it; finding it still set afterwards shows
  // that the pass left at once.
  mark_drawn(LINKED_ROOM_PICTURE);
  draw_linked_room_pass(marker, 1024, 2048, -4000, 0, 100, 65536);
  EXPECT_TRUE(drawn(LINKED_ROOM_PICTURE));
}

TEST_F(FrameView, VisibilityFadesBackAfterAFlash) {
  load_sample_map("TROOM.MAP");
  game_settings.default_visibility = 512;
  players[0].visibility = 0;
  flash_until_clock = 1032;
  draw_view(0, 65536);
  // Each frame during the flash closes a quarter of the gap to the default: from 0 towards 512
  // that is 128. The shading still reads 0, the value before the step.
  EXPECT_EQ(players[0].visibility, 128);
  EXPECT_EQ(distance_shading, 0);
  players[0].visibility = 508;
  draw_view(0, 65536);
  EXPECT_EQ(players[0].visibility, 508);  // close enough: left as it is
  game_clock.store(1032);
  draw_view(0, 65536);
  // Once the clock reaches flash_until_clock the default is taken directly, which also closes the
  // small gap left at 508.
  EXPECT_EQ(players[0].visibility, 512);
}

TEST_F(FrameView, TheBorderFramesAReducedWindow) {
  game_settings.view_size = 9;
  set_view_window(40, 20, 279, 140);
  draw_view_border();
  const std::vector<Call> corners = tiles_of(3251);
  ASSERT_EQ(corners.size(), 4u);
  // The first corner starts 4 outside the window, 40 - 4 = 36 and 20 - 4 = 16. The opposite one is
  // turned half round and anchored 5 beyond it, 279 + 5 = 284 and 140 + 5 = 145.
  EXPECT_EQ(corners[0].x, 36 << 16);
  EXPECT_EQ(corners[0].y, 16 << 16);
  EXPECT_EQ(corners[2].x, 284 << 16);
  EXPECT_EQ(corners[2].y, 145 << 16);
  EXPECT_EQ(corners[2].angle, 1024);
  for (const Call& c : tiles_of(1141)) {
    EXPECT_EQ(c.flags, 0xD8);
    EXPECT_EQ(c.shade, 8);
    EXPECT_EQ(c.cy2, 165);  // the bar's rows are left to the bar
  }
  const std::vector<Call> edges = tiles_of(3250);
  EXPECT_FALSE(edges.empty());
  // At size 8 the background is still laid, but the window gets no frame pieces.
  game_settings.view_size = 8;
  calls().clear();
  draw_view_border();
  EXPECT_TRUE(tiles_of(3250).empty());
  EXPECT_FALSE(tiles_of(1141).empty());
}

// Drawn for real: the frame stays the marker colour wherever nothing lands.
TEST_F(FrameView, TheBorderStaysOffTheStatusBarAndTheBackgroundStartsUnderTheFragBar) {
  constexpr uint8_t UNTOUCHED = 255;  // the transparent colour: no picture draws it
  struct Case {
    int32_t width, height, view_size, players;
    ClipBox window;
  };
  // Windows whose last edge piece reaches past the frame's rectangle; the
  // second row's frame is that of a game against another player.
  const Case cases[] = {
      {320, 200, 10, 1, {16, 10, 303, 161}},
      {320, 200, 10, 2, {16, 12, 303, 150}},
      {640, 480, 9, 1, {40, 30, 599, 395}},
      {1600, 1200, 11, 5, {100, 110, 1499, 990}},
  };
  set_screen_calls({});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The mode must be set before the fill below, which uses the new frame size and row offsets.
    ASSERT_EQ(set_video_mode(1, c.width, c.height), 0);
    game_settings.view_size = c.view_size;
    game_settings.game_mode = 0;
    start_player_chain(c.players);
    set_view_window(c.window.x1, c.window.y1, c.window.x2, c.window.y2);
    for (int32_t y = 0; y < frame_height; ++y) std::memset(frame_pixels + row_offset[y], UNTOUCHED, frame_width);
    draw_view_border();
    // The bar starts at row 166 of 200, scaled: 398 at 480 rows and 996 at 1200.
    const int32_t bar = frame_height * 166 / 200;
    // One player has no frag bar, two to four have one row of it and five or more have two: 8
    // pixels at 200 rows with two players, 96 at 1200 with five.
    const int32_t top = c.players < 2 ? 0 : frame_height / 25 * (c.players >= 5 ? 2 : 1);
    int32_t on_bar = 0, on_frag_bar = 0;
    for (int32_t x = 0; x < frame_width; ++x) {
      for (int32_t y = bar; y < frame_height; ++y) on_bar += pixel(x, y) != UNTOUCHED;
      for (int32_t y = 0; y < top; ++y) on_frag_bar += pixel(x, y) != UNTOUCHED;
    }
    EXPECT_EQ(on_bar, 0);
    EXPECT_EQ(on_frag_bar, 0);
    // The border's rectangle is drawn right up to its edges.
    const int32_t x2 = std::min(c.window.x2 + 4, frame_width - 1), y2 = std::min(c.window.y2 + 4, bar - 1);
    EXPECT_NE(pixel(x2, y2), UNTOUCHED);
    // Left of the border, the background's first row is its picture's first row.
    const int32_t left = c.window.x1 - 4;
    // Copied before the frame is wiped. The same background tile is then drawn from the top of the
    // screen, clipped to one row, as the reference: if the background started at row 0 under the
    // frag bar, row top would show a later row of the picture.
    const std::vector<uint8_t> laid(frame_pixels + row_offset[top], frame_pixels + row_offset[top] + left);
    for (int32_t y = 0; y < frame_height; ++y) std::memset(frame_pixels + row_offset[y], UNTOUCHED, frame_width);
    draw_screen_tile(0, 0, 65536, 0, 1141, 8, 0, 0xD8, 0, 0, frame_width - 1, 0);
    EXPECT_EQ(laid, std::vector<uint8_t>(frame_pixels, frame_pixels + left));
  }
}

TEST_F(FrameView, APausedGameOrADeadPlayerShowsTheTicksEnd) {
  load_sample_map("TROOM.MAP");
  // The last argument of draw_view is how far the tick has run: 65536 shows the current position
  // and 0 the previous one, here 512 away, so the two frames must differ.
  players[0].prev_x = players[0].x - 512;
  draw_view(0, 65536);
  const std::vector<uint8_t> tick_end = frame();
  draw_view(0, 0);
  EXPECT_NE(frame(), tick_end);
  game_settings.paused = 1;
  draw_view(0, 0);
  EXPECT_EQ(frame(), tick_end);
  // Unpaused first, so that the death angle alone has to bring the tick's end.
  game_settings.paused = 0;
  players[0].death_angle = 1;
  draw_view(0, 0);
  EXPECT_EQ(frame(), tick_end);
}

}  // namespace
