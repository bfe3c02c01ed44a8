/*
 * Gives view tests a known engine state and a list of the drawing calls made from it. SetUp
 * installs the three record functions as the screen calls; each appends a Call to the one vector
 * behind calls(), which tests read directly or through the copies that tiles() and tiles_of()
 * return. The record grows until it is cleared, so a test that wants a single frame empties it
 * just before drawing. The state lives in globals, so SetUp resets it for each test, and
 * load_sample_map can then replace the empty world.
 */
#pragma once
// The presentation over the sample engine in a 320 x 200 frame, with a
// recorder in place of the engine's screen-tile, text and line calls so that
// a test sees each call a frame makes, in order. One player, standing in an
// empty world or a loaded sample map; every flag the view reads cleared.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/interpolation.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/tick_state.h"
#include "engine/automap_bits.h"
#include "engine/game_clock.h"
#include "engine/mapfile.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "platform/input.h"
#include "view/automap.h"
#include "view/frame_view.h"
#include "view/menus.h"
#include "view/message_log.h"
#include "view/overlay_pass.h"
#include "view/screen_calls.h"
#include "view/status_bar.h"
#include "view/view_services.h"

namespace viewtest {

// One record serves all three kinds; the fields a kind does not use stay zero. Coordinates are
// kept as passed, so those of tiles are in 16.16 fixed point.
struct Call {
  enum Kind { tile, text, line } kind;
  int32_t x = 0, y = 0, zoom = 0;
  int16_t angle = 0, tile_number = 0;
  int8_t shade = 0;
  uint8_t remap = 0, flags = 0;
  int32_t cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  int32_t x2 = 0, y2 = 0, colour = 0;
  std::string words;
};

// Returned by reference so that tests can clear it. Being static in an inline function, the vector
// is shared by all sources that include this header and outlives each test.
inline std::vector<Call>& calls() {
  static std::vector<Call> recorded;
  return recorded;
}

inline void record_tile(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade, uint8_t remap,
                        uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
  Call c{Call::tile, {}};
  c.x = x, c.y = y, c.zoom = zoom, c.angle = angle, c.tile_number = tile, c.shade = shade, c.remap = remap;
  c.flags = flags, c.cx1 = cx1, c.cy1 = cy1, c.cx2 = cx2, c.cy2 = cy2;
  calls().push_back(c);
}

// The unnamed number and the font are not kept, so a test cannot check them. The text is copied,
// so the caller may reuse its buffer.
inline void record_text(int32_t x, int32_t y, int32_t colour, int16_t, const char* text, tolmar::EngineFont) {
  Call c{Call::text, {}};
  c.x = x, c.y = y, c.colour = colour, c.words = text;
  calls().push_back(c);
}

inline void record_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  Call c{Call::line, {}};
  c.x = x1, c.y = y1, c.x2 = x2, c.y2 = y2, c.colour = colour;
  calls().push_back(c);
}

// The tile calls of the record, in order.
inline std::vector<Call> tiles() {
  std::vector<Call> out;
  for (const Call& c : calls())
    if (c.kind == Call::tile) out.push_back(c);
  return out;
}

inline std::vector<Call> tiles_of(int16_t tile) {
  std::vector<Call> out;
  for (const Call& c : tiles())
    if (c.tile_number == tile) out.push_back(c);
  return out;
}

class ViewTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    using namespace tolmar;
    EngineTest::SetUp();
    start_sample_engine(1, 320, 200);
    set_screen_calls({&record_tile, &record_text, &record_line});
    set_view_services({});
    // The vector still holds what the test before this one recorded.
    calls().clear();
    game_settings = GameSettings{};
    game_settings.show_messages = 1;
    game_settings.active_camera = -1;
    game_settings.detail_level = 1;
    std::memset(players, 0, sizeof players);
    for (PlayerState& p : players) {
      // Zero is a valid sprite index, so after the memset these need -1 to mean no sprite.
      p.sprite = p.camera_sprite = p.holo_sprite = -1;
      p.screen_palette = base_palette;
    }
    start_player_chain(1);
    local_player = viewed_player = 0;
    reset_sprite_lists();
    std::memset(actor_states, 0, sizeof actor_states);
    sector_count = 0;
    wall_count_total = 0;
    interp_count = 0;
    quake_timer = 0;
    redraw_border = redraw_status_bar = palette_changed = 0;
    // A cache left from another test could match this player's values and keep fields from being
    // drawn.
    status_bar_cache = StatusBarCache{};
    std::memset(message_lines, 0, sizeof message_lines);
    std::memset(message_timers, 0, sizeof message_timers);
    message_bar_y = message_bar_goal = 0;
    std::memset(key_down, 0, sizeof key_down);
    std::memset(automap_sectors_seen, 0, sizeof automap_sectors_seen);
    std::memset(actor_code_by_picture, 0, sizeof actor_code_by_picture);
    mirrors_in_level = 0;
    cloud_count = 0;
    capture_save_screen = drawing_reflection = 0;
    flash_until_clock = 0;
    current_camera_sprite = -1;
    cached_view_range = -1;
    third_person_distance = 65536;
    game_clock.store(1000);
    menu_page = MAIN_MENU_PAGE;
    visible_sprite_count = 0;
  }

  void TearDown() override {
    tolmar::set_screen_calls({});
    tolmar::set_view_services({});
    EngineTest::TearDown();
  }

  // Loads a sample map and stands player 0 at its start with a sprite of his own.
  void load_sample_map(const char* name) {
    using namespace tolmar;
    std::string file = name;
    PlayerState& p = players[0];
    ASSERT_EQ(load_map(file.data(), &p.x, &p.y, &p.z, &p.yaw, &p.current_sector), 0) << name;
    // Previous and current positions are equal, so interpolating between them gives no movement.
    p.prev_x = p.x, p.prev_y = p.y, p.prev_z = p.z, p.prev_yaw = p.yaw;
    p.pitch = p.prev_pitch = 100;
    int16_t own = allocate_sprite(p.current_sector, 10);
    ASSERT_GE(own, 0);
    SpriteRecord& s = sprites[own];
    // This also wipes the sector and status number, so both are set again below to the values
    // passed to allocate_sprite.
    s = SpriteRecord{};
    // Heights grow downwards: adding the eye height puts the sprite below the player's eye.
    s.x = p.x, s.y = p.y, s.z = p.z + PLAYER_EYE_HEIGHT;
    s.picnum = PLAYER_PICTURE;
    s.xrepeat = 42, s.yrepeat = 36, s.cstat = 257;
    s.sector_index = p.current_sector, s.statnum = 10, s.owner_sprite = own, s.extra = 100;
    p.sprite = own;
    actor_states[own].floor_under = sectors[p.current_sector].floor_height;
    actor_states[own].ceiling_under = sectors[p.current_sector].ceiling_height;
    p.floor_z = sectors[p.current_sector].floor_height;
    p.ceiling_z = sectors[p.current_sector].ceiling_height;
  }

  // Reads the frame itself, where screen tiles sent to the recorder leave no mark. The coordinates
  // are not checked and must lie inside the frame.
  static uint8_t pixel(int32_t x, int32_t y) { return tolmar::frame_pixels[tolmar::row_offset[y] + x]; }
};

}  // namespace viewtest
