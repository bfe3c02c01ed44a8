// The set-up of sector effectors: what each kind reads from its sector and
// writes into it, the wall offsets, the status lists, and the levels that
// cannot work.
#include "effector_fixture.h"

#include "actors/effector_registers.h"

using namespace tolmar;
using namespace effectortest;

namespace {

// Builds small rooms by hand, puts effector sprites in them and checks what set-up leaves in the
// sprite, its registers, the sector and the walls. Sprites placed with map_sprite wait until
// setup_sector_effector is called on them, while the effector helper places and sets up in one go,
// so partners, pivots, shades, tags and the player count must be in place before that call. The
// tests share global tables: the wall offsets counted by spawn_serial, the interpolation list and
// the recorded exits. Tests that loop over whole worlds call SetUp again to start each case
// afresh.
class EffectorSetup : public effectortest::EffectorTest {
 protected:
  // Room 0 with a neighbour (room 1) to the east.
  void two_rooms() {
    // Room 0 owns walls 0 to 3, starting at (0,0), (2048,0), (2048,2048) and (0,2048), and room 1
    // owns walls 4 to 7. The tests below rely on these numbers. The rooms touch along x 2048, and
    // join_portals can link them there only once both boxes exist.
    box(0, 0, 2048, 2048, -16384, 0);
    box(2048, 0, 4096, 2048, -20480, 1024);
    testworld::join_portals();
  }
};

TEST_F(EffectorSetup, HidesTheSpriteAndPutsItOnItsList) {
  two_rooms();
  // Set-up copies the sector's extra into vel_y; kind 24 gets it doubled, 77 becoming 154.
  sectors[0].extra = 77;
  struct Case {
    int16_t kind;
    int16_t status;
  };
  for (Case c : {Case{3, 3}, Case{10, 3}, Case{19, 3}, Case{24, 3}, Case{28, 3}, Case{29, 3}, Case{36, 3},
                 Case{40, 15}, Case{41, 15}, Case{42, 3}, Case{43, 15}, Case{44, 15}, Case{45, 15},
                 Case{99, 3}, Case{128, 3}, Case{131, 3}, Case{200, 3}}) {
    int16_t e = map_sprite({0, 512, 512, 0, EFFECTOR_PICTURE, c.kind, 0, 0, 0, 0, 0x0101});
    setup_sector_effector(e);
    EXPECT_EQ(sprites[e].statnum, c.status) << "kind " << c.kind;
    EXPECT_EQ(sprites[e].xrepeat, 0);
    EXPECT_EQ(sprites[e].yrepeat, 0);
    // The map gave 0x0101, so the top bit is added and the bits already there survive.
    EXPECT_EQ(sprites[e].cstat, 0x8101) << "kind " << c.kind;
    EXPECT_EQ(sprites[e].vel_y, c.kind == 24 ? 154 : 77) << "kind " << c.kind;
  }
}

TEST_F(EffectorSetup, TransportsFindTheirPartnerAndGoToTheTransportList) {
  two_rooms();
  int16_t a = map_sprite({0, 512, 512, 0, EFFECTOR_PICTURE, 7, 4});
  // Its tag 9 matches no other sprite and it hangs 512 above the floor at 0, so it covers both the
  // missing partner and the cleared register 4.
  int16_t lone = map_sprite({0, 700, 512, -512, EFFECTOR_PICTURE, 7, 9});
  int16_t b = map_sprite({1, 3000, 512, 1024, EFFECTOR_PICTURE, 23, 4});
  int16_t c = map_sprite({1, 3100, 512, 0, EFFECTOR_PICTURE, 7, 4});
  // All four ends are placed before the first is set up, because the search sees only sprites
  // already on the map. Set up straight after its own placing, a would not find b.
  for (int16_t i : {a, lone, b, c}) setup_sector_effector(i);
  EXPECT_EQ(sprites[a].owner_sprite, b) << "the first other of the tag, by index";
  EXPECT_EQ(sprites[c].owner_sprite, a);
  EXPECT_EQ(sprites[b].owner_sprite, b) << "an end always takes itself";
  EXPECT_EQ(sprites[lone].owner_sprite, lone);
  EXPECT_EQ(t(a, 4), 1) << "lies on its floor";
  EXPECT_EQ(t(lone, 4), 0);
  EXPECT_EQ(t(b, 4), 1);
  for (int16_t i : {a, lone, b, c}) {
    EXPECT_EQ(sprites[i].statnum, STATUS_TRANSPORTS);
    EXPECT_EQ(sprites[i].cstat, 0);
  }
}

TEST_F(EffectorSetup, TheDemoCameraShowsOnlyInARecording) {
  two_rooms();
  game_settings.demo_state = 1;
  // Each camera starts with the top cstat bit opposite to what is expected, 0x8011 here and 0x0011
  // below, so the test fails if set-up merely leaves the bit alone.
  int16_t seen = map_sprite({0, 512, 512, 0, EFFECTOR_PICTURE, 27, 0, 0, 0, 0, 0x8011});
  setup_sector_effector(seen);
  EXPECT_EQ(sprites[seen].xrepeat, 64);
  EXPECT_EQ(sprites[seen].cstat, 0x0011);
  EXPECT_EQ(sprites[seen].statnum, 3);
  game_settings.demo_state = 2;
  int16_t hidden = map_sprite({0, 512, 512, 0, EFFECTOR_PICTURE, 27, 0, 0, 0, 0, 0x0011});
  setup_sector_effector(hidden);
  EXPECT_EQ(sprites[hidden].xrepeat, 0);
  EXPECT_EQ(sprites[hidden].cstat, 0x8011);
}

TEST_F(EffectorSetup, TurningSectorsTakeTheFirstPivotOfTheirTag) {
  two_rooms();
  // This pivot has the lowest index but tag 8, so a search that took the first pivot without
  // comparing tags would stop here.
  int16_t other = map_sprite({1, 3000, 1000, 0, EFFECTOR_PICTURE, 1, 8});
  int16_t pivot = map_sprite({1, 3000, 1000, 0, EFFECTOR_PICTURE, 1, 5, 512});
  int16_t second = map_sprite({1, 3500, 1500, 0, EFFECTOR_PICTURE, 1, 5});
  int16_t e = effector(0, 1024, 1024, 0, 0, 5);
  int16_t f = effector(0, 1000, 900, 0, 0, 5);
  EXPECT_EQ(sprites[e].owner_sprite, pivot);
  EXPECT_EQ(sprites[f].owner_sprite, pivot);
  EXPECT_NE(sprites[e].owner_sprite, second);
  EXPECT_NE(sprites[e].owner_sprite, other);
  // A pivot at angle 512 lends its point: the offsets are taken from it.
  EXPECT_EQ(sprites[e].x, 3000);
  EXPECT_EQ(sprites[e].y, 1000);
  // Register 1 is the index of the effector's first entry in the offset tables. With four walls
  // each, e takes entries 0 to 3 and f takes 4 to 7, which leaves spawn_serial at 8. The pivots
  // were only placed, not set up, so they claim nothing.
  EXPECT_EQ(t(e, 1), 0);
  EXPECT_EQ(effector_wall_dx[0], 0 - 3000);
  EXPECT_EQ(effector_wall_dy[2], 2048 - 1000);
  EXPECT_EQ(t(f, 1), 4);
  EXPECT_EQ(spawn_serial, 8);
  EXPECT_EQ(sprites[e].statnum, 3);
  EXPECT_TRUE(exits().empty());
}

TEST_F(EffectorSetup, ATurntableMarksItsSector) {
  two_rooms();
  sectors[0].lotag = 30;
  sectors[0].floor_height = 256;
  map_sprite({1, 3000, 1000, 0, EFFECTOR_PICTURE, 1, 5});
  int16_t e = map_sprite({0, 1024, 1024, -4096, EFFECTOR_PICTURE, 0, 5, 0, 0, 3});
  // The floor height and the tag must be written first: set-up copies the height 256 into register
  // 3, and the sector's hitag then leads back from the sector to the effector.
  setup_sector_effector(e);
  EXPECT_EQ(sprites[e].clipdist, 1);
  EXPECT_EQ(t(e, 3), 256);
  EXPECT_EQ(sectors[0].hitag, e);
}

TEST_F(EffectorSetup, ALonelyTurningSectorEndsTheLevel) {
  two_rooms();
  // The pivot's tag 6 misses the effector's 5, so a pivot on the map is not enough: the tags must
  // match.
  map_sprite({1, 3000, 1000, 0, EFFECTOR_PICTURE, 1, 6});
  effector(0, 1024, 900, 0, 0, 5);
  ASSERT_EQ(exits().size(), 1u);
  EXPECT_EQ(exits()[0], "Found lonely Sector Effector (lotag 0) at (1024,900)\n");
}

// 2047 moving walls load; the next one ends the level at that wall's point.
TEST_F(EffectorSetup, MovingWallsFillTheTablesToTheLastEntry) {
  two_rooms();
  // Four walls from 2043 fill entries 2043 to 2046. The last belongs to wall 3 at (0,2048), hence
  // the offsets -512 and 1536 seen from (512,512).
  spawn_serial = 2043;
  int16_t first = effector(0, 512, 512, 0, 15);
  EXPECT_EQ(spawn_serial, 2047);
  EXPECT_EQ(effector_wall_dx[2046], -512);
  EXPECT_EQ(effector_wall_dy[2046], 2048 - 512);
  EXPECT_TRUE(exits().empty());
  EXPECT_EQ(sprites[first].statnum, 3);
  effector(1, 3000, 512, 0, 15);
  ASSERT_EQ(exits().size(), 1u);
  EXPECT_EQ(exits()[0], "Too many moving sectors at (2048,0).\n");
  // The offset of the wall that is one too many is still stored, so the tables need room for index
  // 2047 although 2047 walls is the limit.
  EXPECT_EQ(effector_wall_dx[2047], 2048 - 3000);
}

// The kinds that move their walls are those that claim offset entries, one
// per wall of their sector from their register t1; the count of entries in
// use comes back from the runs of the living claimants.
TEST_F(EffectorSetup, WallMoversClaimARunEachThatTheCountComesBackFrom) {
  two_rooms();
  map_sprite({1, 3000, 1000, 0, EFFECTOR_PICTURE, 1, 5});  // the turning sector's pivot
  std::vector<int16_t> movers;
  for (int16_t kind = 0; kind <= 35; ++kind) {
    const int32_t before = spawn_serial;
    // Each effector sits in room 0 with its four walls, so a kind that moves walls must raise the
    // count by exactly 4 and the others must leave it alone.
    int16_t e = effector(0, 1024, 1024, 0, kind, 5);
    EXPECT_EQ(spawn_serial - before, moves_its_walls(kind) ? 4 : 0) << "kind " << kind;
    if (!moves_its_walls(kind)) continue;
    EXPECT_EQ(t(e, 1), before) << "kind " << kind;
    movers.push_back(e);
  }
  ASSERT_EQ(movers.size(), 10u);
  EXPECT_EQ(claimed_effector_offsets(), spawn_serial);
  // A run whose claimant is gone counts only while a later run is in use.
  delete_sprite(movers.front());
  EXPECT_EQ(claimed_effector_offsets(), spawn_serial);
  // The count is the highest end among the living runs, not their sum. Ten runs end at 40; losing
  // the first changes nothing, while losing the last brings the end down to 36.
  delete_sprite(movers.back());
  EXPECT_EQ(claimed_effector_offsets(), spawn_serial - 4);
  for (int16_t e : movers) delete_sprite(e);
  EXPECT_EQ(claimed_effector_offsets(), 0);
}

TEST_F(EffectorSetup, SteadyLightShadesItsSectorAndWalls) {
  two_rooms();
  Sector& s = sectors[0];
  s.floor_shade = 20;
  s.ceiling_remap = 3;
  s.floor_remap = 4;
  walls[0].hitag = 1;   // keeps its shade
  // A hitag other than 1 does not exempt a wall, so this one is shaded like the untagged wall 2.
  walls[1].hitag = 2;
  walls[1].cstat = 0x2;  // passes the shade to the room beside
  walls[1].shade = 5;
  int16_t e = map_sprite({0, 512, 512, 0, EFFECTOR_PICTURE, 3, 0, 0, -6});
  setup_sector_effector(e);
  EXPECT_EQ(t(e, 3), 20);
  EXPECT_EQ(s.floor_shade, -6);
  EXPECT_EQ(s.ceiling_shade, -6);
  // Both remaps are packed into one field, the ceiling's above the floor's: 3 * 256 + 4 is 772. A
  // floor remap has to stay below 256 for the two to be told apart again.
  EXPECT_EQ(sprites[e].owner_sprite, 3 * 256 + 4);
  EXPECT_EQ(walls[0].shade, 0);
  EXPECT_EQ(walls[1].shade, -6);
  EXPECT_EQ(walls[walls[1].other_wall].shade, -6);
  EXPECT_EQ(walls[2].shade, -6);
}

TEST_F(EffectorSetup, FlickerAndDoorLightsRememberTheDarkShades) {
  two_rooms();
  sectors[0].floor_shade = 12;
  sectors[0].ceiling_shade = 14;
  walls[2].shade = 9;
  int16_t flicker = effector(0, 512, 512, 0, 4);
  EXPECT_EQ(t(flicker, 2), 12);
  // The largest of the wall shades 0, 0, 9 and 0 is kept. Wall 3 is 0 again, so simply taking the
  // last wall would fail.
  EXPECT_EQ(t(flicker, 3), 9);
  for (int w = 0; w < 4; ++w) walls[w].shade = -5;
  int16_t dim = effector(0, 512, 512, 0, 4);
  EXPECT_EQ(t(dim, 3), 0) << "never below 0";
  int16_t door = effector(0, 512, 512, 0, 8);
  EXPECT_EQ(t(door, 0), 12);
  EXPECT_EQ(t(door, 1), 14);
  EXPECT_EQ(t(door, 3), 1);
  // Kind 12 stores the same floor and ceiling shades as kind 8, but one register later, so code
  // that reads them has to know the kind.
  int16_t fade = effector(0, 512, 512, 0, 12);
  EXPECT_EQ(t(fade, 1), 12);
  EXPECT_EQ(t(fade, 2), 14);
}

// A darkening door light marks a door sector that starts open.
TEST_F(EffectorSetup, DarkeningLightMarksAnOpenDoor) {
  struct Case {
    int16_t lotag;
    int32_t z;
    int16_t expected;
  };
  // The room's ceiling is at -16384. An effector up to 1024 from it, above or below, leaves the
  // tag alone; at 1025 the top bit joins the tag, and 20 becomes 0x8014. A sector with tag 0 stays
  // 0 even at a distance of 16384. The casts are needed because 0x8014 does not fit a signed
  // 16-bit field.
  for (Case c : {Case{20, -16384, 20}, Case{20, -16384 + 1024, 20}, Case{20, -16384 + 1025, int16_t(0x8014)},
                 Case{20, -16384 - 2000, int16_t(0x8014)}, Case{0, 0, 0}}) {
    SetUp();
    two_rooms();
    sectors[0].lotag = c.lotag;
    effector(0, 512, 512, c.z, 9);
    EXPECT_EQ(sectors[0].lotag, c.expected) << c.lotag << " " << c.z;
  }
}

TEST_F(EffectorSetup, BlownOpenSurfacesMoveToTheEffector) {
  struct Case {
    int16_t ang;
    int32_t z;
    bool sky;
    int32_t ceiling, floor;
    int16_t owner;
    int64_t t3;
    uint16_t flags;
  };
  // At angle 0 both surfaces go to the effector's height. At angle 512 just one moves: -12000 lies
  // 4384 from the ceiling and 12000 from the floor, so the ceiling moves and the owner is 1; at
  // -1000 the floor moves and the owner is 0. A sky ceiling that moves loses its sky flag and sets
  // register 3, while one that stays keeps the flag.
  for (Case c : {Case{0, -4000, false, -4000, -4000, 0, 0, 0}, Case{512, -12000, false, -12000, 0, 1, 0, 0},
                 Case{512, -1000, false, -16384, -1000, 0, 0, 0}, Case{512, -1000, true, -16384, -1000, 0, 0, 1},
                 Case{512, -12000, true, -12000, 0, 1, 1, 0}, Case{0, -1000, true, -1000, -1000, 0, 1, 0}}) {
    SetUp();
    two_rooms();
    sectors[0].floor_shade = 7;
    sectors[1].ceiling_tile = 99;
    sectors[1].ceiling_shade = 3;
    if (c.sky) sectors[0].ceiling_flags = SURFACE_PARALLAX;
    int16_t e = effector(0, 512, 512, c.z, 13, 0, c.ang);
    std::string label = std::to_string(c.ang) + " " + std::to_string(c.z) + (c.sky ? " sky" : "");
    // The heights from before the move are kept in registers 0 and 1, as the sector itself no
    // longer holds them.
    EXPECT_EQ(t(e, 0), -16384) << label;
    EXPECT_EQ(t(e, 1), 0) << label;
    EXPECT_EQ(sectors[0].ceiling_height, c.ceiling) << label;
    EXPECT_EQ(sectors[0].floor_height, c.floor) << label;
    EXPECT_EQ(sprites[e].owner_sprite, c.owner) << label;
    EXPECT_EQ(t(e, 3), c.t3) << label;
    EXPECT_EQ(sectors[0].ceiling_flags, c.flags) << label;
    if (c.sky) {
      // Under a sky, angle 512 takes the ceiling's shade and tile from the neighbour, even in the
      // case where the floor is what moves. Angle 0 takes the shade of the room's own floor, 7.
      EXPECT_EQ(sectors[0].ceiling_shade, c.ang == 512 ? 3 : 7) << label;
      EXPECT_EQ(sectors[0].ceiling_tile, c.ang == 512 ? 99 : 0) << label;
    }
  }
}

TEST_F(EffectorSetup, WarpElevatorFindsItsNeighboursHeights) {
  box(0, 0, 2048, 2048, -16384, 0);
  box(2048, 0, 4096, 2048, -40000, 20000);   // ceiling far above, floor far below
  box(0, 2048, 2048, 4096, -30000, 10000);   // the nearer ones
  testworld::join_portals();
  int16_t e = effector(0, 512, 512, 0, 17);
  EXPECT_EQ(t(e, 2), 0);
  // Both neighbours have a higher ceiling and a lower floor than this room, and the smaller step
  // wins each time: -30000 over -40000, and 10000 over 20000.
  EXPECT_EQ(t(e, 3), -30000);
  EXPECT_EQ(t(e, 4), 10000);
  EXPECT_EQ(interp_count, 2);
  EXPECT_EQ(interp_targets[0], &sectors[0].floor_height);
  // Alone, it has nowhere to go: the trip ends where it starts.
  SetUp();
  box(0, 0, 2048, 2048, -16384, 0);
  int16_t lone = effector(0, 512, 512, 0, 17);
  // With no neighbour to search, register 3 gets the room's own floor height and register 4 its
  // own ceiling height, the opposite surfaces to those found above.
  EXPECT_EQ(t(lone, 3), 0);
  EXPECT_EQ(t(lone, 4), -16384);
}

TEST_F(EffectorSetup, SteppingLiftsAndTwoHeightSurfaces) {
  two_rooms();
  int16_t lift = map_sprite({0, 512, 512, -3000, EFFECTOR_PICTURE, 18, 2, 512, 0, 1});
  setup_sector_effector(lift);
  // The hitag from the map is multiplied by four, 2 becoming 8.
  EXPECT_EQ(sprites[lift].hitag, 8);
  EXPECT_EQ(t(lift, 1), -16384);
  EXPECT_EQ(sectors[0].ceiling_height, -3000);
  int16_t floor = effector(1, 3000, 512, -2000, 31, 5);
  EXPECT_EQ(t(floor, 1), 1024);
  EXPECT_EQ(sectors[1].floor_height, -2000);
  for (int w = sectors[1].first_wall; w < sectors[1].first_wall + 4; ++w) EXPECT_EQ(walls[w].hitag, 9999);
  int16_t ceiling = effector(1, 3000, 512, -6000, 32, 6, 1536);
  EXPECT_EQ(t(ceiling, 1), -20480);
  EXPECT_EQ(t(ceiling, 2), 6);
  EXPECT_EQ(sectors[1].ceiling_height, -20480) << "angle 1536 leaves it";
  EXPECT_EQ(interp_count, 2);
}

TEST_F(EffectorSetup, ExtendingBridgeTakesItsTwoNearestWalls) {
  two_rooms();
  int16_t e = effector(0, 1900, 1800, 0, 20);
  // From (1900,1800) the corner (2048,2048) is nearest, then (2048,0) at about 1806, just ahead of
  // (0,2048) at about 1916. Register 1 takes the nearest and register 2 the second.
  EXPECT_EQ(t(e, 1), 2);  // (2048, 2048)
  EXPECT_EQ(t(e, 2), 1);  // (2048, 0)
}

TEST_F(EffectorSetup, TrainsNeedATrackSector) {
  two_rooms();
  sectors[0].hitag = -1;
  sectors[1].lotag = 1;
  answers().sector_sound = 123;
  int16_t engine = effector(0, 512, 512, 0, 6, 3);
  // The index of the adjoining track sector. A neighbour with lotag 1 passes as a track, one with
  // lotag 3 does not, as the end of this test shows.
  EXPECT_EQ(t(engine, 0), 1);
  EXPECT_EQ(t(engine, 3), 3);
  EXPECT_EQ(sprites[engine].extra, 0);
  EXPECT_EQ(sprites[engine].owner_sprite, -1);
  EXPECT_EQ(sectors[0].hitag, engine);
  EXPECT_EQ(actor_states[engine].target_x, 123);
  EXPECT_TRUE(effectortest::EffectorTest::called("cue 0 " + std::to_string(engine)));
  // An answer of -1 means the sector names no sound, and the trains then fall back to sound 75.
  answers().sector_sound = -1;
  int16_t car = effector(0, 600, 600, 0, 14, 3);
  EXPECT_EQ(actor_states[car].target_x, 75);
  EXPECT_EQ(sprites[car].extra, 1) << "the sector already has an effector";
  int16_t shuttle = effector(0, 600, 600, 0, 30, 3);
  EXPECT_EQ(t(shuttle, 3), 0) << "a shuttle starts at stop 0";
  EXPECT_TRUE(exits().empty());
  sectors[1].lotag = 3;  // no longer a track
  effector(0, 700, 800, 0, 5, 3);
  ASSERT_EQ(exits().size(), 1u);
  EXPECT_EQ(exits()[0], "Subway found no zero'd sectors with locators\nat (700,800).\n");
}

TEST_F(EffectorSetup, EarthquakeAndEscalatorRememberTheirStart) {
  two_rooms();
  sectors[0].floor_slope = 300;
  sectors[0].floor_shade = 4;
  int16_t quake = effector(0, 512, 512, 0, 2);
  // The slope moves into register 5 and the floor is laid flat, so that the quake can raise it
  // again step by step.
  EXPECT_EQ(t(quake, 5), 300);
  EXPECT_EQ(sectors[0].floor_slope, 0);
  int16_t up = map_sprite({0, 600, 700, 0, EFFECTOR_PICTURE, 26, 0, 0, 9});
  setup_sector_effector(up);
  EXPECT_EQ(t(up, 3), 600);
  EXPECT_EQ(t(up, 4), 700);
  // The effector's shade 9 is above the floor's 4, which sends the escalator up. The second one
  // has shade 4, equal to the floor's, and goes down: only a greater shade counts.
  EXPECT_EQ(sprites[up].vel_z, 256);
  EXPECT_EQ(sprites[up].shade, 0);
  int16_t down = map_sprite({0, 600, 700, 0, EFFECTOR_PICTURE, 26, 0, 0, 4});
  setup_sector_effector(down);
  EXPECT_EQ(sprites[down].vel_z, -256);
  int16_t spin = effector(0, 512, 512, 0, 16);
  EXPECT_EQ(t(spin, 3), -16384);
  int16_t swing = effector(0, 512, 512, 0, 11, 0, 1500);
  EXPECT_EQ(t(swing, 3), 2);
}

// Which kinds smooth their walls' motion between ticks, alone and in a
// network game.
TEST_F(EffectorSetup, MovingWallsAreRegisteredForInterpolation) {
  struct Case {
    int16_t kind;
    int32_t players;
    bool registered;
  };
  for (Case c : {Case{0, 1, true}, Case{1, 2, true}, Case{11, 2, true}, Case{15, 1, true}, Case{16, 1, true},
                 Case{26, 2, true}, Case{5, 2, true}, Case{6, 1, true}, Case{6, 2, false}, Case{30, 1, true},
                 Case{30, 2, false}, Case{2, 1, false}, Case{20, 1, false}}) {
    SetUp();
    two_rooms();
    // The player count must stand before set-up, which decides on registering there and then.
    // Kinds 6 and 30 drop out with two players, while 1, 5, 11 and 26 stay registered.
    start_player_chain(c.players);
    map_sprite({1, 3000, 1000, 0, EFFECTOR_PICTURE, 1, 0});
    effector(0, 512, 512, 0, c.kind);
    EXPECT_EQ(interp_count > 0, c.registered) << "kind " << c.kind << ", " << c.players << " players";
  }
}

}  // namespace
