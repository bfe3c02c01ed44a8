#pragma once
// A map of the sample archive entered as the game enters a level, worked
// through the real game tick: the player is put where a walk would bring
// him, each tick takes his buttons from the input ring, and the view is drawn
// into a 320 x 200 frame as the game draws it.
#include <vector>

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "engine/engine_startup.h"
#include "engine/geometry.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "game/state_log.h"
#include "player/sector.h"
#include "runtime/grp.h"
#include "tick_fixture.h"
#include "view/frame_view.h"

namespace walk {

inline constexpr uint32_t OPEN = 1u << 29;

// Where a standing player's eye rests above the floor: the standing movement
// leaves an eye within a quarter step of 40 units (10240) where it is; from
// PLAYER_EYE_HEIGHT its first step takes it here. The sprite hangs that far
// below the eye, so it floats the difference above the floor.
inline constexpr int32_t RESTING_EYE = tolmar::PLAYER_EYE_HEIGHT + 256;

class MapWalk : public TickFixture {
 protected:
  void enter(const char* map) {
    using namespace tolmar;
    // The pictures' sizes decide what the use key's search meets.
    // The engine starts before the art (its start forgets the tiles) and
    // draws into a 320 x 200 frame of its own for the views of the walk.
    static bool loaded = group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP") >= 0 && start_engine() == 0 &&
                         load_art_files("tiles000.art") == 0 && set_video_mode(1, 320, 200) == 0;
    ASSERT_TRUE(loaded);
    load_tables_file();
    install_sector_routines();
    install_player_resets();
    ASSERT_TRUE(enter_level_map(map, FLOW_IN_GAME));
  }
  void TearDown() override {
    tolmar::set_actor_services(tolmar::ActorServices{});
    tolmar::set_effector_services(tolmar::EffectorServices{});
    TickFixture::TearDown();
  }
  void tick(uint32_t buttons) {
    using tolmar::tics_run;
    press(0, tics_run, buttons);
    supply(tics_run + 1);
    tolmar::run_game_tic();
  }
  void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) tick(0);
  }
  // Where a walk would have brought the player: his eye above the floor.
  void stand(int32_t x, int32_t y, int16_t yaw) {
    using namespace tolmar;
    PlayerState& p = players[0];
    int16_t sector = p.current_sector;
    find_sector_of_point(x, y, &sector);
    ASSERT_GE(sector, 0);
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.z = p.prev_z = sectors[sector].floor_height - RESTING_EYE;
    p.yaw = p.prev_yaw = yaw;
    p.current_sector = sector;
    set_sprite_position(p.sprite, x, y, sectors[sector].floor_height);
    sprites[p.sprite].ang = yaw;
    sprites[p.sprite].extra = 100;  // alive, whatever the script's maximum
  }
  // The player's view as the frame draws it.
  static std::vector<uint8_t> view() {
    using namespace tolmar;
    draw_view(0, 65536);
    return {frame_pixels, frame_pixels + static_cast<size_t>(frame_width) * frame_height};
  }
  // Pixels of the frame's middle that differ between two views.
  static int32_t changed_in_middle(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t n = 0;
    for (int32_t y = 50; y < 150; ++y)
      for (int32_t x = 100; x < 220; ++x) n += a[y * 320 + x] != b[y * 320 + x];
    return n;
  }
};

}  // namespace walk
