// The weapon, ammunition and inventory routines, the floor and ceiling
// bounce and the space tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/weapon_routines.h"
#include "routines_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

// Checks the weapon, ammunition, inventory, bounce and sky routines by writing shared game state
// directly, calling one routine and comparing the fields it leaves behind. The set-up gives each
// test a player sprite with no vertical speed, and the tests then work on player 0. Where sound
// matters, the shared call log is cleared just before the routine, so whatever it holds afterwards
// came from that call.
class WeaponRoutines : public routinetest::RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    own_ = add_player();
    sprites[own_].vel_y = 0;
  }
  // Sprite index returned by add_player, valid once SetUp has run; the expected sound entries end
  // with it.
  int16_t own_ = -1;
};

TEST_F(WeaponRoutines, SelectionSounds) {
  struct Case {
    int16_t weapon;
    int32_t sound;
  };
  for (Case c : {Case{0, -1}, Case{1, 5}, Case{2, 169}, Case{3, 219}, Case{4, 219}, Case{5, -1}, Case{6, 219},
                 Case{7, 219}, Case{8, -1}, Case{9, 219}, Case{10, -1}, Case{11, 219}}) {
    // Each case from no voice: a second start of a sound replaces the first.
    soundfake::clear_voices();
    calls().clear();
    add_weapon_to_player(0, c.weapon);
    std::vector<std::string> expected;
    // A sound of -1 leaves the list empty, so a silent weapon fails on any logged call, not just
    // on a wrong sound.
    if (c.sound >= 0) expected.push_back("sound " + std::to_string(c.sound) + " " + std::to_string(own_));
    EXPECT_EQ(calls(), expected) << "weapon " << c.weapon;
    EXPECT_EQ(players[0].weapon, c.weapon);
  }
}

TEST_F(WeaponRoutines, GivingAWeapon) {
  PlayerState& p = players[0];
  p.weapon = 2;
  p.weapon_cycle = 4;
  p.weapon_frame = 3;
  add_weapon_to_player(0, 6);
  EXPECT_EQ(p.has_weapon[6], 1);
  EXPECT_EQ(p.has_weapon[11], 1) << "the shrinker brings its other mode";
  EXPECT_EQ(p.prev_weapon, 2);
  EXPECT_EQ(p.weapon_raise, -1);
  EXPECT_EQ(p.weapon_cycle, 0);
  EXPECT_EQ(p.weapon_frame, 0);
  // Clearing the flag while weapon 6 stays owned shows that the pair is granted only on first
  // receipt.
  p.has_weapon[11] = 0;
  add_weapon_to_player(0, 6);
  EXPECT_EQ(p.has_weapon[11], 0) << "owned already: no flag changes";
  // From the holstered state the change takes another path: no previous weapon is kept (-1) and
  // the raise starts at 10 instead of -1.
  p.weapon_holstered = 1;
  add_weapon_to_player(0, 3);
  EXPECT_EQ(p.weapon_holstered, 0);
  EXPECT_EQ(p.prev_weapon, -1);
  EXPECT_EQ(p.weapon_raise, 10);
}

// One row of the switching table. A prev_after of 99 means prev_weapon was left untouched, since
// the test plants 99 there beforehand.
struct SwitchCase {
  const char* what;
  int16_t weapon;
  int16_t wanted;
  int16_t ammo_current;
  int16_t ammo_wanted;
  int32_t first_preference;
  int16_t weapon_after;
  int16_t prev_after;
  bool sound;
};

TEST_F(WeaponRoutines, SwitchingToAUsableWeapon) {
  const SwitchCase cases[] = {
      {"a request for the weapon held only clears it", 2, 2, 0, 0, 3, 2, 99, false},
      {"a loaded request is raised", 2, 3, 5, 5, 3, 3, 2, true},
      {"an empty request with a loaded weapon leaves it", 2, 3, 5, 0, 3, 2, 99, false},
      {"an empty request with an empty weapon walks the preferences", 2, 3, 0, 0, 5, 4, 2, false},
      {"no request, loaded: nothing", 2, -1, 5, 0, 5, 2, 99, false},
      {"a first preference of 1 is the kick", 2, -1, 0, 9, 1, 0, 2, false},
      {"preference 0 names weapon 9", 2, -1, 0, 9, 0, 9, 2, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerState& p = players[0];
    // Every weapon is owned, so ammunition and preference order alone decide the outcome.
    std::memset(p.has_weapon, 1, sizeof p.has_weapon);
    std::memset(p.ammo, 0, sizeof p.ammo);
    p.weapon = c.weapon;
    p.prev_weapon = 99;
    p.wanted_weapon = c.wanted;
    p.ammo[c.weapon] = c.ammo_current;
    // Skips a request of -1, which would index before the array, and a request for the held
    // weapon, whose count was just set.
    if (c.wanted >= 0 && c.wanted != c.weapon) p.ammo[c.wanted] = c.ammo_wanted;
    p.ammo[4] = 7;
    p.ammo[9] = 7;
    int32_t* row = game_settings.weapon_order[0];
    // Preferences are one above the weapon number, so a first entry of 5 picks weapon 4, loaded
    // above with 7. The rest of the row runs 9 down to 1.
    for (int32_t k = 0; k < 10; ++k) row[k] = k == 0 ? c.first_preference : 10 - k;
    calls().clear();
    switch_to_usable_weapon(0);
    EXPECT_EQ(p.wanted_weapon, -1);
    EXPECT_EQ(p.weapon, c.weapon_after);
    EXPECT_EQ(p.prev_weapon, c.prev_after);
    // Only the granted request makes a sound; changes reached through the preferences are silent.
    EXPECT_EQ(!calls().empty(), c.sound);
  }
}

TEST_F(WeaponRoutines, NothingLoadedFallsBackToTheKick) {
  PlayerState& p = players[0];
  p.weapon = 3;
  p.has_weapon[3] = 1;
  p.weapon_holstered = 1;
  // The row holds 2 to 11 and so lacks 1, the kick's own preference; weapon 0 can only come from
  // the fallback.
  for (int32_t k = 0; k < 10; ++k) game_settings.weapon_order[0][k] = k + 2;
  switch_to_usable_weapon(0);
  EXPECT_EQ(p.weapon, 0);
  EXPECT_EQ(p.prev_weapon, 3);
  EXPECT_EQ(p.weapon_raise, 10);
  EXPECT_EQ(p.weapon_holstered, 0);
}

TEST_F(WeaponRoutines, AmmunitionIsCapped) {
  PlayerState& p = players[0];
  ammo_limit[2] = 50;
  p.ammo[2] = 45;
  add_ammo_capped(2, 0, 10);
  EXPECT_EQ(p.ammo[2], 50);
  // Only the upper end is limited: 50 - 60 stays at -10.
  add_ammo_capped(2, 0, -60);
  EXPECT_EQ(p.ammo[2], -10);
  p.ammo[2] = 30000;
  ammo_limit[2] = 40000;
  // 30000 + 5000 wraps to -30536, which is below the limit and is therefore stored.
  add_ammo_capped(2, 0, 5000);
  EXPECT_EQ(p.ammo[2], static_cast<int16_t>(35000)) << "the sum wraps at 16 bits before the cap";
}

TEST_F(WeaponRoutines, InventoryItemOnShow) {
  PlayerState& p = players[0];
  select_next_inventory_item(0);
  EXPECT_EQ(p.selected_item, 0);
  // Charges are added and never removed, so each later result shows precedence: item 1 over 3, and
  // 3 over 7. With no charges the selection is 0.
  p.boots_charge = 1;
  select_next_inventory_item(0);
  EXPECT_EQ(p.selected_item, 7);
  p.holo_charge = 2;
  select_next_inventory_item(0);
  EXPECT_EQ(p.selected_item, 3);
  p.medkit_charge = 1;
  select_next_inventory_item(0);
  EXPECT_EQ(p.selected_item, 1);
}

TEST_F(WeaponRoutines, BounceOffAFlatFloor) {
  int16_t i = add_parent(4000, 2000, 2000, -100);
  actor_states[i].floor_under = 0;
  actor_states[i].ceiling_under = -16384;
  sprites[i].vel_x = 200;
  sprites[i].ang = 512;
  sprites[i].vel_z = 300;
  bounce_off_floor_or_ceiling(i);
  EXPECT_EQ(sprites[i].vel_z, -300);
  EXPECT_EQ(sprites[i].vel_x, 200);
  EXPECT_EQ(sprites[i].ang, 512);
}

TEST_F(WeaponRoutines, BounceOffASlopeTurnsTheMotion) {
  int16_t i = add_parent(4000, 2000, 2000, -100);
  actor_states[i].floor_under = 0;
  actor_states[i].ceiling_under = -16384;
  sectors[0].floor_slope = 1024;
  // With no horizontal speed and a heading of 0, the speed and angle checked below come from the
  // slope alone.
  sprites[i].vel_x = 0;
  sprites[i].ang = 0;
  sprites[i].vel_z = 1024;
  bounce_off_floor_or_ceiling(i);
  // The floor rises along the first wall's normal; the bounce throws the
  // falling sprite that way: O = 4194304 * 131072 / 17825792 = 30840.
  EXPECT_EQ(sprites[i].vel_z, 1024 - (30840 >> 4));
  EXPECT_EQ(sprites[i].vel_x, 30);
  EXPECT_EQ(sprites[i].ang, 512);
  // The ceiling's slope counts in the upper half of the gap.
  int16_t j = add_parent(4000, 2000, 2000, -12000);
  // The gap's middle is -8192, so a sprite at -12000 is nearer the ceiling. That is flat, so the
  // speed simply reverses although the floor is still sloped.
  actor_states[j].floor_under = 0;
  actor_states[j].ceiling_under = -16384;
  sprites[j].vel_z = 1024;
  bounce_off_floor_or_ceiling(j);
  EXPECT_EQ(sprites[j].vel_z, -1024);
  EXPECT_EQ(sprites[j].vel_x, 0);
}

TEST_F(WeaponRoutines, SpaceTests) {
  struct Case {
    uint16_t flags;
    int16_t tile;
    uint8_t ceiling_remap;
    bool open;
  };
  // The last three rows each break one condition of an open case: the flag, the tile, then the
  // ceiling remap.
  for (Case c : {Case{1, 80, 0, true}, Case{1, 84, 0, true}, Case{0, 80, 0, false}, Case{1, 81, 0, false},
                 Case{1, 80, 2, false}}) {
    sectors[0].ceiling_flags = c.flags;
    sectors[0].ceiling_tile = c.tile;
    sectors[0].floor_flags = c.flags;
    sectors[0].floor_tile = c.tile;
    sectors[0].ceiling_remap = c.ceiling_remap;
    // Kept nonzero in every row, so the open cases would fail if the floor's own remap were
    // consulted.
    sectors[0].floor_remap = 7;
    EXPECT_EQ(ceiling_is_sky(0), c.open);
    EXPECT_EQ(floor_is_sky(0), c.open) << "the floor test reads the ceiling's remap";
  }
  EXPECT_FALSE(ceiling_is_sky(-1));
  EXPECT_FALSE(floor_is_sky(5000));
}

}  // namespace
