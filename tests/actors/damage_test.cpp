// Radius damage and pending hits: what a blast breaks and whom it hits,
// its bands and draws, the consumption of a pending hit with its refusals,
// kills and pushes, the crush test, the corpse queue and the quotes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/sprite_walk.h"
#include "routines_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

// The tests place sprites by hand and then look in two places: actor_states holds the pending hits
// a blast leaves, with hit_damage -1 for none, and the fixture's call log holds the reactions it
// sets off. Which of the two applies depends on the victim's status list, so the list numbers
// passed to create_sprite matter.
class Damage : public routinetest::RoutinesTest {
 protected:
  // A blast sprite of the picture at the point, owned by `owner` (itself
  // when -1), on the projectiles' list.
  int16_t add_blast(int16_t picture, int32_t x, int32_t y, int32_t z, int16_t owner = -1) {
    int16_t i = create_sprite(0, x, y, z, picture, 0, 32, 32, 0, 0, 0, 0, 4);
    // A blast can only own itself once its number is known, so the owner is set after the
    // creation.
    sprites[i].owner_sprite = owner < 0 ? i : owner;
    return i;
  }
  // A damageable sprite on the active actors' list.
  int16_t add_target(int32_t x, int32_t y, int32_t z = 0, int16_t picture = 4000, int16_t extra = 50) {
    int16_t i = create_sprite(0, x, y, z, picture, 0, 32, 32, 0, 0, 0, 0, 1);
    // The flags equal the player's 257 below. Health must not be negative either, since a sprite
    // with extra -1 takes no damage.
    sprites[i].cstat = 0x101;
    sprites[i].extra = extra;
    return i;
  }
  // Player 0 standing at the point, solid as the game makes him.
  int16_t add_solid_player(int32_t x, int32_t y) {
    // The height passed is that of the eyes, -9728, while the player's sprite stands at 0. Smaller
    // z is higher up.
    int16_t own = add_player(x, y, -9728);
    sprites[own].cstat = 257;
    return own;
  }
  // Keeps only the reactions and their order. Other logged calls, such as palette changes, would
  // make exact comparisons depend on unrelated work.
  std::vector<std::string> hits() {
    std::vector<std::string> out;
    for (const std::string& c : calls()) {
      if (c.rfind("hit ", 0) == 0) out.push_back(c);
    }
    return out;
  }
};

std::string s(int v) { return std::to_string(v); }

TEST_F(Damage, BlastBreaksTheCeilingAndTheWallsItSees) {
  int16_t b = add_blast(1670, 500, 500, -100);
  radius_damage(b, 1200, 1, 2, 3, 4);
  EXPECT_EQ(hits(), (std::vector<std::string>{"hit ceiling 0", "hit wall " + s(b) + " 0 0 0 -100 1670"}));
  // The ceiling test measures the point two walls on when the first is far.
  calls().clear();
  // This blast is 492 units from the corner at 8192, 8192 on both axes and 7700 from the one at 0,
  // 0. Only the opposite corner can bring the ceiling within the radius of 1200, and the wall hit
  // changes from 0 to 2 with it.
  int16_t far = add_blast(1670, 7700, 7700, -100);
  radius_damage(far, 1200, 1, 2, 3, 4);
  EXPECT_EQ(hits(), (std::vector<std::string>{"hit ceiling 0", "hit wall " + s(far) + " 2 8192 8192 -100 1670"}));
}

TEST_F(Damage, BlastReachesTheNextSectorThroughItsWalls) {
  int16_t b = add_blast(1670, 8000, 100, -100);
  // The shared wall is at x 8192, so the blast is 192 units from the neighbouring sector.
  radius_damage(b, 1200, 1, 2, 3, 4);
  std::vector<std::string> h = hits();
  ASSERT_FALSE(h.empty());
  EXPECT_NE(std::find(h.begin(), h.end(), "hit ceiling 1"), h.end()) << "sector 1 joined through the portal";
}

TEST_F(Damage, ShrinkAndSmallGrowBlastsBreakNothing) {
  struct Case {
    int16_t picture;
    uint8_t xrepeat;
    bool breaks;
  };
  // Picture 1646 breaks nothing at any size tried here, while 2605 depends on its width: 10 is
  // still too small and 11 is enough. The last row shows that size plays no part for 1670.
  for (Case c : {Case{1646, 32, false}, Case{2605, 10, false}, Case{2605, 11, true}, Case{1670, 1, true}}) {
    calls().clear();
    int16_t b = add_blast(c.picture, 500, 500, -100);
    sprites[b].xrepeat = c.xrepeat;
    radius_damage(b, 1200, 1, 2, 3, 4);
    EXPECT_EQ(!hits().empty(), c.breaks) << c.picture << " at " << int(c.xrepeat);
    // Removed so that the blast of one row can't be a victim or an obstacle in the next.
    delete_sprite(b);
  }
}

TEST_F(Damage, PlainListsAreHitThroughTheReactions) {
  int16_t b = add_blast(1670, 4000, 4000, -100);
  // Two of the three sprites are 100 units away and the third is 2000 away, beyond the radius of
  // 800. Lists 5 and 6 are answered with a reaction call and not with a pending hit.
  int16_t effect = create_sprite(0, 4100, 4000, 0, 4000, 0, 8, 8, 0, 0, 0, 0, 5);
  int16_t far = create_sprite(0, 6000, 4000, 0, 4000, 0, 8, 8, 0, 0, 0, 0, 2);
  int16_t glass = create_sprite(0, 3900, 4000, 0, 908, 0, 8, 8, 0, 0, 0, 0, 6);
  radius_damage(b, 800, 1, 2, 3, 4);
  std::vector<std::string> h = hits();
  EXPECT_NE(std::find(h.begin(), h.end(), "hit sprite " + s(effect) + " " + s(b)), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "hit sprite " + s(glass) + " " + s(b)), h.end());
  EXPECT_EQ(std::find(h.begin(), h.end(), "hit sprite " + s(far) + " " + s(b)), h.end());
  EXPECT_EQ(actor_states[glass].hit_damage, -1) << "plain handling leaves no pending hit";
}

TEST_F(Damage, BandsAndDraws) {
  int16_t b = add_blast(1670, 4000, 4000, 0);
  // The strength sets the push and not the damage, which comes from the four bounds passed to the
  // blast. Four times 3 gives the speed of 12 expected below.
  sprites[b].extra = 3;
  // With a radius of 1000 the distances 100, 500 and 800 fall into the near, middle and far bands,
  // and 1200 lies outside.
  int16_t near = add_target(4100, 4000);
  int16_t middle = add_target(4500, 4000);
  int16_t far = add_target(4800, 4000);
  int16_t out = add_target(5200, 4000);
  // A backward speed shows that the push starts from 0; added to the old speed it would give -28
  // and not 12.
  sprites[near].vel_x = -40;
  uint32_t state = random_state;
  radius_damage(b, 1000, 5, 5, 10, 20);
  EXPECT_EQ(routinetest::draws_between(state, random_state), 4) << "one for the sight offset, one per victim";
  // The victims draw in list order, the newest first: far, middle, near.
  // The far band's equal bounds raise 5 to 6, which then starts the middle band.
  ASSERT_EQ(testworld::status_list(1), (std::vector<int16_t>{out, far, middle, near}));
  // Repeats the game's random generator from the saved state. This first step stands for the sight
  // offset, whose value isn't needed here, but leaving it out would shift every victim's draw by
  // one.
  uint32_t st = state * 27584621u + 1u;
  const int16_t drawn[] = {far, middle, near};
  // The upper bound is never reached: the damage is the low bound plus the draw modulo the span.
  // The middle band runs from the raised 6 up to 10, so a draw of 23 gives 6 + 23 % 4 = 9.
  const int32_t low[] = {5, 6, 10};
  const int32_t span[] = {1, 4, 10};
  for (int32_t k = 0; k < 3; ++k) {
    st = st * 27584621u + 1u;
    int32_t v = static_cast<int32_t>(st >> 16);
    EXPECT_EQ(actor_states[drawn[k]].hit_damage, low[k] + v % span[k]) << "victim " << k;
    EXPECT_EQ(actor_states[drawn[k]].hit_weapon_picture, 1670);
  }
  EXPECT_EQ(actor_states[far].hit_damage, 5) << "equal bounds always give the lower one";
  EXPECT_EQ(actor_states[out].hit_damage, -1);
  EXPECT_EQ(sprites[near].vel_x, 12) << "a blast pushes: the forward speed from 0 plus four times its strength";
  EXPECT_EQ(actor_states[near].hit_angle, 0);
  EXPECT_EQ(actor_states[middle].hit_owner, b);
}

TEST_F(Damage, RaisedBoundStaysRaisedForTheRestOfTheBlast) {
  int16_t b = add_blast(1670, 4000, 4000, 0);
  // Created first so that it draws last. In the other order it would draw from 7 to 8 before
  // anything was raised and get 7, not 8.
  int16_t near = add_target(4050, 4000);
  int16_t middle = add_target(4500, 4000);
  radius_damage(b, 1000, 0, 7, 7, 8);
  EXPECT_EQ(actor_states[middle].hit_damage, 7);
  // The middle band raised 7 to 8 before the near sprite (older, later in
  // the list) drew: its band is 8..8, raised again to 8..9.
  EXPECT_EQ(actor_states[near].hit_damage, 8);
}

TEST_F(Damage, PlayerIsMeasuredFromHisEyes) {
  int16_t own = add_solid_player(4000, 4000);
  // At -9000 the blast is 728 below the eyes but 9000 above the feet, so it only reaches the
  // player if it is measured from the eyes.
  int16_t b = add_blast(1670, 4000, 4000, -9000);
  radius_damage(b, 400, 5, 5, 5, 5);
  EXPECT_EQ(actor_states[own].hit_damage, 5);
  EXPECT_EQ(sprites[own].z, 0) << "the sprite's own height is untouched";
  int16_t low = add_blast(1670, 4000, 4000, 600);
  // Clears the first hit, as a leftover 5 would look like a hit by the second blast.
  actor_states[own].hit_damage = -1;
  radius_damage(low, 400, 5, 5, 5, 5);
  EXPECT_EQ(actor_states[own].hit_damage, -1) << "600 below the feet is 10,328 below the eyes";
}

TEST_F(Damage, CreditEndsACameraView) {
  int16_t own = add_solid_player(4000, 4000);
  int16_t shooter = add_target(100, 100, 0, 4001);
  int16_t camera = create_sprite(0, 10, 10, 0, 621, 0, 8, 8, 0, 0, 0, 0, 1);
  sprites[camera].vel_y = 1;
  PlayerState& p = players[0];
  p.camera_sprite = camera;
  // The earlier position differs from the 4000, 4000 where the player was placed. Ending the
  // camera view must put it back, so x becomes 3000 and the yaw 99.
  p.prev_x = 3000;
  p.prev_y = 3100;
  p.prev_z = -5000;
  p.prev_yaw = 99;
  int16_t b = add_blast(1670, 4000, 4200, -1000, shooter);
  radius_damage(b, 2000, 5, 5, 5, 5);
  EXPECT_EQ(p.camera_sprite, -1);
  EXPECT_EQ(p.x, 3000);
  EXPECT_EQ(p.yaw, 99);
  EXPECT_EQ(sprites[camera].vel_y, 0);
  EXPECT_EQ(palette_changed, 1);
  // The hit is credited to the sprite that owns the blast, not to the blast itself.
  EXPECT_EQ(actor_states[own].hit_owner, shooter);
  EXPECT_NE(std::find(calls().begin(), calls().end(), "palette 0"), calls().end());
}

TEST_F(Damage, ShrinkBlastMarksAndDealsNothing) {
  int16_t owner = add_target(100, 100);
  int16_t b = add_blast(1646, 4000, 4000, 0, owner);
  // Without strength the shrink blast overwrites the pending damage with 0. The bounds of 50 to 80
  // passed to it are not used, and the single draw is the one for the sight offset.
  sprites[b].extra = 0;
  int16_t big = add_target(4100, 4000);
  int16_t small = add_target(4200, 4000);
  int16_t shrunk = add_target(4300, 4000, 0, 1550);
  sprites[big].xrepeat = 40;
  sprites[small].xrepeat = 23;
  // Picture 1550 is marked even at width 4, although a width of 23 is too small for the ordinary
  // target.
  sprites[shrunk].xrepeat = 4;
  sprites[big].vel_x = 7;
  uint32_t state = random_state;
  radius_damage(b, 1000, 50, 60, 70, 80);
  EXPECT_EQ(routinetest::draws_between(state, random_state), 1);
  EXPECT_EQ(actor_states[big].hit_weapon_picture, 1646);
  EXPECT_EQ(actor_states[big].hit_damage, 0);
  EXPECT_EQ(sprites[big].vel_x, 7);
  EXPECT_EQ(actor_states[small].hit_damage, -1) << "23 or smaller is passed over";
  EXPECT_EQ(actor_states[shrunk].hit_damage, 0);
  EXPECT_TRUE(hits().empty());
  sprites[b].extra = 5;
  actor_states[big].hit_damage = 9;
  radius_damage(b, 1000, 50, 60, 70, 80);
  EXPECT_EQ(actor_states[big].hit_damage, 9) << "with strength the pending damage stays";
}

TEST_F(Damage, RocketsSparTheirOwnerAndSomePicturesReact) {
  int16_t owner = add_target(4100, 4000);
  // The owner stands 100 units away, well inside the radius, so only its ownership can spare it.
  // Picture 1294 gets both the pending hit and a reaction call, and its push is 4 * 10 = 40.
  int16_t b = add_blast(1650, 4000, 4000, 0, owner);
  int16_t reactor = add_target(4200, 4000, 0, 1294);
  int16_t boss = add_target(4300, 4000, 0, 2630);
  sprites[b].extra = 10;
  radius_damage(b, 1000, 5, 5, 5, 5);
  EXPECT_EQ(actor_states[owner].hit_damage, -1);
  EXPECT_EQ(actor_states[reactor].hit_damage, 5);
  EXPECT_EQ(hits(), (std::vector<std::string>{"hit sprite " + s(reactor) + " " + s(b)}));
  EXPECT_EQ(sprites[boss].vel_x, 0) << "bosses are not pushed";
  EXPECT_EQ(sprites[reactor].vel_x, 40);
  int16_t grown = add_blast(2605, 4000, 4000, 0);
  sprites[grown].xrepeat = 5;
  // A target without health, to show that the grow picture isn't passed on to it and 1670 is
  // recorded in its place.
  int16_t dead = add_target(4400, 4000, 0, 4000, 0);
  radius_damage(grown, 1000, 5, 5, 5, 5);
  EXPECT_EQ(actor_states[reactor].hit_weapon_picture, 2605);
  EXPECT_EQ(actor_states[dead].hit_weapon_picture, 1670) << "no health left: a plain blast";
}

struct HitCase {
  const char* what;
  int16_t picture;
  int16_t extra;
  int16_t damage;
  int16_t weapon;
  int16_t owner_picture;  // -1: no owner
  // The picture of the weapon when the hit was taken, or -1 when there was none or it was refused.
  int32_t result;
  int32_t extra_after;
  // A refusal doesn't settle this by itself: the shrink mark waits for a later call, while a hit
  // on a sprite that can't be damaged is dropped.
  bool pending_after;
};

TEST_F(Damage, PendingHitsOnOtherSprites) {
  const HitCase cases[] = {
      {"a hit is taken", 4000, 30, 12, 1670, 4001, 1670, 18, false},
      {"nothing pending", 4000, 30, -1, 1670, 4001, -1, 30, false},
      {"not damageable", 4000, -1, 5, 1670, 4001, -1, -1, false},
      {"a shrink mark on a small sprite waits", 4000, 30, 0, 1646, 4001, -1, 30, true},
      {"damage may go below zero", 4000, 3, 12, 1670, 4001, 1670, -9, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset_routines();
    int16_t attacker = add_target(10, 10, 0, c.owner_picture);
    int16_t i = add_target(200, 200, 0, c.picture, c.extra);
    // Small enough for the shrink mark to be held back; the other rows don't depend on it.
    sprites[i].xrepeat = 20;
    // Starting as its own owner makes the change visible: a taken hit hands the sprite over to the
    // attacker.
    sprites[i].owner_sprite = i;
    actor_states[i].hit_damage = c.damage;
    actor_states[i].hit_weapon_picture = c.weapon;
    actor_states[i].hit_owner = attacker;
    EXPECT_EQ(apply_pending_hit(i), c.result);
    EXPECT_EQ(sprites[i].extra, c.extra_after);
    EXPECT_EQ(actor_states[i].hit_damage >= 0, c.pending_after);
    if (c.result >= 0) EXPECT_EQ(sprites[i].owner_sprite, attacker);
  }
  int16_t egg = add_target(300, 300, 0, 1960);
  sprites[egg].owner_sprite = egg;
  actor_states[egg].hit_damage = 1;
  actor_states[egg].hit_owner = 0;
  apply_pending_hit(egg);
  EXPECT_EQ(sprites[egg].owner_sprite, egg) << "picture 1960 keeps its owner";
}

TEST_F(Damage, PendingHitsOnPlayers) {
  int16_t own = add_solid_player(4000, 4000);
  game_settings.player_count = 2;
  start_player_chain(2);
  players[1].sprite = add_target(100, 100, 0, PLAYER_PICTURE);
  sprites[players[1].sprite].vel_y = 1;
  int16_t rival = players[1].sprite;
  ActorState& a = actor_states[own];
  // All four fields are written for every hit, since a hit that was taken is used up and one that
  // was refused would still be waiting.
  auto hit = [&](int16_t damage, int16_t weapon, int16_t owner, int16_t angle = 0) {
    a.hit_damage = damage;
    a.hit_weapon_picture = weapon;
    a.hit_owner = owner;
    a.hit_angle = angle;
    return apply_pending_hit(own);
  };
  sprites[own].extra = 100;
  game_settings.invulnerable = 1;
  EXPECT_EQ(hit(10, 1670, rival), -1);
  EXPECT_EQ(a.hit_damage, 10) << "refused hits stay pending";
  EXPECT_EQ(hit(0, 1646, rival), 1646) << "only the shrinker reaches an invulnerable player";
  game_settings.invulnerable = 0;
  game_settings.game_mode = 1;
  EXPECT_EQ(hit(10, 1670, rival), -1) << "cooperative play without friendly fire";
  EXPECT_EQ(sprites[own].extra, 100);
  game_settings.friendly_fire = 1;
  // An angle of 512 is a quarter of the 2048 steps in a full turn, so the whole push goes to y: 4
  // * 10 = 40 times the table's peak of 16384.
  EXPECT_EQ(hit(10, 1670, rival, 512), 1670);
  EXPECT_EQ(sprites[own].extra, 90);
  EXPECT_EQ(players[0].vel_x, 0);
  EXPECT_EQ(players[0].vel_y, 16384 * 40) << "blasts push four times their damage";
  EXPECT_EQ(hit(5, 2000, rival, 0), 2000);
  EXPECT_EQ(players[0].vel_x, 16384 * 10) << "other weapons twice";
  // Health is 85 here, after 100 - 10 - 5, so this hit uses up exactly what is left. The next
  // freezer hit finds 0 and takes it to -5.
  EXPECT_EQ(hit(85, 1641, rival), 1641);
  EXPECT_EQ(sprites[own].extra, 0) << "the freezer brings health to zero without a kill";
  EXPECT_EQ(players[0].killer_sprite, 0);
  EXPECT_EQ(hit(5, 1641, rival), 1641);
  EXPECT_EQ(sprites[own].extra, -5);
  // Health is restored because the kill is only seen when a hit takes it from above zero down to
  // zero. The attacker is cleared for the same reason, so that the 1 below can only come from this
  // hit.
  sprites[own].extra = 10;
  players[0].last_attacker = 0;
  EXPECT_EQ(hit(10, 1670, rival), 1670);
  EXPECT_EQ(sprites[own].extra, 0);
  EXPECT_EQ(players[0].killer_sprite, rival);
  EXPECT_EQ(players[0].last_attacker, 1);
  EXPECT_EQ(a.hit_owner, own);
  sprites[own].extra = 10;
  EXPECT_EQ(hit(20, 1670, -1), 1670);
  EXPECT_EQ(sprites[own].extra, -10) << "without an owner nobody is credited";
}

TEST_F(Damage, SquishedBetweenFloorAndCeiling) {
  add_player();
  sectors[0].ceiling_height = -3000;
  int16_t enemy = add_target(500, 500, 0, 2000);
  sprites[enemy].vel_x = 30;
  EXPECT_TRUE(is_squished(enemy, 0));
  EXPECT_EQ(sprites[enemy].vel_x, 0);
  EXPECT_EQ(players[0].quote_number, 10);
  EXPECT_EQ(players[0].quote_timer, 100);
  EXPECT_EQ(redraw_status_bar, 1);
  // Being frozen raises the room a sprite needs. At a height of 8000 it gets a pending hit of 1
  // from picture 2595 but isn't reported, and the enemy fits.
  int16_t frozen = add_target(600, 600);
  sprites[frozen].remap = 1;
  sectors[0].ceiling_height = -8000;
  EXPECT_FALSE(is_squished(frozen, 0)) << "a frozen sprite is never reported";
  EXPECT_EQ(actor_states[frozen].hit_weapon_picture, 2595);
  EXPECT_EQ(actor_states[frozen].hit_damage, 1);
  EXPECT_FALSE(is_squished(enemy, 0)) << "8000 is room enough for an unfrozen one";
  // The two sector tags exempt different things: -1 keeps the frozen sprite from being hit, and 23
  // lets the enemy stand even where only 100 units of height remain.
  sectors[0].lotag = -1;
  actor_states[frozen].hit_damage = -1;
  EXPECT_FALSE(is_squished(frozen, 0));
  EXPECT_EQ(actor_states[frozen].hit_damage, -1);
  sectors[0].lotag = 23;
  sectors[0].ceiling_height = -100;
  EXPECT_FALSE(is_squished(enemy, 0));
  sectors[0].lotag = 0;
  game_settings.no_clip = 1;
  // Walking through walls protects the player's own sprite only; the enemy in the same sector is
  // still squished.
  EXPECT_FALSE(is_squished(players[0].sprite, 0));
  EXPECT_TRUE(is_squished(enemy, 0));
}

TEST_F(Damage, QuotesOnTheStatusBar) {
  PlayerState& p = players[0];
  show_player_quote(0, 7);
  EXPECT_EQ(p.quote_number, 7);
  EXPECT_EQ(redraw_border, 1);
  // Cleared by hand so that a second request to redraw would show.
  redraw_border = 0;
  p.quote_timer = 3;
  show_player_quote(0, 7);
  EXPECT_EQ(p.quote_timer, 100);
  EXPECT_EQ(redraw_border, 0) << "the same quote only renews its timer";
  show_player_quote(0, 115);
  show_player_quote(0, 10);
  EXPECT_EQ(p.quote_number, 115) << "115 holds the bar while it shows";
  show_player_quote(0, 116);
  EXPECT_EQ(p.quote_number, 115) << "not even 116 replaces it";
  p.quote_timer = 7;
  show_player_quote(0, 115);
  EXPECT_EQ(p.quote_timer, 100) << "asking for 115 again renews it";
  // A timer of 0 means that the bar is free, and this is the only way past quotes 115 and 116 for
  // a different quote.
  p.quote_timer = 0;
  show_player_quote(0, 116);
  EXPECT_EQ(p.quote_number, 116) << "once it has gone, anything shows";
  show_player_quote(0, 115);
  EXPECT_EQ(p.quote_number, 116) << "and 116 holds the bar the same way";
  p.quote_timer = 0;
  show_player_quote(0, 10);
  EXPECT_EQ(p.quote_number, 10);
  game_settings.show_messages = 0;
  show_player_quote(0, 26);
  EXPECT_EQ(p.quote_number, 10);
}

TEST_F(Damage, DeadBodyQueue) {
  int16_t bodies[4];
  // With no room in the queue a body vanishes at once. Vanishing means a size of zero; the sprite
  // itself stays in its slot.
  dead_body_limit = 0;
  bodies[0] = add_target(10, 10);
  queue_dead_body(bodies[0]);
  EXPECT_EQ(sprites[bodies[0]].xrepeat, 0);
  EXPECT_EQ(sprites[bodies[0]].yrepeat, 0);
  dead_body_limit = 3;
  for (int16_t& b : bodies) {
    b = add_target(10, 10);
    queue_dead_body(b);
  }
  EXPECT_EQ(sprites[bodies[0]].xrepeat, 0) << "the fourth makes the first vanish";
  EXPECT_EQ(sprites[bodies[1]].xrepeat, 32);
  EXPECT_EQ(sprites[bodies[3]].xrepeat, 32);
  // The three places are used in a circle, so after four bodies the next place is 4 % 3 = 1.
  EXPECT_EQ(dead_body_next, 1);
}

TEST_F(Damage, SectorFlashSprite) {
  EXPECT_EQ(find_sector_effect_sprite(0), -1);
  // Each of the three other sprites differs from the wanted one in a single respect: its sector,
  // its picture or its status list. Dropping any of those tests would still leave the others to
  // pass.
  create_sprite(1, 9000, 100, 0, 1890, 0, 8, 8, 0, 0, 0, 0, 5);
  int16_t other = create_sprite(0, 100, 100, 0, 1891, 0, 8, 8, 0, 0, 0, 0, 5);
  create_sprite(0, 100, 100, 0, 1890, 0, 8, 8, 0, 0, 0, 0, 1);
  int16_t flash = create_sprite(0, 100, 100, 0, 1890, 0, 8, 8, 0, 0, 0, 0, 5);
  EXPECT_EQ(find_sector_effect_sprite(0), flash);
  EXPECT_NE(other, flash);
}

}  // namespace
