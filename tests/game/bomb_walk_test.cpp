// The bombs' test map through the real game tick: a thrown bomb set off by
// its owner's remote, a bomb picked up, a proximity mine, a trip bomb that
// arms and goes off when its beam is broken, and the crane carrying a
// player home.
#include <cstdlib>
#include <utility>

#include "actors/actors.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/sprite_walk.h"
#include "map_walk_fixture.h"
#include "player/hit_reactions.h"
#include "player/local_input.h"
#include "player/shooting.h"
#include "weapon_in_hand.h"

namespace {

using namespace tolmar;

constexpr uint32_t FIRE = 1u << 2;
constexpr int16_t EAST = 0;
constexpr int16_t HALL = 0, BAY = 1;
constexpr int32_t CRANE_HOME_X = 2048, CRANE_HOME_Y = 4096;

int16_t find_on(int16_t status, int16_t picture) {
  int16_t found = -1;
  for_each_on_status(status, [&](int16_t i) {
    if (found < 0 && sprites[i].picnum == picture) found = i;
  });
  return found;
}

int32_t count_on(int16_t status, int16_t picture) {
  int32_t n = 0;
  for_each_on_status(status, [&](int16_t i) { n += sprites[i].picnum == picture; });
  return n;
}

// A pistol round's hit waiting for the sprite's mover, as a shot leaves it.
void hit_by_a_round(int16_t i) {
  actor_states[i].hit_damage = 5;
  actor_states[i].hit_weapon_picture = CRUSH_PICTURE;
  actor_states[i].hit_owner = players[0].sprite;
}

bool alive(int16_t i, int16_t picture) { return sprites[i].statnum < MAX_STATUS && sprites[i].picnum == picture; }

class BombWalk : public walk::MapWalk {
 protected:
  void SetUp() override {
    MapWalk::SetUp();
    enter("TSEBOMB.MAP");
    install_weapon_routines();  // the trip bomb's planting
    install_player_routines();  // its beam's probe
    install_hit_reactions();
    // The values the script would give; this walk runs without one.
    ammo_limit[WEAPON_PIPEBOMB] = 50;
    blast_radii[1] = blast_radii[3] = blast_radii[5] = 1780;
    saved_respawn_delay_ = respawn_delay;
  }
  void TearDown() override {
    respawn_delay = saved_respawn_delay_;
    ammo_limit[WEAPON_PIPEBOMB] = 0;
    blast_radii[1] = blast_radii[3] = blast_radii[5] = 0;
    MapWalk::TearDown();
  }
  static void hold(int16_t weapon, int16_t ammo) { testsupport::put_weapon_in_hand(0, weapon, ammo); }
  // The placed bomb, woken by a player who sees it from afar.
  int16_t wake_placed_bomb() {
    stand(12288 - 1600, 6144, EAST);
    for (int32_t n = 0; n < 60 && find_on(STATUS_ACTORS, PIPEBOMB_PICTURE) < 0; ++n) tick(0);
    return find_on(STATUS_ACTORS, PIPEBOMB_PICTURE);
  }
  int32_t saved_respawn_delay_ = 0;
  // Ticks with the buttons until the condition holds; false after the bound.
  template <typename F>
  bool ticks_until(F done, uint32_t buttons, int32_t bound) {
    for (int32_t n = 0; n < bound; ++n) {
      tick(buttons);
      if (done()) return true;
    }
    return false;
  }
};

// Its owner's remote sets it off: it vanishes on that tick, goes off on the
// next and is gone 20 ticks later.
TEST_F(BombWalk, ARemoteDetonatedBombVanishesThenExplodesOnTheNextTick) {
  stand(10752, 6144, EAST);
  hold(WEAPON_PIPEBOMB, 3);
  PlayerState& p = players[0];
  for (int32_t n = 0; n < 3; ++n) tick(FIRE);  // a hard throw: fire held, then let go
  ASSERT_TRUE(ticks_until([&] { return p.pipebomb_out == 1; }, 0, 20));
  int16_t bomb = find_on(STATUS_ACTORS, PIPEBOMB_PICTURE);
  ASSERT_GE(bomb, 0) << "thrown";
  EXPECT_EQ(sprites[bomb].owner_sprite, p.sprite);
  ASSERT_TRUE(ticks_until([&] { return p.weapon == WEAPON_REMOTE; }, 0, 40));
  ASSERT_TRUE(ticks_until([&] { return p.pipebomb_out == 0; }, FIRE, 60)) << "the remote fired";
  EXPECT_TRUE(alive(bomb, PIPEBOMB_PICTURE));
  EXPECT_EQ(sprites[bomb].yrepeat, 0) << "vanished on the remote's tick";
  EXPECT_EQ(count_on(STATUS_EFFECTS, EXPLOSION_PICTURE) + count_on(STATUS_ACTORS, EXPLOSION_PICTURE), 0);
  tick(0);
  EXPECT_GT(count_on(STATUS_EFFECTS, EXPLOSION_PICTURE) + count_on(STATUS_ACTORS, EXPLOSION_PICTURE), 0)
      << "exploded on the next";
  ticks(18);
  EXPECT_TRUE(alive(bomb, PIPEBOMB_PICTURE));
  EXPECT_EQ(actor_states[bomb].script_temps[4], 20) << "its own blast did not start the sequence again";
  tick(0);
  EXPECT_FALSE(alive(bomb, PIPEBOMB_PICTURE)) << "gone 21 ticks after the sequence began";
}

// A player who has no bomb weapon takes the placed one, gets the weapon in
// hand and a green flash; the bomb is gone in a game without respawns.
TEST_F(BombWalk, ABombPickedUpGivesTheWeaponAndAGreenFlash) {
  stand(11776, 6144, EAST);
  PlayerState& p = players[0];
  ASSERT_EQ(p.has_weapon[WEAPON_PIPEBOMB], 0);
  ASSERT_TRUE(ticks_until([&] { return p.ammo[WEAPON_PIPEBOMB] > 0; }, 0, 60));
  EXPECT_EQ(p.ammo[WEAPON_PIPEBOMB], 1);
  EXPECT_EQ(p.has_weapon[WEAPON_PIPEBOMB], 1);
  EXPECT_EQ(p.weapon, WEAPON_PIPEBOMB);
  EXPECT_EQ(p.tint_color[1], 32);
  EXPECT_EQ(p.tint_amount, 32);
  EXPECT_EQ(count_on(STATUS_ACTORS, PIPEBOMB_PICTURE) + count_on(STATUS_DORMANT, PIPEBOMB_PICTURE), 0);
}

// A lying bomb does not block a player within 1220 of it; farther off it does.
TEST_F(BombWalk, ALyingBombLetsANearPlayerThroughAndBlocksAFarOne) {
  int16_t bomb = wake_placed_bomb();
  ASSERT_GE(bomb, 0);
  for (auto [dx, cstat] : {std::pair{900, 0}, std::pair{1300, 0x101}}) {
    stand(12288 - dx, 6144, EAST);
    tick(0);
    EXPECT_EQ(sprites[bomb].cstat & 0x101, cstat) << dx;
  }
}

// In a game of several, a placed bomb goes to each player once: the pick-up
// list remembers it while it has room; what a full list cannot remember is
// not taken (it would stay and be taken again every tick).
TEST_F(BombWalk, InACooperativeGameAPlacedBombIsTakenOnce) {
  struct Case {
    int16_t listed;  // pictures in the list before, 26 among them when `taken`
    bool taken;
    int16_t ammo_after, count_after;
  };
  for (Case c : {Case{1, true, 0, 1}, Case{0, false, 1, 1}, Case{3, false, 1, 4}, Case{16, false, 0, 16}}) {
    SCOPED_TRACE(c.listed);
    enter("TSEBOMB.MAP");
    game_settings.game_mode = 1;
    PlayerState& p = players[0];
    p.weapon_pickup_count = c.listed;
    for (int16_t n = 0; n < c.listed; ++n) p.weapon_pickups[n] = c.taken ? PIPEBOMB_PICTURE : 100 + n;
    stand(11776, 6144, EAST);
    ticks(40);
    EXPECT_EQ(p.ammo[WEAPON_PIPEBOMB], c.ammo_after);
    EXPECT_EQ(p.weapon_pickup_count, c.count_after);
    if (!c.taken && c.listed < 16) EXPECT_EQ(p.weapon_pickups[c.listed], PIPEBOMB_PICTURE);
    EXPECT_EQ(count_on(STATUS_ACTORS, PIPEBOMB_PICTURE), 1) << "a placed bomb stays in a cooperative game";
  }
}

// With item respawn, a placed mine that went off hides, shows again after
// the respawn delay, and stays shown, ready to go off again.
TEST_F(BombWalk, AMineThatWentOffComesBackAfterItsRespawnDelayAndStaysShown) {
  game_settings.item_respawn = 1;
  respawn_delay = 30;
  stand(13824 - 1600, 7680, EAST);
  ASSERT_TRUE(ticks_until([] { return find_on(STATUS_ACTORS, PROXIMITY_MINE_PICTURE) >= 0; }, 0, 60));
  int16_t mine = find_on(STATUS_ACTORS, PROXIMITY_MINE_PICTURE);
  stand(13824 - 600, 7680, EAST);
  tick(0);
  stand(2048, 1024, EAST);  // away in the hall
  ASSERT_TRUE(ticks_until([&] { return (sprites[mine].cstat & 0x8000) != 0; }, 0, 30)) << "hidden";
  EXPECT_TRUE(alive(mine, PROXIMITY_MINE_PICTURE));
  EXPECT_EQ(sprites[mine].yrepeat, 9);
  EXPECT_EQ(count_on(STATUS_ACTORS, RESPAWN_MARKER_PICTURE), 1);
  ticks(29);
  EXPECT_NE(sprites[mine].cstat & 0x8000, 0);
  tick(0);
  EXPECT_EQ(sprites[mine].cstat, 0x101) << "shown again";
  ticks(30);
  EXPECT_EQ(sprites[mine].cstat & 0x8000, 0);
  EXPECT_EQ(sprites[mine].yrepeat, 9) << "not vanishing again";
  stand(13824 - 600, 7680, EAST);
  tick(0);
  EXPECT_EQ(sprites[mine].yrepeat, 0) << "set off again by the next player";
}

// A player within 843 sets the mine off: it vanishes, then explodes.
TEST_F(BombWalk, AProximityMineGoesOffWhenAPlayerComesNear) {
  stand(13824 - 1600, 7680, EAST);
  ticks(10);
  int16_t mine = find_on(STATUS_ACTORS, PROXIMITY_MINE_PICTURE);
  ASSERT_GE(mine, 0) << "awake, seen from afar";
  EXPECT_EQ(sprites[mine].yrepeat, 24) << "not set off from 1600 away";
  stand(13824 - 600, 7680, EAST);
  tick(0);
  EXPECT_EQ(sprites[mine].yrepeat, 0);
  tick(0);
  EXPECT_GT(count_on(STATUS_EFFECTS, EXPLOSION_PICTURE) + count_on(STATUS_ACTORS, EXPLOSION_PICTURE), 0);
}

// Planted on the trip room's east wall and left alone, the bomb lays its
// beam 32 ticks later; a player stepping into the beam sets it off five
// ticks after that, and its beam goes with it.
TEST_F(BombWalk, ATripBombArmsIn32TicksAndABrokenBeamExplodesFiveTicksLater) {
  stand(14336 - 200, 1024, EAST);
  hold(WEAPON_TRIPBOMB, 1);
  ASSERT_TRUE(ticks_until([] { return find_on(STATUS_STANDING, TRIPBOMB_PICTURE) >= 0; }, FIRE, 10));
  int16_t bomb = find_on(STATUS_STANDING, TRIPBOMB_PICTURE);
  stand(2048, 1024, EAST);  // away in the hall
  for (int32_t n = 1; n <= 31; ++n) tick(0);
  EXPECT_EQ(actor_states[bomb].script_temps[0], 31);
  EXPECT_EQ(count_on(STATUS_EFFECTS, TRIPBOMB_BEAM_PICTURE), 0);
  tick(0);
  EXPECT_EQ(actor_states[bomb].script_temps[0], 33) << "armed";
  int32_t length = actor_states[bomb].target_x;
  EXPECT_GT(length, 3000);
  EXPECT_LT(length, 4096);
  EXPECT_EQ(count_on(STATUS_EFFECTS, TRIPBOMB_BEAM_PICTURE), (length + 1023) / 1024);
  ticks(10);
  EXPECT_EQ(actor_states[bomb].script_temps[2], 0) << "the beam stands unbroken";
  stand(12288, 1024, EAST);
  tick(0);
  EXPECT_EQ(actor_states[bomb].script_temps[2], 13) << "broken";
  ticks(4);
  EXPECT_TRUE(alive(bomb, TRIPBOMB_PICTURE));
  tick(0);
  EXPECT_FALSE(alive(bomb, TRIPBOMB_PICTURE)) << "gone off five ticks after the break";
  for_each_on_status(STATUS_EFFECTS, [](int16_t i) {
    if (sprites[i].picnum == TRIPBOMB_BEAM_PICTURE) {
      EXPECT_EQ(sprites[i].xrepeat, 0);
    }
  });
}

// A player standing in the bay is gripped, lifted, carried to the crane's
// home and let down there; the crane goes back to waiting.
TEST_F(BombWalk, TheCraneCarriesAPlayerHome) {
  int16_t crane = find_on(STATUS_STANDING, CRANE_PICTURE + 2);
  ASSERT_GE(crane, 0);
  stand(6144 + 200, 4096, EAST);
  PlayerState& p = players[0];
  ASSERT_TRUE(ticks_until([&] { return p.crane_sprite == crane; }, 0, 600)) << "gripped";
  EXPECT_EQ(sprites[crane].owner_sprite, -2);
  EXPECT_EQ(p.current_sector, BAY);
  EXPECT_EQ(p.yaw, (sprites[crane].ang + 1024) & 2047);
  ASSERT_TRUE(ticks_until([&] { return p.crane_sprite == -1; }, 0, 600)) << "let down";
  EXPECT_EQ(p.current_sector, HALL);
  EXPECT_LT(std::abs(p.x - CRANE_HOME_X) + std::abs(p.y - CRANE_HOME_Y), 512) << "at the crane's home";
  EXPECT_EQ(sprites[crane].owner_sprite, -1);
  ASSERT_TRUE(ticks_until([&] { return actor_states[crane].script_temps[0] == 0; }, 0, 200)) << "waiting again";
}

// On the third sample level: the trip bomb high in the beacon hall wakes
// when seen and lays its beam across the hall, and the crane fetches a
// player who steps into its bay and sets him down in the exit room.
TEST_F(BombWalk, TheThirdLevelsTripBombAndCrane) {
  constexpr int16_t BEACON_HALL = 5, EXIT_ROOM = 7;
  enter("E1L3.MAP");
  stand(11904, 3072, 1536);  // looking south at the bomb
  int16_t bomb = -1;
  ASSERT_TRUE(ticks_until(
      [&] {
        bomb = find_on(STATUS_STANDING, TRIPBOMB_PICTURE);
        return bomb >= 0 && actor_states[bomb].script_temps[0] == 33;
      },
      0, 120))
      << "awake and armed";
  EXPECT_EQ(sprites[bomb].sector_index, BEACON_HALL);
  EXPECT_GT(actor_states[bomb].target_x, 3000) << "across the hall";
  ticks(30);
  EXPECT_EQ(actor_states[bomb].script_temps[2], 0) << "nothing crosses the beam";
  int16_t crane = find_on(STATUS_STANDING, CRANE_PICTURE + 2);
  ASSERT_GE(crane, 0);
  stand(13312, 768, 1536);
  PlayerState& p = players[0];
  ASSERT_TRUE(ticks_until([&] { return p.crane_sprite == crane; }, 0, 600)) << "gripped";
  ASSERT_TRUE(ticks_until([&] { return p.crane_sprite == -1; }, 0, 600)) << "let down";
  EXPECT_EQ(p.current_sector, EXIT_ROOM);
}

// A trip bomb hit by a shot goes off eight ticks later, armed or not.
TEST_F(BombWalk, AShotTripBombGoesOffEightTicksLater) {
  stand(14336 - 200, 1024, EAST);
  hold(WEAPON_TRIPBOMB, 1);
  ASSERT_TRUE(ticks_until([] { return find_on(STATUS_STANDING, TRIPBOMB_PICTURE) >= 0; }, FIRE, 10));
  int16_t bomb = find_on(STATUS_STANDING, TRIPBOMB_PICTURE);
  hit_by_a_round(bomb);
  tick(0);
  EXPECT_EQ(actor_states[bomb].script_temps[2], 16);
  ticks(7);
  EXPECT_TRUE(alive(bomb, TRIPBOMB_PICTURE));
  tick(0);
  EXPECT_FALSE(alive(bomb, TRIPBOMB_PICTURE));
}

// A crane hit while it carries a player lets him go where he is; it goes on
// from the state it was in.
TEST_F(BombWalk, AShotCraneDropsThePlayerItCarries) {
  int16_t crane = find_on(STATUS_STANDING, CRANE_PICTURE + 2);
  ASSERT_GE(crane, 0);
  stand(6144 + 200, 4096, EAST);
  PlayerState& p = players[0];
  ASSERT_TRUE(ticks_until([&] { return p.crane_sprite == crane; }, 0, 600));
  ASSERT_TRUE(ticks_until([&] { return actor_states[crane].script_temps[0] == 6; }, 0, 200)) << "on the way home";
  ticks(5);
  hit_by_a_round(crane);
  tick(0);
  EXPECT_EQ(p.crane_sprite, -1);
  EXPECT_EQ(sprites[crane].owner_sprite, -1);
  EXPECT_EQ(sprites[crane].picnum, CRANE_PICTURE);
  int32_t x = p.x;
  ticks(5);
  EXPECT_EQ(p.x, x) << "left where he was";
}

}  // namespace

