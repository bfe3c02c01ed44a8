// The weapons in the player's hands: each weapon's frames under the fire
// button, the pistol's shots, sparks and holes, the rocket's flight and
// impact, and the exact arithmetic of a few shots.
#include <string>
#include <vector>

#include "actors/actor_services.h"
#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/pictures.h"
#include "actors/sprite_walk.h"
#include "player/shooting.h"
#include "player/weapon_control.h"
#include "player_fixture.h"
#include "weapon_in_hand.h"

namespace tolmar {

namespace {

struct WallHit {
  int16_t wall;
  int16_t picture;
};

// These are globals because the recorders below are passed as plain functions and carry no state
// of their own; SetUp empties both.
std::vector<WallHit> wall_hits;
std::vector<int16_t> sprite_hits;

void record_wall_hit(int16_t, int16_t wall, int32_t, int32_t, int32_t, int16_t picture) {
  wall_hits.push_back({wall, picture});
}
// The hit arrives unsigned and is stored as int16_t so that it compares directly with the sprite
// indices the tests hold.
void record_sprite_hit(uint16_t hit, int16_t) { sprite_hits.push_back(static_cast<int16_t>(hit)); }

int32_t count_on(int16_t status, int16_t picture) {
  int32_t n = 0;
  for_each_on_status(status, [&](int16_t i) { n += sprites[i].picnum == picture ? 1 : 0; });
  return n;
}

// Gives the first match in list order, or -1 for none. The walk goes on to the end, so the found <
// 0 check is what keeps a later match from replacing the first.
int16_t first_on(int16_t status, int16_t picture) {
  int16_t found = -1;
  for_each_on_status(status, [&](int16_t i) {
    if (found < 0 && sprites[i].picnum == picture) found = i;
  });
  return found;
}

class Weapons : public PlayerFixture {
 protected:
  // Some tests call this again halfway through for a fresh start, so the recorded hits must be
  // cleared here along with the player.
  void SetUp() override {
    PlayerFixture::SetUp();
    wall_hits.clear();
    sprite_hits.clear();
    ActorServices s{};
    s.hit_wall = record_wall_hit;
    s.hit_sprite = record_sprite_hit;
    set_actor_services(s);
    blast_radii[0] = 1780;
    blast_radii[2] = 1024;
  }
  void TearDown() override { set_actor_services(ActorServices{}); }

  static void hold(int16_t weapon, int16_t ammo) { testsupport::put_weapon_in_hand(0, weapon, ammo); }
  // The weapon frames of each tick, with fire held on the first `held`
  // ticks (all of them for -1).
  static std::string frames(int32_t ticks, int32_t held) {
    std::string out;
    for (int32_t t = 1; t <= ticks; ++t) {
      // Ticks count from 1, so held = 1 presses fire on the first tick only. The frame is noted
      // after the weapon has run, so a weapon that starts at once shows 1 first.
      current_inputs[0].buttons = (held < 0 || t <= held) ? BUTTON_FIRE : 0;
      player_weapon_control(0);
      out += (out.empty() ? "" : " ") + std::to_string(players[0].weapon_frame);
    }
    return out;
  }
};

// One row of the table. held goes to frames(), and ammo_after is read from the slot of the weapon
// the row began with, even if another is in hand by then.
struct Sequence {
  int16_t weapon;
  int16_t ammo;
  int32_t ticks;
  int32_t held;
  const char* frames;
  int16_t ammo_after;
  int16_t weapon_after;
};

// Frames by tick, worked out from each weapon's rules.
const Sequence SEQUENCES[] = {
    {WEAPON_KICK, 0, 14, 1, "1 2 3 4 5 6 7 8 9 10 11 12 13 0", 0, WEAPON_KICK},
    {WEAPON_PISTOL, 48, 12, -1, "1 2 3 4 0 1 2 3 4 0 1 2", 45, WEAPON_PISTOL},
    {WEAPON_SHOTGUN, 10, 29, -1,
     "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 18 19 21 22 23 25 26 27 28 29 30 0 1", 9, WEAPON_SHOTGUN},
    {WEAPON_CHAINGUN, 50, 14, -1, "1 2 3 4 5 6 7 8 9 10 11 12 1 2", 46, WEAPON_CHAINGUN},
    {WEAPON_RPG, 5, 21, -1, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 0 1", 4, WEAPON_RPG},
    {WEAPON_PIPEBOMB, 5, 20, 3, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 0", 4, WEAPON_REMOTE},
    {WEAPON_PIPEBOMB, 5, 9, -1, "1 2 3 4 5 6 6 6 6", 5, WEAPON_PIPEBOMB},
    {WEAPON_SHRINKER, 5, 13, -1, "1 2 3 4 5 6 7 8 9 10 11 0 1", 4, WEAPON_SHRINKER},
    {WEAPON_DEVASTATOR, 10, 7, -1, "1 2 3 4 5 0 1", 8, WEAPON_DEVASTATOR},
    {WEAPON_FREEZER, 10, 8, -1, "1 2 3 4 1 2 3 4", 8, WEAPON_FREEZER},
    {WEAPON_REMOTE, 0, 10, 1, "1 2 3 4 5 6 7 8 9 0", 0, WEAPON_KICK},
    {WEAPON_GROWER, 5, 6, -1, "1 2 3 4 0 1", 4, WEAPON_GROWER},
};

TEST_F(Weapons, EachWeaponRunsItsFramesUnderTheFireButton) {
  for (const Sequence& s : SEQUENCES) {
    SetUp();
    hold(s.weapon, s.ammo);
    // The two pipebomb rows show what the button does: with fire held the frames wait at 6 and all
    // 5 bombs stay, while letting go after tick 3 runs on to 0, uses one bomb and leaves the
    // remote in hand.
    EXPECT_EQ(frames(s.ticks, s.held), s.frames) << "weapon " << s.weapon;
    EXPECT_EQ(players[0].ammo[s.weapon], s.ammo_after) << "weapon " << s.weapon;
    EXPECT_EQ(players[0].weapon, s.weapon_after) << "weapon " << s.weapon;
  }
}

TEST_F(Weapons, TheRemoteGoesBackToThePipebombWhileBombsAreLeft) {
  hold(WEAPON_REMOTE, 0);
  // The table's remote row sets no pipebombs and ends on the kick; the three left here bring the
  // pipebomb back.
  players[0].ammo[WEAPON_PIPEBOMB] = 3;
  players[0].pipebomb_out = 1;
  EXPECT_EQ(frames(10, 1), "1 2 3 4 5 6 7 8 9 0");
  EXPECT_EQ(players[0].pipebomb_out, 0);
  EXPECT_EQ(players[0].weapon, WEAPON_PIPEBOMB);
  EXPECT_EQ(players[0].weapon_raise, -1);
}

// Held fire: a shot every five ticks, one spark and one hole each on the
// wall ahead; at 36 rounds the clip change runs to frame 27 first.
TEST_F(Weapons, PistolWithFireHeldShootsAndChangesItsClip) {
  players[0].x = 65536 - 4096;
  hold(WEAPON_PISTOL, 48);
  std::string f = frames(90, -1);
  // Twelve shots of five ticks take 48 rounds to 36. The twelfth starts on tick 56 and runs on
  // into the clip change, back at 0 on tick 82. Two more shots start on ticks 83 and 88, so 90
  // ticks use 14 rounds: 48 - 14 = 34.
  EXPECT_EQ(players[0].ammo[WEAPON_PISTOL], 34);
  EXPECT_EQ(count_on(STATUS_PROJECTILES, CRUSH_PICTURE), 14);
  EXPECT_EQ(count_on(STATUS_EFFECTS, BULLET_HOLE_PICTURE), 14);
  ASSERT_EQ(wall_hits.size(), 14u);
  for (const WallHit& h : wall_hits) EXPECT_EQ(h.picture, CRUSH_PICTURE);
  // An ordinary shot goes from 4 back to 0, so a 5 after the 4 shows up only in a clip change.
  EXPECT_NE(f.find("4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 0 1 2"), std::string::npos) << f;
  EXPECT_GT(players[0].visibility, -1);
}

TEST_F(Weapons, AnEmptyPistolDoesNotStart) {
  hold(WEAPON_PISTOL, 0);
  EXPECT_EQ(frames(3, -1), "0 0 0");
  EXPECT_EQ(count_on(STATUS_PROJECTILES, CRUSH_PICTURE), 0);
}

// Fired level along +x at speed 644, of which the clipped move goes half a
// tick; then the wall at x = 65536, the explosion where it was, and the
// rocket gone.
TEST_F(Weapons, ARocketFliesItsSpeedAndExplodesOnTheWall) {
  hold(WEAPON_RPG, 5);
  shoot_projectile(players[0].sprite, ROCKET_PICTURE);
  int16_t rocket = first_on(STATUS_PROJECTILES, ROCKET_PICTURE);
  ASSERT_GE(rocket, 0);
  EXPECT_EQ(sprites[rocket].vel_x, 644);
  // A rocket keeps the sprite index of its target in vel_y; -1 means it has none.
  EXPECT_EQ(sprites[rocket].vel_y, -1);
  int32_t x = sprites[rocket].x;
  int32_t ticks = 0;
  // Impact can free the slot or change its picture, so both are checked. The limit of 200 ends the
  // loop if the rocket never lands.
  while (sprites[rocket].statnum == STATUS_PROJECTILES && sprites[rocket].picnum == ROCKET_PICTURE && ticks < 200) {
    int32_t before = sprites[rocket].x;
    move_projectiles();
    ++ticks;
    // 700 is a little over two steps of 322, so the last moves, which the wall may cut short, are
    // not measured.
    if (sprites[rocket].statnum == STATUS_PROJECTILES && sprites[rocket].x < 65536 - 700) {
      EXPECT_EQ(sprites[rocket].x - before, 322) << "tick " << ticks;
      EXPECT_EQ(count_on(STATUS_EFFECTS, SPARK_PICTURE), ticks) << "a trail puff a tick";
    }
  }
  // Whole steps to the wall plus the one that meets it: a gap of 1000 would give 1000 / 322 = 3,
  // then a fourth move for the impact.
  EXPECT_EQ(ticks, (65536 - x) / 322 + 1);
  EXPECT_EQ(first_on(STATUS_PROJECTILES, ROCKET_PICTURE), -1);
  ASSERT_EQ(wall_hits.size(), 1u);
  EXPECT_EQ(wall_hits[0].picture, ROCKET_PICTURE);
  int16_t blast = first_on(STATUS_EFFECTS, EXPLOSION_PICTURE);
  if (blast < 0) blast = first_on(STATUS_ACTORS, EXPLOSION_PICTURE);
  ASSERT_GE(blast, 0);
  EXPECT_GT(sprites[blast].x, 65536 - 700);
}

// A homing rocket strikes its target when it is close across the floor, and
// forgets a target whose slot was freed.
TEST_F(Weapons, AHomingRocketStrikesItsTargetAndForgetsAFreedOne) {
  shoot_projectile(players[0].sprite, ROCKET_PICTURE);
  int16_t rocket = first_on(STATUS_PROJECTILES, ROCKET_PICTURE);
  ASSERT_GE(rocket, 0);
  int16_t target = create_sprite(0, sprites[rocket].x + 800, sprites[rocket].y + 100, FLOOR, 1680, 0, 32, 32, 0, 0,
                                 0, 0, STATUS_ACTORS);
  // Created and deleted at once to get an index in range that names no live sprite.
  int16_t freed = create_sprite(0, 1000, 1000, FLOOR, 1680, 0, 32, 32, 0, 0, 0, 0, STATUS_ACTORS);
  delete_sprite(freed);
  // Small: no trail puff takes the freed slot first.
  sprites[rocket].xrepeat = 7;
  sprites[rocket].vel_y = freed;
  move_projectiles();
  EXPECT_EQ(sprites[rocket].vel_y, -1);
  sprites[rocket].vel_y = target;
  move_projectiles();
  ASSERT_FALSE(sprite_hits.empty());
  EXPECT_EQ(sprite_hits[0], target);
  EXPECT_NE(sprites[rocket].picnum == ROCKET_PICTURE && sprites[rocket].statnum == STATUS_PROJECTILES, true);
}

TEST_F(Weapons, ARocketIntoASkyCeilingVanishesWithoutABlast) {
  sectors[0].ceiling_flags = SURFACE_PARALLAX;
  sectors[0].ceiling_height = -12288;
  shoot_projectile(players[0].sprite, ROCKET_PICTURE);
  int16_t rocket = first_on(STATUS_PROJECTILES, ROCKET_PICTURE);
  ASSERT_GE(rocket, 0);
  // Heights grow downwards, so a negative vel_z sends the rocket up towards the ceiling.
  sprites[rocket].vel_z = -2048;
  for (int32_t t = 0; t < 10; ++t) move_projectiles();
  EXPECT_EQ(first_on(STATUS_PROJECTILES, ROCKET_PICTURE), -1);
  EXPECT_EQ(first_on(STATUS_EFFECTS, EXPLOSION_PICTURE), -1);
  EXPECT_EQ(first_on(STATUS_ACTORS, EXPLOSION_PICTURE), -1);
}

TEST_F(Weapons, TracersOnlyAlongLongShots) {
  int16_t before = status_list_head[STATUS_EFFECTS];
  spawn_tracer_sprites(1000, 1000, -4096, 4000, 1083, -4096, 4);
  EXPECT_EQ(status_list_head[STATUS_EFFECTS], before);
  // The ends lie 3000 apart along x and 83, then 84, along y. Added up, 3083 gets no tracers and
  // 3084 gets the four asked for.
  spawn_tracer_sprites(1000, 1000, -4096, 4000, 1084, -4096, 4);
  EXPECT_EQ(count_on(STATUS_EFFECTS, SPARK_PICTURE), 4);
}

// The shrinker's blast starts a little ahead and rises at (level aim) x 98.
TEST_F(Weapons, TheShrinkerBlastTakesTheLevelAim) {
  players[0].pitch = 90;
  players[0].weapon = WEAPON_SHRINKER;
  shoot_projectile(players[0].sprite, SHRINKER_SHOT_PICTURE);
  int16_t blast = first_on(STATUS_PROJECTILES, SHRINK_BLAST_PICTURE);
  ASSERT_GE(blast, 0);
  // 980 is 98 x 10, the 10 being the gap between the pitch of 90 set above and a level 100.
  EXPECT_EQ(sprites[blast].vel_z, 980);
  EXPECT_EQ(sprites[blast].vel_x, 768);
  EXPECT_EQ(sprites[blast].z, players[0].z + 1024 + 512);
  EXPECT_EQ(sprites[blast].x, players[0].x);
  EXPECT_EQ(sprites[blast].y, players[0].y + 4);
}

TEST_F(Weapons, ATripbombGoesOnlyOnANearPlainWall) {
  players[0].x = 65536 - 200;
  hold(WEAPON_TRIPBOMB, 2);
  EXPECT_EQ(frames(17, 1), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 0");
  EXPECT_EQ(count_on(6, TRIPBOMB_PICTURE), 1);
  EXPECT_EQ(players[0].ammo[WEAPON_TRIPBOMB], 1);
  EXPECT_EQ(players[0].weapon_raise, -9);
  SetUp();
  // At 200 from the wall the bomb went on; at 400 the weapon stays at frame 0 although fire is
  // held.
  players[0].x = 65536 - 400;
  hold(WEAPON_TRIPBOMB, 2);
  EXPECT_EQ(frames(3, -1), "0 0 0");
  SetUp();
  players[0].x = 65536 - 200;
  // Back at the distance that worked before, so only the force field on the wall ahead can be what
  // stops the bomb.
  walls[sectors[0].first_wall + 1].mask_tile = FORCE_FIELD_PICTURE;
  hold(WEAPON_TRIPBOMB, 2);
  EXPECT_EQ(frames(3, -1), "0 0 0");
}

TEST_F(Weapons, AnEmptyWeaponSwitchesToTheLastFullOne) {
  PlayerState& p = players[0];
  p.weapon = WEAPON_PISTOL;
  p.last_full_weapon = WEAPON_SHRINKER;
  p.alt_weapon_bits = 1u << 11;
  // Besides changing the weapon in hand, the switch marks both the shrinker and the grower as
  // owned, clears the bit set above and remembers the pistol as the previous weapon.
  switch_to_full_weapon(0);
  EXPECT_EQ(p.weapon, WEAPON_SHRINKER);
  EXPECT_EQ(p.has_weapon[WEAPON_SHRINKER], 1);
  EXPECT_EQ(p.has_weapon[WEAPON_GROWER], 1);
  EXPECT_EQ(p.alt_weapon_bits, 0);
  EXPECT_EQ(p.prev_weapon, WEAPON_PISTOL);
  EXPECT_EQ(p.weapon_raise, -1);
}

}  // namespace

}  // namespace tolmar
