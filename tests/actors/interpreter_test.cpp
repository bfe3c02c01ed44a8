// The script interpreter: control flow, conditions with their values, the
// random draws, the stops and deletions, and the checks on what compiled
// code hands it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "actors/keywords.h"
#include "actors/sprite_walk.h"
#include "interpreter_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

// Small scripts are compiled to cells, run by tick on actors in a built two-room world, and judged
// by the text that debug prints and by the sprites, players, generator state and recorded calls
// left behind. Compiling has to follow a reset of the world, since the reset clears the table that
// leads from picture to code. Some tests compile bad operands or overwrite cells, to tell apart a
// skipped instruction, an ended tick and a deleted actor.
class Interpreter : public interptest::InterpreterTest {};

// The definitions go before the actor and the body inside it; printed is the debug output of one
// tick, a line per number, so it shows both which statements ran and in what order.
struct FlowCase {
  const char* what;
  std::string definitions;
  std::string body;
  std::string printed;
};

TEST_F(Interpreter, ControlFlow) {
  // The conditions are picked for a fixed outcome: ifrnd 255 needs a top byte of at least 0 and
  // ifrnd -1 one of at least 256, so the first holds always and the second never. A fresh actor's
  // counter is 0, which makes ifcount 0 true and ifcount 5 false.
  const FlowCase cases[] = {
      {"else after a true condition is skipped with its statement", "",
       "ifrnd 255 debug 1 else debug 2 debug 3", "1\n3\n"},
      {"else after a false condition runs", "", "ifrnd -1 debug 1 else debug 2 debug 3", "2\n3\n"},
      {"a condition governs exactly one statement", "", "ifrnd -1 debug 1 debug 2", "2\n"},
      {"blocks on both sides of else", "", "ifrnd -1 { debug 1 debug 2 } else { debug 3 debug 4 } debug 5",
       "3\n4\n5\n"},
      {"nested blocks", "",
       "ifcount 0 { debug 1 ifcount 5 { debug 2 } else { debug 3 ifactor 4950 { debug 4 } } debug 5 } debug 6",
       "1\n3\n4\n5\n6\n"},
      {"break inside a state leaves only the state", "state s debug 1 break debug 2 ends",
       "state s debug 3", "1\n3\n"},
      {"break inside a block inside a state", "state s ifcount 0 { debug 1 break debug 2 } debug 3 ends",
       "state s debug 4", "1\n4\n"},
      {"states call states and come back", "state a debug 1 ends state b state a debug 2 ends",
       "state b debug 3", "1\n2\n3\n"},
      {"break in the actor's own code ends it", "", "debug 1 ifcount 0 break debug 2", "1\n"},
      {"killit ends the code at once", "", "debug 1 { killit debug 2 } debug 3", "1\n"},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    compile_actor(c.body, c.definitions);
    EXPECT_EQ(tick(add_actor()), c.printed);
  }
}

TEST_F(Interpreter, KillitDeletesAfterTheScript) {
  compile_actor("killit");
  int16_t a = add_actor();
  add_player();
  // Deletion also has to clear a player's reference to the sprite, or the number would name
  // whatever takes that slot next.
  players[0].stomped_actor = a;
  tick(a);
  EXPECT_EQ(sprites[a].statnum, FREE_LIST);
  EXPECT_EQ(players[0].stomped_actor, -1);
}

// ifrnd V is true when the top byte of the new state reaches 255 - V.
TEST_F(Interpreter, RandomSequenceFromLevelStart) {
  // The threshold is 255 - 128 = 127. From the start state 17 the first draw gives 17 * 27584621 +
  // 1 = 468938558, whose top byte is 27, so the first line printed is 0.
  compile_actor("ifrnd 128 debug 1 else debug 0");
  int16_t a = add_actor();
  std::string seen;
  for (int i = 0; i < 6; ++i) seen += tick(a);
  EXPECT_EQ(seen, "0\n0\n0\n1\n0\n1\n");
  uint32_t state = 17;
  for (int i = 0; i < 6; ++i) state = state * 27584621u + 1u;
  EXPECT_EQ(random_state, state) << "one draw per ifrnd and nothing else";
}

TEST_F(Interpreter, IfrndExtremes) {
  // With 255 the threshold is 0 and each draw passes; with 0 only a top byte of 255 does, about 8
  // times in 2048 ticks. The start state is fixed, so the count repeats on each run and the bound
  // of 30 cannot fail by chance.
  compile_actor("ifrnd 255 debug 1 ifrnd 0 debug 2");
  int16_t a = add_actor();
  int ones = 0, twos = 0;
  for (int i = 0; i < 2048; ++i) {
    std::string out = tick(a);
    ones += out.find('1') != std::string::npos;
    twos += out.find('2') != std::string::npos;
  }
  EXPECT_EQ(ones, 2048);
  EXPECT_GT(twos, 0);
  EXPECT_LT(twos, 30);  // about one in 256
}

struct ConditionCase {
  const char* condition;
  std::function<void(int16_t actor)> setup;
  bool expected;
};

TEST_F(Interpreter, ConditionsWithTheirValues) {
  auto temps = [](int16_t a, int k, int64_t v) { actor_states[a].script_temps[k] = v; };
  // Pairs of rows pin the limits. Heights count in steps of 256: at z -512 over a floor at 0 the
  // distance is 2 steps, and iffloordistl 2 holds while 1 does not, so equality counts. The room
  // is 16384 / 256 = 64 steps high and ifgapzl 64 fails, so there equality does not count. Angles
  // wrap at 2048: from 2040 to 2 is 10, not 2038.
  const ConditionCase cases[] = {
      {"ifai 0", [](int16_t) {}, true},
      {"ifcount 3", [&](int16_t a) { temps(a, TEMP_COUNTER, 3); }, true},
      {"ifcount 4", [&](int16_t a) { temps(a, TEMP_COUNTER, 3); }, false},
      {"ifactioncount 2", [&](int16_t a) { temps(a, TEMP_ACTION_COUNT, 2); }, true},
      {"ifmove 7", [&](int16_t a) { temps(a, TEMP_MOVE, 7); }, true},
      {"ifactor 4950", [](int16_t) {}, true},
      {"ifactor 4951", [](int16_t) {}, false},
      {"ifstrength 10", [](int16_t) {}, true},
      {"ifstrength 9", [](int16_t) {}, false},
      {"ifspritepal 3", [](int16_t a) { sprites[a].remap = 3; }, true},
      {"ifwasweapon 1641", [](int16_t a) { actor_states[a].hit_weapon_picture = 1641; }, true},
      {"ifspawnedby 1641", [](int16_t a) { actor_states[a].hit_weapon_picture = 1640; }, false},
      {"iffloordistl 2", [](int16_t a) { sprites[a].z = -512; }, true},
      {"iffloordistl 1", [](int16_t a) { sprites[a].z = -512; }, false},
      {"ifceilingdistl 1", [](int16_t a) { sprites[a].z = -16384 + 256; }, true},
      {"ifgapzl 64", [](int16_t) {}, false},
      {"ifgapzl 65", [](int16_t) {}, true},
      {"ifdead", [](int16_t a) { sprites[a].extra = 0; }, false},
      {"ifdead", [](int16_t a) { sprites[a].extra = -1; }, true},
      {"ifnotmoving", [](int16_t a) { actor_states[a].move_result = static_cast<int16_t>(0x8003); }, true},
      {"ifnotmoving", [](int16_t a) { actor_states[a].move_result = 0x4001; }, false},
      {"ifactornotstayput", [](int16_t) {}, true},
      {"ifactornotstayput", [](int16_t a) { actor_states[a].stay_sector = 0; }, false},
      {"ifinwater", [](int16_t) { sectors[0].lotag = 2; }, true},
      {"ifonwater", [](int16_t a) { sectors[0].lotag = 1, sprites[a].z = -8191; }, true},
      {"ifonwater", [](int16_t a) { sectors[0].lotag = 1, sprites[a].z = -8192; }, false},
      {"ifoutside", [](int16_t) { sectors[0].ceiling_flags = SURFACE_PARALLAX; }, true},
      {"ifinspace", [](int16_t) { sectors[0].ceiling_flags = SURFACE_PARALLAX, sectors[0].ceiling_tile = 84; }, true},
      {"ifinspace", [](int16_t) { sectors[0].ceiling_flags = SURFACE_PARALLAX, sectors[0].ceiling_tile = 85; }, false},
      {"ifinouterspace", [](int16_t) { sectors[0].floor_flags = SURFACE_PARALLAX, sectors[0].floor_tile = 80; }, true},
      {"ifmultiplayer", [](int16_t) { game_settings.player_count = 2; }, true},
      {"ifhitspace", [](int16_t) { interptest::answers().buttons = 1u << 29; }, true},
      {"ifhitspace", [](int16_t) { interptest::answers().buttons = 1u << 28; }, false},
      {"ifhitweapon", [](int16_t a) { actor_states[a].hit_damage = 0, actor_states[a].hit_weapon_picture = 1641; }, true},
      {"ifhitweapon", [](int16_t) {}, false},
      {"ifsquished", [](int16_t) { sectors[0].ceiling_height = -1024; }, true},
      {"ifsquished", [](int16_t) { sectors[0].ceiling_height = -3072; }, false},
      {"ifnosounds", [](int16_t a) { soundfake::already_playing(7, a); }, false},
      {"ifnosounds", [](int16_t a) { soundfake::already_playing(7, static_cast<int16_t>(a + 1)); }, true},
      {"ifnosounds", [](int16_t a) { soundfake::already_playing(0, a); }, true},
      {"ifrespawn", [](int16_t) { game_settings.item_respawn = 1; }, true},
      {"ifrespawn", [](int16_t) { game_settings.enemy_respawn = 1; }, false},
      {"ifphealthl 101", [](int16_t) {}, true},
      {"ifphealthl 100", [](int16_t) {}, false},
      {"ifpinventory 9 0", [](int16_t) { players[0].medkit_charge = 5; }, true},
      {"ifpinventory 9 5", [](int16_t) { players[0].medkit_charge = 5; }, false},
      {"ifpinventory 1 0", [](int16_t) { players[0].armor = 100; }, false},
      {"ifpinventory 6 0", [](int16_t a) { sprites[a].remap = 21, players[0].key_cards = KEY_CARD_RED; }, true},
      {"ifpinventory 6 0", [](int16_t a) { sprites[a].remap = 23, players[0].key_cards = KEY_CARD_RED; }, false},
      {"ifpinventory 5 0", [](int16_t) {}, false},
      {"ifp 1", [](int16_t) {}, true},
      {"ifp 2 4", [](int16_t a) { sprites[a].vel_x = 8; }, true},
      {"ifp 2", [](int16_t a) { sprites[a].vel_x = 8, interptest::answers().buttons = 1u << 5; }, false},
      {"ifp 256", [](int16_t a) { sprites[a].vel_x = -8, interptest::answers().buttons = 1u << 5; }, true},
      {"ifp 8192", [](int16_t) { players[0].feet_on_floor = 1; }, true},
      {"ifp 32768", [](int16_t) { sprites[players[0].sprite].extra = 0; }, true},
      {"ifp 65536", [](int16_t) { players[0].yaw = 0; }, true},
      {"ifp 65536", [](int16_t) { players[0].yaw = 1024; }, false},
      {"ifangdiffl 10", [](int16_t a) { players[0].yaw = 2040, sprites[a].ang = 2; }, true},
      {"ifangdiffl 9", [](int16_t a) { players[0].yaw = 2040, sprites[a].ang = 2; }, false},
      {"ifawayfromwall", [](int16_t) {}, true},
      {"ifawayfromwall", [](int16_t a) { sprites[a].x = 100; }, false},
      {"ifcanshoottarget", [](int16_t) {}, true},
      {"ifcanshoottarget", [](int16_t) { interptest::answers().scan_distance = 700; }, false},
      {"ifcanshoottarget", [](int16_t) { interptest::answers().scan_distance = 0x40000000; }, true},
      {"ifcanshoottarget", [](int16_t a) { interptest::answers().scan_sprite = a; }, false},
      {"ifcanseetarget", [](int16_t) {}, true},
      {"ifcansee", [](int16_t) {}, true},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.condition);
    // Setups change sectors, settings and the player, so each case starts from a new world. The
    // order matters: reset_world clears actor_code_by_picture, and code compiled before it would
    // no longer be found.
    reset_world();
    compile_actor(std::string(c.condition) + " debug 1 else debug 0");
    add_player();
    int16_t a = add_actor();
    c.setup(a);
    EXPECT_EQ(tick(a), c.expected ? "1\n" : "0\n");
  }
}

TEST_F(Interpreter, DistanceTestsStartTheCountToSleep) {
  compile_actor("ifpdistl 20000 debug 1 ifpdistg 100 debug 2");
  add_player();
  int16_t near = add_actor();
  EXPECT_EQ(tick(near, 16384), "1\n2\n");
  EXPECT_EQ(actor_states[near].sleep_timer, 0);
  int16_t far = add_actor();
  EXPECT_EQ(tick(far, 16385), "1\n2\n");
  // 1536, then one tick of the idle count.
  EXPECT_EQ(actor_states[far].sleep_timer, 1535);
}

TEST_F(Interpreter, SightWakesTheActor) {
  compile_actor("ifcanseetarget debug 1");
  add_player();
  int16_t a = add_actor();
  uint32_t before = random_state;
  EXPECT_EQ(tick(a), "1\n");
  EXPECT_EQ(actor_states[a].sleep_timer, 1535) << "1536, then one tick of the idle count";
  EXPECT_EQ(random_state, before * 27584621u + 1u);
}

TEST_F(Interpreter, FullPickupListAnswersNo) {
  compile_actor("ifgotweaponce 1 debug 1 else debug 0");
  add_player();
  game_settings.game_mode = 1;
  game_settings.player_count = 2;
  int16_t a = add_actor();
  EXPECT_EQ(tick(a), "1\n");
  EXPECT_EQ(players[0].weapon_pickup_count, 1);
  EXPECT_EQ(players[0].weapon_pickups[0], interptest::TEST_ACTOR);
  // Raising the count alone makes the list full. One more entry would land past the end of the
  // array, so the condition answers no and adds nothing.
  players[0].weapon_pickup_count = MAX_WEAPON_PICKUPS;
  EXPECT_EQ(tick(a), "0\n");
  EXPECT_EQ(players[0].weapon_pickup_count, MAX_WEAPON_PICKUPS);
}

TEST_F(Interpreter, FullAmmunitionStopsTheTick) {
  compile_actor("addammo 1 5 debug 7");
  add_player();
  int16_t a = add_actor();
  // At the limit of 50 the command ends the tick before debug runs but leaves the actor in the
  // world. From 48 the sum 53 is cut to 50 and the script goes on.
  players[0].ammo[1] = 50;
  EXPECT_EQ(tick(a), "");
  EXPECT_EQ(players[0].ammo[1], 50);
  EXPECT_NE(sprites[a].statnum, FREE_LIST);
  players[0].ammo[1] = 48;
  EXPECT_EQ(tick(a), "7\n");
  EXPECT_EQ(players[0].ammo[1], 50);
  EXPECT_TRUE(calls().empty()) << "the pistol is not owned, so nothing is given";
}

TEST_F(Interpreter, AddweaponGivesAndSwitchesFromTheKick) {
  compile_actor("addweapon 5 3");
  add_player();
  int16_t a = add_actor();
  players[0].weapon = WEAPON_KICK;
  tick(a);
  EXPECT_EQ(players[0].has_weapon[5], 1);
  EXPECT_EQ(players[0].weapon, 5);
  EXPECT_EQ(players[0].prev_weapon, WEAPON_KICK) << "raised from the kick";
  EXPECT_EQ(players[0].ammo[5], 3);
}

// Both commands add through the one capped routine: the sum is kept to 16
// bits before it is compared with the limit.
TEST_F(Interpreter, AmmunitionIsAddedInSixteenBitsThenCapped) {
  struct Case {
    const char* command;
    int16_t have;
    int32_t limit;
    int16_t after;
  };
  // 10 + 65541 = 65551 wraps to 15, which is under the limit and stays. 30000 + 10000 wraps to
  // -25536, so even a limit of 32767 cuts nothing. There is no lower bound: 50 - 70 leaves -20. In
  // the last row 405 fits in 16 bits and is cut to 200.
  const Case cases[] = {
      {"addammo 2 30", 10, 200, 40},
      {"addammo 2 300", 10, 200, 200},
      {"addammo 2 65541", 10, 200, 15},
      {"addammo 2 -70", 50, 200, -20},
      {"addammo 2 10000", 30000, 32767, -25536},
      {"addweapon 2 65536", 0, 200, 0},
      {"addweapon 2 70000", 5, 5000, 5 + 70000 - 65536},
      {"addweapon 2 400", 5, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    compile_actor(c.command);
    add_player();
    int16_t a = add_actor();
    players[0].ammo[2] = c.have;
    // The limit is set after compile_actor, which puts every ammo_limit back to 50.
    ammo_limit[2] = c.limit;
    tick(a);
    EXPECT_EQ(players[0].ammo[2], c.after);
    delete_sprite(a);
  }
  ammo_limit[2] = 50;
}

TEST_F(Interpreter, ActorOutsideEverySectorIsRemovedAndCounted) {
  compile_actor("debug 1");
  add_player();
  int16_t a = add_actor();
  move_sprite_to_sector(a, FREE_LIST);
  ASSERT_EQ(sprites[a].sector_index, FREE_LIST);
  EXPECT_EQ(tick(a), "");
  EXPECT_EQ(sprites[a].statnum, FREE_LIST);
  EXPECT_EQ(players[0].enemies_killed, 0) << "not an enemy";
  int16_t e = add_actor(2048, 2048, 0, 1680);
  // Code is found by picture, so picture 1680 borrows the compiled script. With the script the
  // same, the kill counted below comes from the picture number.
  actor_code_by_picture[1680] = actor_code_by_picture[interptest::TEST_ACTOR];
  move_sprite_to_sector(e, FREE_LIST);
  tick(e);
  EXPECT_EQ(players[0].enemies_killed, 1);
}

TEST_F(Interpreter, IdleActorsGoDormant) {
  compile_actor("nullop");
  int16_t a = add_actor();
  // The timer drops by one per tick, and the actor goes dormant when it reaches 0: 2 becomes 1,
  // then 0.
  actor_states[a].sleep_timer = 2;
  tick(a);
  EXPECT_EQ(actor_states[a].sleep_timer, 1);
  EXPECT_EQ(sprites[a].statnum, STATUS_ACTORS);
  tick(a);
  EXPECT_EQ(sprites[a].statnum, STATUS_DORMANT);
  int16_t b = add_actor();
  tick(b);
  EXPECT_EQ(sprites[b].statnum, STATUS_ACTORS) << "a timer of 0 never counts";
  game_settings.item_respawn = 1;
  sprites[b].cstat = SPRITE_INVISIBLE;
  // On this tick a timer of 1 would run out and put b to sleep if it were not hidden with item
  // respawn on.
  actor_states[b].sleep_timer = 1;
  tick(b);
  EXPECT_EQ(sprites[b].statnum, STATUS_ACTORS) << "a hidden respawning item stays awake";
}

TEST_F(Interpreter, ActionClockAdvancesFrames) {
  compile_actor("nullop", "action A_RUN 0 3 1 2 5", "10 A_RUN");
  int16_t a = add_actor();
  const int64_t* t = actor_states[a].script_temps;
  std::vector<int64_t> counts, offsets;
  for (int i = 0; i < 8; ++i) {
    tick(a);
    counts.push_back(t[TEMP_ACTION_COUNT]);
    offsets.push_back(t[TEMP_FRAME_OFFSET]);
  }
  // The frame moves when lotag passes the delay (every second tick), and
  // wraps after three frames of step 2.
  EXPECT_EQ(counts, (std::vector<int64_t>{0, 1, 1, 2, 2, 3, 3, 4}));
  // The action count goes on while the offset wraps: at the third advance 4 + 2 = 6 reaches 3
  // frames of 2 and turns to 0, with the count at 3.
  EXPECT_EQ(offsets, (std::vector<int64_t>{0, 2, 2, 4, 4, 0, 0, 2}));
}

TEST_F(Interpreter, AiAndMoveSetTheirStateAndDrawOnlyForRandomAngles) {
  // In the first tick no AI is set, so ifai 0 holds and ai sets the AI, its move and the flag 2.
  // The second tick takes the else branch, where 8 and 2 join to hitag 10.
  compile_actor("ifai 0 ai AI_A else move M_FAST 8 2", "action A_X 1 move M_SLOW 10 move M_FAST 20 ai AI_A A_X M_SLOW 2");
  int16_t a = add_actor();
  int64_t* t = actor_states[a].script_temps;
  uint32_t before = random_state;
  tick(a);
  EXPECT_EQ(random_state, before);
  EXPECT_NE(t[TEMP_AI], 0);
  EXPECT_EQ(script_cells[t[TEMP_MOVE]], 10);
  EXPECT_EQ(sprites[a].hitag, 2);
  tick(a);
  // Hitag 2 drew nothing and 10 draws once, so it is the 8 that asks for the random angle. The
  // angle is cut to 11 bits, 0 to 2047.
  EXPECT_EQ(random_state, before * 27584621u + 1u);
  EXPECT_EQ(script_cells[t[TEMP_MOVE]], 20);
  EXPECT_EQ(sprites[a].hitag, 10);
  EXPECT_EQ(sprites[a].ang, static_cast<int16_t>((random_state >> 16) & 0x7FF));
}

TEST_F(Interpreter, CommandsOnTheActor) {
  // The commands act in order on the same fields: strength 30 - 5 is 25, cstat 257 | 2 is 259, and
  // the clip distance keeps a single byte, 300 - 256 = 44. sizeto moves one step per run toward
  // its goal, so 20 goes to 21 and 40 to 39, not straight to 22 and 38.
  compile_actor(
      "strength 30 addstrength -5 cstat 257 cstator 2 clipdist 300 sizeat 20 40 sizeto 22 38 "
      "spritepal 7 cactor 4951 sleeptime 99 count 12");
  int16_t a = add_actor();
  sprites[a].remap = 4;
  tick(a);
  const SpriteRecord& s = sprites[a];
  EXPECT_EQ(s.extra, 25);
  EXPECT_EQ(s.cstat, 259);
  EXPECT_EQ(s.clipdist, 300 & 0xFF);
  EXPECT_EQ(s.xrepeat, 21);
  EXPECT_EQ(s.yrepeat, 39);
  EXPECT_EQ(s.remap, 7);
  EXPECT_EQ(actor_states[a].saved_palette, 4);
  EXPECT_EQ(s.picnum, 4951);
  EXPECT_EQ(actor_states[a].sleep_timer, 98) << "99, then one tick of the idle count";
  EXPECT_EQ(actor_states[a].script_temps[TEMP_COUNTER], 13) << "count, then the move's own count";
}

TEST_F(Interpreter, CallsIntoTheGame) {
  compile_actor("shoot 1625 sound 14 tossweapon respawnhitag");
  add_player();
  int16_t a = add_actor();
  sprites[a].hitag = 9;
  std::string id = std::to_string(a);
  tick(a);
  // The sound fake records into the same list as the services, so one comparison checks the calls,
  // their operands and their order.
  EXPECT_EQ(calls(), (std::vector<std::string>{"shoot " + id + " 1625", "sound 14 " + id, "drop 0", "respawn 9"}));
}

// The spawning, damage and quote commands run this folder's own routines
// with their operands: what they make is there after the tick.
TEST_F(Interpreter, SpawningAndDamageCommandsMakeWhatTheyName) {
  compile_actor("spawn 1226 hitradius 1024 1 2 3 4 guts 2286 4 money 2 mail 3 paper 4 lotsofglass 5 quote 12");
  add_player();
  game_settings.show_messages = 1;
  int16_t a = add_actor();
  // 2560 - 2048 = 512 puts this sprite inside the blast radius of 1024.
  int16_t near = add_actor(2560);
  sprites[near].cstat = SPRITE_HITTABLE;
  tick(a);
  auto made = [](int16_t picture) {
    int n = 0;
    // Freed slots may keep their last picture, so statnum decides whether a sprite counts.
    for (const SpriteRecord& s : sprites) n += s.statnum != FREE_LIST && s.picnum == picture;
    return n;
  };
  EXPECT_EQ(made(1226), 1);
  EXPECT_EQ(actor_states[near].hit_weapon_picture, 1670) << "the blast reached it";
  EXPECT_GE(actor_states[near].hit_damage, 1);
  EXPECT_LE(actor_states[near].hit_damage, 4);
  EXPECT_EQ(made(2286), 4);
  EXPECT_EQ(made(1233), 2);
  EXPECT_EQ(made(4410), 3);
  EXPECT_EQ(made(4460), 4);
  EXPECT_EQ(made(1031) + made(1032) + made(1033), 5);
  EXPECT_EQ(players[0].quote_number, 12);
}

// Numbers that name things are checked: a bad one skips the instruction,
// and it draws nothing.
TEST_F(Interpreter, BadOperandsSkipTheirInstruction) {
  // The debris picture 6143 is refused because a piece may add up to 2 to it, which would reach
  // 6145. The 5 printed at the end shows that the operands of skipped instructions are stepped
  // over too.
  compile_actor("sound 450 sound -1 quote 192 spawn 6144 shoot -2 cactor 9000 addammo 12 5 addweapon -1 1 "
                "debris 6143 2 debug 5");
  add_player();
  int16_t a = add_actor();
  // Debris normally draws nine numbers per piece, so an unchanged state shows that the check comes
  // before the first draw.
  uint32_t before = random_state;
  EXPECT_EQ(tick(a), "5\n");
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(sprites[a].picnum, interptest::TEST_ACTOR);
  EXPECT_EQ(random_state, before);
}

TEST_F(Interpreter, CodeThatDoesNotBelongDeletesTheActor) {
  compile_actor("debug 1 nullop debug 2");
  int16_t a = add_actor();
  ScriptCell header = actor_code_by_picture[interptest::TEST_ACTOR];
  // debug and its operand fill the first two cells after the header, so the nullop is the third.
  // The assertion below stops the test if that layout changes, before a wrong cell is overwritten.
  int32_t nullop = static_cast<int32_t>(header) + ACTOR_HEADER_CELLS + 2;
  ASSERT_EQ(script_cells[nullop], keyword_index(Keyword::NullOp));
  for (ScriptCell bad : {ScriptCell{60}, ScriptCell{0}, ScriptCell{112}, ScriptCell{-3}}) {
    SCOPED_TRACE(bad);
    script_cells[nullop] = bad;
    int16_t b = add_actor();
    EXPECT_EQ(tick(b), "1\n");
    EXPECT_EQ(sprites[b].statnum, FREE_LIST);
  }
  // Actor a has the same damaged script but never ran; only the running actor is deleted.
  EXPECT_NE(sprites[a].statnum, FREE_LIST);
}

TEST_F(Interpreter, DamagedJumpsStopTheTickOnly) {
  compile_actor("ifrnd -1 debug 1 debug 2");
  ScriptCell header = actor_code_by_picture[interptest::TEST_ACTOR];
  // After ifrnd and its operand comes the cell that says where to go on when the condition is
  // false. ifrnd -1 is never true, so each tick reads it.
  int32_t skip = static_cast<int32_t>(header) + ACTOR_HEADER_CELLS + 2;
  // The targets are the actor's header, the ifrnd itself and a place past the end of the code.
  // Following the second would repeat the condition without end.
  for (ScriptCell bad : {ScriptCell{header}, ScriptCell{skip - 2}, ScriptCell{script_code_end + 1}}) {
    SCOPED_TRACE(bad);
    int32_t saved = static_cast<int32_t>(script_cells[skip]);
    script_cells[skip] = bad;
    int16_t a = add_actor();
    EXPECT_EQ(tick(a), "");
    EXPECT_NE(sprites[a].statnum, FREE_LIST);
    script_cells[skip] = saved;
  }
}

TEST_F(Interpreter, EndlessStateStopsAtTheDepthLimit) {
  // The state calls itself before it can reach ends, so the nesting grows until the limit stops
  // the tick; debug 2, after the call, is never reached.
  compile_actor("debug 1 state loop debug 2", "state loop state loop ends");
  int16_t a = add_actor();
  std::string out = tick(a);
  EXPECT_EQ(out.rfind("1\nScript of actor ", 0), 0u) << out;
  EXPECT_EQ(out.find("2\n"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << "one log line";
  EXPECT_NE(sprites[a].statnum, FREE_LIST);
  EXPECT_EQ(tick(a).rfind("1\n", 0), 0u) << "it runs again next tick";
}

TEST_F(Interpreter, DebrisDrawsNinePerPieceAndSkipsWhenFull) {
  compile_actor("debris 2286 3");
  int16_t a = add_actor();
  int32_t free_before = static_cast<int32_t>(testworld::status_list(FREE_LIST).size());
  uint32_t state = random_state;
  tick(a);
  for (int i = 0; i < 27; ++i) state = state * 27584621u + 1u;
  EXPECT_EQ(random_state, state);
  std::vector<int16_t> pieces = testworld::status_list(STATUS_EFFECTS);
  ASSERT_EQ(pieces.size(), 3u);
  for (int16_t p : pieces) {
    EXPECT_GE(sprites[p].picnum, 2286);
    EXPECT_LE(sprites[p].picnum, 2288);
    EXPECT_EQ(sprites[p].vel_y, -1);
    EXPECT_EQ(sprites[p].owner_sprite, a);
    EXPECT_GE(sprites[p].xrepeat, 32);
    EXPECT_LT(sprites[p].xrepeat, 48);
  }
  EXPECT_EQ(static_cast<int32_t>(testworld::status_list(FREE_LIST).size()), free_before - 3);
  // With no slot free no piece is made, but the 3 * 9 = 27 draws still happen, so the random
  // sequence does not depend on how full the table is.
  fill_sprite_table();
  state = random_state;
  tick(a);
  for (int i = 0; i < 27; ++i) state = state * 27584621u + 1u;
  EXPECT_EQ(random_state, state) << "the draws stay the same";
  EXPECT_TRUE(scripttest::exit_calls().empty()) << "a full table is no fatal end for debris";
}

// Compiled code also comes back from saved games: whatever its cells hold,
// running it stays inside the tables and every tick ends.
TEST_F(Interpreter, DamagedCodeStaysInBounds) {
  compile_actor(
      "fall ifai 0 ai AI_A ifcount 3 { state s sizeto 40 40 } else { action A_X move M_X 3 } "
      "ifrnd 64 debris 2286 2 ifp 1 2 4 addphealth 1 ifpinventory 9 0 addinventory 9 1 getlastpal",
      "action A_X 0 2 1 1 3 move M_X 50 -4 ai AI_A A_X M_X 515 state s ifcansee spritepal 2 ends");
  add_player();
  std::vector<ScriptCell> pristine(script_cells, script_cells + script_code_end);
  uint32_t seed = 12345;
  // A fixed seed makes each run damage the same cells with the same values, so a failure can be
  // repeated.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  // Some of these are negative or too large for 32 bits, so a cell used as an index has to be
  // checked at full width before it is narrowed.
  const ScriptCell wild[] = {0, 1, -1, 29, 30, 17, 112, 0x7FFFFFFF, -0x80000000LL, 1LL << 40, 20000, 20459};
  for (int round = 0; round < 150; ++round) {
    std::copy(pristine.begin(), pristine.end(), script_cells);
    for (int k = 0; k < 4; ++k) {
      // The index runs from 1 to script_code_end - 1, so cell 0 keeps its value.
      int32_t at = 1 + static_cast<int32_t>(next() % static_cast<uint32_t>(script_code_end - 1));
      script_cells[at] = (next() & 1) ? wild[next() % std::size(wild)] : static_cast<ScriptCell>(next() % 200);
    }
    int16_t a = add_actor();
    // Bad code may delete the actor, and a freed slot must not be run or deleted a second time.
    for (int t = 0; t < 4 && sprites[a].statnum != FREE_LIST; ++t) tick(a);
    if (sprites[a].statnum != FREE_LIST) delete_sprite(a);
    // Damaged scripts may leave sprites and changed sectors behind, so the world is rebuilt for
    // the next round, and the player's sprite with it.
    testworld::clear_world();
    testworld::add_sector({{{0, 0}, {8192, 0}, {8192, 8192}, {0, 8192}}}, -16384, 0);
    add_player();
  }
  std::copy(pristine.begin(), pristine.end(), script_cells);
}

}  // namespace
