// The overhead map as the engine draws it: its lines over the 3D view, or
// over the textured map with nothing of the view left.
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

}  // namespace
