// The overhead map as the engine draws it: its lines over the 3D view, or
// over the textured map with nothing of the view left.
#include "engine/geometry.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

class MapPicture : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    set_screen_calls({});  // the engine draws
    load_sample_map("TPORTAL.MAP");
    automap_sectors_seen[0] = 0x7;
    players[0].map_zoom = 512;
    players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  }
  std::vector<uint8_t> frame_after(uint8_t map_mode) {
    game_settings.map_mode = map_mode;
    draw_view(0, 65536);
    draw_overlay(65536);
    std::vector<uint8_t> f;
    for (int32_t y = 0; y < frame_height; ++y)
      f.insert(f.end(), frame_pixels + row_offset[y], frame_pixels + row_offset[y] + frame_width);
    return f;
  }
  static int32_t count(const std::vector<uint8_t>& f, uint8_t colour) {
    return static_cast<int32_t>(std::count(f.begin(), f.end(), colour));
  }
};

TEST_F(MapPicture, LinesLieOverTheViewOrOverTheTexturedMap) {
  const std::vector<uint8_t> view = frame_after(0), over_view = frame_after(1), full = frame_after(2);
  // The walls' colour, drawn through the identity shade row.
  EXPECT_GT(count(over_view, MAP_WALL_COLOUR), count(view, MAP_WALL_COLOUR) + 200);
  int32_t changed = 0;
  for (size_t i = 0; i < view.size(); ++i) changed += view[i] != over_view[i];
  EXPECT_LT(changed, static_cast<int32_t>(view.size()) / 10);  // the view still shows
  int32_t different = 0;
  for (size_t i = 0; i < view.size(); ++i) different += view[i] != full[i];
  EXPECT_GT(different, static_cast<int32_t>(view.size()) / 2);  // the full map replaces it
  EXPECT_GT(count(full, MAP_WALL_COLOUR), 200);
}

// Walking the first level's hall, arch and armoury leaves all of them on the
// map: the overlay pass marks each room the player stands in, with the open
// rooms beside it, and the marks stay. Seen from the armoury, far out, the
// walk's map has the hall's and the arch's walls besides the armoury's.
TEST_F(MapPicture, RoomsWalkedThroughStayOnTheMap) {
  struct Stop {
    int32_t x, y;
  };
  const Stop hall{3072, 3072}, arch{6400, 3072}, armoury{8704, 3072};
  auto stand = [](const Stop& at) {
    PlayerState& p = players[0];
    p.x = p.prev_x = at.x, p.y = p.prev_y = at.y;
    find_sector_of_point(p.x, p.y, &p.current_sector);
    sprites[p.sprite].x = p.x, sprites[p.sprite].y = p.y;
  };
  auto map_from_armoury = [&](const std::vector<Stop>& walk) {
    load_sample_map("E1L1.MAP");
    players[0].map_zoom = 96;
    players[0].yaw = players[0].prev_yaw = 0;
    for (const Stop& at : walk) {
      stand(at);
      frame_after(0);
    }
    stand(armoury);
    return frame_after(2);
  };
  const int32_t walked = count(map_from_armoury({hall, arch, armoury}), MAP_WALL_COLOUR);
  const int32_t dropped_in = count(map_from_armoury({armoury}), MAP_WALL_COLOUR);
  EXPECT_GT(walked, dropped_in * 2);
}

// The lines over the view stand out: the sample levels' views hardly draw
// with their colour (the art never does; a tinted shade may land on it), so
// the lines are not lost in the walls.
TEST_F(MapPicture, TheSampleLevelsViewsHardlyDrawWithTheLinesColour) {
  for (const char* level : {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) {
    load_sample_map(level);
    players[0].map_zoom = 512;
    const std::vector<uint8_t> view = frame_after(0), over_view = frame_after(1);
    EXPECT_LT(count(view, MAP_WALL_COLOUR), 64) << level;
    EXPECT_GT(count(over_view, MAP_WALL_COLOUR), 200) << level;
  }
}

}  // namespace
