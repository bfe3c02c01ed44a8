// The sample episode's doors, lifts and switches, worked by the Open button
// through the real game tick on each of its three levels, with the views
// the player sees before and after (the rooms as tools/sampledata's
// EPISODE.md lays them out).
#include <algorithm>
#include <utility>
#include <vector>

#include "actors/gamedef_tables.h"
#include "actors/pictures.h"
#include "game/saves.h"
#include "game/view_hooks.h"
#include "level_fixture.h"
#include "map_walk_fixture.h"
#include "view/menu_services.h"
#include "view/menus.h"
#include "view/view_services.h"

namespace {

using namespace tolmar;
using walk::OPEN;
using walk::RESTING_EYE;

constexpr int16_t NORTH = 512, EAST = 0;

class EpisodeWalk : public walk::MapWalk {
 protected:
  // Beacon Shaft: from the beacon hall's floor the player walks north off
  // its edge into the deep shaft.
  static constexpr int16_t SHAFT = 6;
  void walk_into_shaft() {
    stand(9728, 3584, NORTH);
    for (int32_t n = 0; n < 120 && players[0].current_sector != SHAFT; ++n) {
      input_ring[input_ring_row(tics_run)][0].move_y = 2048;
      tick(0);
    }
    ASSERT_EQ(players[0].current_sector, SHAFT);
  }
  // Ticks until the player's body has no health left; false after `limit`.
  bool ticks_until_dead(int32_t limit) {
    for (int32_t n = 0; n < limit; ++n) {
      if (sprites[players[0].sprite].extra <= 0) return true;
      tick(0);
    }
    return sprites[players[0].sprite].extra <= 0;
  }
};

// Harbour Gate: the hall's door to the yard, the lift up to the ledge, and
// the yard's switch that opens the shutter through its activator.
TEST_F(EpisodeWalk, HarbourGatesDoorLiftAndShutter) {
  enum : int16_t { DOOR = 3, YARD = 5, LIFT = 6, LEDGE = 7, SHUTTER = 10 };
  enter("E1L1.MAP");
  stand(3072, 5632, NORTH);
  ticks(30);
  std::vector<uint8_t> shut = view();
  tick(OPEN);
  EXPECT_LT(sectors[DOOR].ceiling_height, 0) << "the door starts up at once";
  ticks(120);
  EXPECT_EQ(sectors[DOOR].ceiling_height, sectors[0].ceiling_height) << "open to the hall's ceiling";
  EXPECT_GT(changed_in_middle(shut, view()), 120 * 100 / 2) << "the yard shows through the door";

  stand(8704, 8704, NORTH);
  ASSERT_EQ(players[0].current_sector, LIFT);
  tick(OPEN);
  ticks(120);
  EXPECT_EQ(sectors[LIFT].floor_height, sectors[LEDGE].floor_height) << "raised to the ledge";
  EXPECT_EQ(players[0].z, sectors[LEDGE].floor_height - RESTING_EYE) << "carrying the player";

  stand(1792, 11776, NORTH);
  ASSERT_EQ(players[0].current_sector, YARD);
  ASSERT_EQ(sectors[SHUTTER].ceiling_height, 0);
  tick(OPEN);
  ticks(120);
  EXPECT_LT(sectors[SHUTTER].ceiling_height, -8192) << "the switch opened the shutter";
}

// Pump Works: the splitting door, the elevator to the gallery, the access
// pad that wants the blue card before it opens the exit door, and the
// viewscreen that shows the pump room's camera.
TEST_F(EpisodeWalk, PumpWorksSplittingDoorElevatorPadAndViewscreen) {
  enum : int16_t { HALL = 0, DOOR = 2, ELEVATOR = 7, GALLERY = 8, EXIT_DOOR = 10 };
  enter("E1L2.MAP");
  stand(5632, 2048, EAST);
  tick(OPEN);
  ticks(120);
  EXPECT_EQ(sectors[DOOR].floor_height, 0) << "the lower half parts down";
  EXPECT_EQ(sectors[DOOR].ceiling_height, -24576) << "the upper half parts up";

  stand(7680, 4608, NORTH);
  ASSERT_EQ(players[0].current_sector, ELEVATOR);
  tick(OPEN);
  ticks(120);
  EXPECT_EQ(sectors[ELEVATOR].floor_height, sectors[GALLERY].floor_height) << "up to the gallery";
  EXPECT_EQ(players[0].z, sectors[GALLERY].floor_height - RESTING_EYE) << "carrying the player";

  stand(12288, 5632, EAST);
  ASSERT_EQ(players[0].current_sector, GALLERY);
  players[0].key_cards = 0;
  tick(OPEN);
  ticks(60);
  EXPECT_EQ(sectors[EXIT_DOOR].ceiling_height, sectors[EXIT_DOOR].floor_height) << "no card, no door";
  players[0].key_cards = KEY_CARD_BLUE;
  tick(OPEN);
  ticks(150);
  EXPECT_LT(sectors[EXIT_DOOR].ceiling_height, sectors[EXIT_DOOR].floor_height) << "the card opened it";

  stand(3072, 3584, NORTH);
  ASSERT_EQ(players[0].current_sector, HALL);
  ticks(30);
  std::vector<uint8_t> hall = view();
  tick(OPEN);
  ASSERT_GE(players[0].camera_sprite, 0) << "looking through the camera";
  EXPECT_EQ(sprites[players[0].camera_sprite].picnum, CAMERA_PICTURE);
  ticks(2);
  EXPECT_GT(changed_in_middle(hall, view()), 120 * 100 / 2) << "the pump room seen from the camera";
}

// Pump Works' mirror: the reflection is drawn in the frames after one that
// showed the mirror, over the mirror's own (empty) picture, and it holds the
// player's own body, which his first-person view leaves out.
TEST_F(EpisodeWalk, PumpWorksMirrorReflectsTheHallAndThePlayer) {
  constexpr int16_t AT_MIRROR = 1536, AWAY = 512;
  enter("E1L2.MAP");
  // The full-detail view draws straight into the frame (the low-detail one
  // goes through a picture that keeps what the last view left in it).
  game_settings.detail_level = 1;
  stand(3072, 1024, AT_MIRROR);
  ticks(30);
  auto filled_view = [](uint8_t fill) {
    std::fill(frame_pixels, frame_pixels + static_cast<size_t>(frame_width) * frame_height, fill);
    return view();
  };
  // The pixels a view leaves as they were: those that differ between two
  // draws of the same view into frames filled differently.
  struct Drawn {
    std::vector<uint8_t> picture;
    int32_t undrawn = 0;
  };
  auto draw_twice = [&] {
    Drawn d{filled_view(254), 0};
    const std::vector<uint8_t> other = filled_view(255);
    for (size_t i = 0; i < other.size(); ++i) d.undrawn += other[i] != d.picture[i];
    return d;
  };
  (void)view();
  const Drawn reflected = draw_twice();
  // The reflected view's rows end where the mirror's wall does, give or
  // take a pixel of rounding at its bottom edge.
  EXPECT_LE(reflected.undrawn, 2) << "the reflection fills the mirror";
  // Turned away for a frame, the next one facing it has no reflection yet.
  players[0].yaw = players[0].prev_yaw = AWAY;
  (void)view();
  players[0].yaw = players[0].prev_yaw = AT_MIRROR;
  const std::vector<uint8_t> unreflected = filled_view(255);
  EXPECT_GT(std::count(unreflected.begin(), unreflected.end(), 255), 120 * 50) << "a mirror not seen before";
  EXPECT_EQ(draw_twice().picture, reflected.picture) << "the same reflection from the next frame on";
  // Without his body the reflection changes in the middle, where he stands.
  sprites[players[0].sprite].cstat |= 0x8000;
  const Drawn no_body = draw_twice();
  sprites[players[0].sprite].cstat &= ~0x8000;
  EXPECT_LE(no_body.undrawn, 2);
  EXPECT_GT(changed_in_middle(reflected.picture, no_body.picture), 200) << "the player is not in the mirror";
}

// Pump Works' wing: the shot-down ceiling stays up until the barrel under it
// is blown up, and then comes down on the floor with its quote.
TEST_F(EpisodeWalk, PumpWorksWingCeilingComesDownWhenItsBarrelIsBlownUp) {
  constexpr int16_t ROOM = 18;  // the wing's fifth room: the door is 12, the hall 13
  enter("E1L2.MAP");
  ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
  game_settings.show_messages = 1;
  enter("E1L2.MAP");
  int16_t barrel = -1;
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = sprites[i];
    if (s.statnum < MAX_STATUS && s.picnum == EXPLOSIVE_BARREL_PICTURE && s.hitag == 78) barrel = i;
  }
  ASSERT_GE(barrel, 0);
  ASSERT_EQ(sprites[barrel].sector_index, ROOM);
  const int32_t up = sectors[ROOM].ceiling_height;
  ticks(60);
  EXPECT_EQ(sectors[ROOM].ceiling_height, up) << "waits for the blast";
  EXPECT_EQ(players[0].quote_number, 0);
  actor_states[barrel].hit_weapon_picture = PLAYER_PICTURE;
  actor_states[barrel].hit_damage = 100;
  // Its fuse burns a few ticks; the ceiling starts down when the blast comes.
  for (int32_t n = 0; n < 120 && players[0].quote_number != 8; ++n) tick(0);
  EXPECT_EQ(players[0].quote_number, 8) << "the ceiling's quote";
  EXPECT_GT(sectors[ROOM].ceiling_height, up) << "starting down";
  ticks(300);
  EXPECT_EQ(sectors[ROOM].ceiling_height, sectors[ROOM].floor_height) << "down on the floor";
}

// Beacon Shaft: the door on a timer shuts by itself after it opened, and
// the level-end switch ends the level.
TEST_F(EpisodeWalk, BeaconShaftsTimedDoorAndLevelEndSwitch) {
  enum : int16_t { DOOR = 4 };
  enter("E1L3.MAP");
  stand(7424, 2048, EAST);
  tick(OPEN);
  ticks(60);
  EXPECT_LT(sectors[DOOR].ceiling_height, -8192) << "open";
  ticks(300);
  EXPECT_EQ(sectors[DOOR].ceiling_height, 0) << "shut again by its timer";

  stand(13824, 2048, EAST);
  tick(OPEN);
  ticks(2);
  EXPECT_EQ(players[0].flow_flags, FLOW_LEVEL_DONE);
}

// The shaft is deep enough that its landing kills whoever falls in.
TEST_F(EpisodeWalk, BeaconShaftsDeepShaftKillsOnLanding) {
  enter("E1L3.MAP");
  ASSERT_NO_FATAL_FAILURE(walk_into_shaft());
  const PlayerState& p = players[0];
  const int32_t floor = sectors[SHAFT].floor_height;
  ASSERT_EQ(floor, 458752);
  ASSERT_LT(p.z, floor / 8) << "still near the top";
  ASSERT_TRUE(ticks_until_dead(3000));
  EXPECT_GT(p.z, floor - 2 * RESTING_EYE) << "killed on landing, not on the way down";
  EXPECT_GT(p.fall_count, 0);
  ticks(5);
  EXPECT_TRUE(player_is_dead(p));
}

// In a game of several, a dead player presses Open and comes back at one of
// the level's start spots with full health.
TEST_F(EpisodeWalk, ADeadPlayerComesBackWithOpenInAGameOfSeveral) {
  // The body's script brings him back: the sample script compiled first.
  enter("E1L3.MAP");
  ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
  start(2);
  enter("E1L3.MAP");
  ASSERT_NO_FATAL_FAILURE(walk_into_shaft());
  ASSERT_TRUE(ticks_until_dead(3000));
  ticks(30);
  const PlayerState& p = players[0];
  ASSERT_TRUE(player_is_dead(p)) << "dead until he asks";
  EXPECT_EQ(p.current_sector, SHAFT);
  tick(OPEN);
  ticks(2);
  EXPECT_FALSE(player_is_dead(p));
  EXPECT_EQ(sprites[p.sprite].extra, max_health);
  EXPECT_EQ(p.current_sector, 0) << "the start room";
  // The level's start and its three player starts.
  const std::vector<std::pair<int32_t, int32_t>> spots = {{1024, 2048}, {1024, 512}, {1024, 3584}, {3072, 3584}};
  EXPECT_NE(std::find(spots.begin(), spots.end(), std::make_pair(p.x, p.y)), spots.end()) << p.x << "," << p.y;
}

// Alone, a dead player stays dead until he presses Open; then the body's
// script sends him where the game's own slot says: to the question whether
// to load his last save when he saved in this game, else to the level's start.
TEST_F(EpisodeWalk, AloneADeadPlayersOpenAsksToLoadHisSaveOrStartsTheLevelAgain) {
  enter("E1L1.MAP");
  ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
  const ViewServices view = view_services();
  const MenuServices menus = menu_services();
  install_view_hooks();  // the game's own slots, the last save among them
  struct Case {
    int32_t saved;  // what the save page leaves in last_save_slot
    uint8_t flow;
    int32_t page;
  };
  for (Case c : {Case{-1, FLOW_RESTART, 0}, Case{3, FLOW_MENU, MENU_QUICK_LOAD}}) {
    SCOPED_TRACE(c.saved);
    enter("E1L1.MAP");
    last_save_slot = c.saved;
    menu_page = 0;
    PlayerState& p = players[0];
    p.flow_flags = FLOW_IN_GAME;
    sprites[p.sprite].extra = 0;
    ticks(60);
    ASSERT_TRUE(player_is_dead(p));
    EXPECT_EQ(p.flow_flags, FLOW_IN_GAME) << "dead until he asks";
    tick(OPEN);
    EXPECT_EQ(p.flow_flags, c.flow);
    EXPECT_EQ(menu_page, c.page);
  }
  last_save_slot = -1;
  set_view_services(view);
  set_menu_services(menus);
}

// Each level of the episode starts quiet and safe: a player who stands still
// where it puts him sees no message and keeps his health for ten seconds.
TEST_F(EpisodeWalk, EachLevelStartsQuietAndSafe) {
  enter("E1L1.MAP");
  ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
  game_settings.show_messages = 1;
  for (const char* map : {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) {
    SCOPED_TRACE(map);
    enter(map);
    const PlayerState& p = players[0];
    for (int32_t n = 1; n <= 300; ++n) {
      tick(0);
      ASSERT_EQ(p.quote_number, 0) << "tick " << n << ": " << quote_texts[p.quote_number & 127];
      ASSERT_EQ(sprites[p.sprite].extra, max_health) << "tick " << n;
    }
  }
}

// Each level's wing: Open raises the door in the south wall of its room,
// and the player steps into the wing's hall, whose rooms move (their walls
// and heights change from tick to tick): by themselves, or in the second
// level when he shuts the ceiling door of its door-lights room with Open.
TEST_F(EpisodeWalk, EachWingsDoorOpensOntoMovingSectors) {
  struct Case {
    const char* map;
    int32_t door_x;     // the door's middle, in the room's south wall at y 0
    int16_t wing_door;  // the first sector after the level's own
    bool operated;      // Open at the room whose north wall runs at (17408, -4608)
  };
  // The wings' sparks and clouds end themselves by their scripts.
  enter("E1L1.MAP");
  ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
  for (Case c : {Case{"E1L1.MAP", 8704, 12, false}, Case{"E1L2.MAP", 7680, 12, true},
                 Case{"E1L3.MAP", 10752, 9, false}}) {
    SCOPED_TRACE(c.map);
    enter(c.map);
    ASSERT_EQ(sectors[c.wing_door].lotag, 20);
    ASSERT_EQ(sectors[c.wing_door].ceiling_height, sectors[c.wing_door].floor_height) << "shut";
    stand(c.door_x, 512, 1536);
    tick(OPEN);
    ticks(90);
    EXPECT_LT(sectors[c.wing_door].ceiling_height, -8192) << "open";
    auto shape = [&] {
      std::vector<int32_t> v;
      for (int16_t s = c.wing_door + 1; s < sector_count; ++s) {
        v.push_back(sectors[s].floor_height);
        v.push_back(sectors[s].ceiling_height);
        for (int16_t w = sectors[s].first_wall; w < sectors[s].first_wall + sectors[s].wall_count; ++w) {
          v.push_back(walls[w].x);
          v.push_back(walls[w].y);
        }
      }
      return v;
    };
    stand(c.door_x, -1024, 1536);
    EXPECT_EQ(players[0].current_sector, c.wing_door + 1) << "in the wing's hall";
    std::vector<int32_t> before = shape();
    if (c.operated) {
      stand(17408, -4096, 1536);
      tick(OPEN);
    }
    ticks(30);
    EXPECT_NE(shape(), before);
  }
}

}  // namespace

