// Spawning by picture: every picture of the set-up tables spawned from a
// plain parent with the fields its set-up gives and the random draws it
// takes; the map's own rules (wall and floor sprites, switches, skill and
// game mode, script headers); marks that must lie flat; the crane pair.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "routines_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

// Adds no members of its own. It gives the tests below a suite name on top of the shared routines
// fixture.
class Spawn : public routinetest::RoutinesTest {};

// A sentinel, so it cannot itself be expected: a field set to INT32_MIN in a row passes whatever
// the sprite holds.
constexpr int32_t ANY = INT32_MIN;

// What a spawned sprite must show; ANY leaves a field unchecked.
struct Expect {
  // Compared with the sprite's statnum, the number of the list it ends up on. Several rows and
  // tests pair list 5 with a size of 0 for a sprite that is taken out of play.
  int32_t status = ANY;
  int32_t xrepeat = ANY;
  int32_t yrepeat = ANY;
  int32_t cstat = ANY;
  int32_t shade = ANY;
  int32_t clipdist = ANY;
  int32_t extra = ANY;
  int32_t vel_x = ANY;
  int32_t vel_z = ANY;
  int32_t lotag = ANY;
  int32_t remap = ANY;
  int32_t picnum = ANY;
  // Unlike the fields above, this defaults to 0 and not to ANY, so a row that says nothing about
  // draws asserts that the spawn takes none. A set-up that starts to use the random generator
  // fails here until its row gives the new count.
  int32_t draws = 0;
};

// One expectation shared by a group of pictures. A picture that differs from its group in even one
// checked field needs a row of its own; the label in what is used only in failure messages.
struct SpawnRow {
  const char* what;
  std::vector<int16_t> pictures;
  Expect e;
};

// Both ends are included: range(546, 549) gives 546, 547, 548 and 549. With first above last the
// list is empty, and a row built from it would test nothing. The last picture must stay below
// 32767, since a 16-bit p could never pass that and the loop would not end.
std::vector<int16_t> range(int16_t first, int16_t last) {
  std::vector<int16_t> v;
  for (int16_t p = first; p <= last; ++p) v.push_back(p);
  return v;
}

// Takes the expected value first, then the actual one. The failure is not fatal, so one spawn can
// report several wrong fields, each under its name.
void check(const char* field, int32_t expected, int32_t actual) {
  if (expected != ANY) {
    EXPECT_EQ(actual, expected) << field;
  }
}

// Reads the sprite after its set-up is complete, so it sees the final state and not the steps.
// Values are compared as 32-bit numbers: a cstat of 0x8000 is expected as 32768, not as a negative
// 16-bit number.
void check_sprite(const Expect& e, int16_t i, int32_t draws) {
  const SpriteRecord& s = sprites[i];
  check("status", e.status, s.statnum);
  check("xrepeat", e.xrepeat, s.xrepeat);
  check("yrepeat", e.yrepeat, s.yrepeat);
  check("cstat", e.cstat, s.cstat);
  check("shade", e.shade, s.shade);
  check("clipdist", e.clipdist, s.clipdist);
  check("extra", e.extra, s.extra);
  check("vel_x", e.vel_x, s.vel_x);
  check("vel_z", e.vel_z, s.vel_z);
  check("lotag", e.lotag, s.lotag);
  check("remap", e.remap, s.remap);
  check("picnum", e.picnum, s.picnum);
  // Compared directly and not through check, so ANY would not switch this off. The number of draws
  // matters because an extra or missing one shifts each later random result in the game.
  EXPECT_EQ(draws, e.draws) << "random draws";
}

// The table is built on the first call and kept until the program ends, so the reference handed
// out stays valid. Its values hold for a spawn from a plain parent straight after a reset; other
// parents and game modes give some of these pictures different results, which the later tests
// cover.
const std::vector<SpawnRow>& spawned_rows() {
  // Designated initialisers must follow the order in which Expect declares its fields, so .extra
  // goes before .vel_x and .draws comes last. A field left out is ANY, which means unchecked
  // rather than zero; write .remap = 0 where zero is the rule.
  static const std::vector<SpawnRow> rows = {
      {"activators", {2, 4}, {.status = 8, .xrepeat = 0, .cstat = 0x8000}},
      {"sector floor marker", {3}, {.status = 6, .cstat = 0x8000}},
      {"ambient sound", {5}, {.status = 11, .cstat = 0x8000}},
      {"respawn trigger", {9}, {.status = 11, .cstat = 0x8000, .extra = 53}},
      {"locator", {6}, {.status = 7, .cstat = 0x8000}},
      {"marker 8", {8}, {.status = 6, .cstat = 0x8000}},
      {"hidden marker", {13}, {.status = 5, .xrepeat = 0, .yrepeat = 0}},
      {"player start in single player", {1405}, {.status = 5, .xrepeat = 0}},
      {"lightning strike", {4890}, {.status = 0, .cstat = 0x8000}},
      {"multiplayer props", {4900, 4909, 4912}, {.status = 0, .remap = 0}},
      {"marker 1069", {1069}, {.status = 6, .lotag = 9999}},
      {"marker 1020", {1020}, {.status = 0}},
      {"size keepers", {634, 635, 636, 637, 4525, 4526, 4527, 4528}, {.status = 6}},
      {"copy of the parent", {4095}, {.status = 5, .xrepeat = 40, .yrepeat = 40}},
      {"crane", {1222}, {.status = 6, .cstat = 0x141, .extra = 8, .picnum = 1224}},
      {"pickups", {21, 22, 23, 24, 25, 27, 28, 29, 37, 41, 42, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 59,
                   61, 100, 1348},
       {.status = 1, .xrepeat = 32, .yrepeat = 32, .shade = -17, .vel_z = -1024, .lotag = 0, .remap = 0, .draws = 1}},
      {"small pickup", {40}, {.status = 1, .xrepeat = 16, .yrepeat = 16, .shade = -17, .draws = 1}},
      {"multiplayer pickup in single player", {60}, {.status = 1, .xrepeat = 32, .shade = -17, .draws = 0}},
      {"boots 26", {26}, {.status = 2, .xrepeat = 9, .yrepeat = 9, .cstat = 0x101, .shade = -17}},
      {"held props", {578, 1088}, {.status = 2, .cstat = 0x101, .shade = -17, .extra = 10}},
      {"egg 1960", {1960}, {.status = 2, .cstat = 0x101, .shade = -17, .extra = 130}},
      {"unmoved", {142, 1520, 1528, 1536, 1768, 1772, 1776, 2201, 2205, 2209, 2245, 2250, 2255, 2260, 2265, 2286},
       {.status = 5, .xrepeat = 0}},
      {"lit 160", {160}, {.status = 6, .cstat = 0x101, .shade = -12}},
      {"flat scenery", {255, 285, 387, 391, 514, 609, 830, 913, 914, 915, 988, 1024, 1059, 1124, 1174},
       {.status = 0, .cstat = 1}},
      {"solid scenery", {342, 343, 407, 516, 517, 556, 557, 595, 602, 607, 616, 618, 619, 669, 678, 680, 685, 686,
                         689, 694, 695, 697, 716, 765, 768, 769, 774, 779, 792, 911, 939, 954, 955, 956, 957, 971,
                         972, 973, 975, 979, 981, 994, 995, 996, 1012, 1013, 1014, 1025, 1157, 1158, 1159, 1160,
                         1161, 1162, 1163, 1164, 1165, 1166, 1352, 1354, 1355, 1358, 1359, 4444, 4943},
       {.status = 0, .cstat = 0x101, .clipdist = 32}},
      {"plain 974", {974}, {.status = 0, .cstat = 0}},
      {"viewscreens", {499, 502}, {.status = 6, .extra = 1, .lotag = 1}},
      {"563", {563}, {.status = 6, .cstat = 0x101, .extra = 1, .lotag = 1}},
      {"glass props", {908, 910, 951, 978, 990}, {.status = 6, .cstat = 0x101, .extra = 1}},
      {"see-through 568", {568, 577}, {.status = 0, .cstat = 0}},
      {"doors 569", {569, 571}, {.status = 0, .cstat = 0x101, .clipdist = 8, .lotag = 1}},
      {"barrels", range(546, 549), {.status = 6, .cstat = 0x11, .extra = 1, .vel_x = 8}},
      {"barrel 916", {916}, {.status = 6, .cstat = 0x101, .extra = 40, .vel_x = 8}},
      {"breakable 554", {554}, {.status = 0, .cstat = 0x101, .extra = 1}},
      {"cameras", range(621, 625), {.status = 1, .cstat = 0x101, .extra = 1, .picnum = 621}},
      {"977", {977}, {.status = 0, .remap = 0}},
      {"tagged props", {603, 753, 1294, 1312, 1317, 1321, 1323, 1325, 1334, 1336, 1395, 3450, 4864, 4866},
       {.status = 2, .cstat = 0x101, .clipdist = 32}},
      {"1324", {1324}, {.status = 2, .cstat = 0x101, .clipdist = 32}},
      {"901", {901, 902}, {.status = 2, .cstat = 0x100, .clipdist = 8}},
      {"762 and 4893", {762, 4893}, {.status = 1}},
      {"3400", {3400}, {.status = 1, .cstat = 0x101, .clipdist = 128}},
      {"3190", {3190}, {.status = 1, .xrepeat = 24, .yrepeat = 24}},
      {"loose props", {4359, 4361, 4502}, {.status = 1, .cstat = 0x101, .extra = 1}},
      {"1255", {1255}, {.status = 6}},
      {"2380", {2380}, {.status = 6, .xrepeat = 24, .yrepeat = 24}},
      {"1272", {1272}, {.status = 6, .xrepeat = 24, .yrepeat = 24, .draws = 1}},
      {"662", {662}, {.status = 6, .cstat = 0x8000}},
      {"921", {921}, {.status = 6, .shade = -16}},
      {"2333", {2333}, {.status = 6, .shade = -127}},
      {"940", {940}, {.status = 2, .xrepeat = 24, .cstat = 0x101, .shade = -127, .extra = 40}},
      {"small lamps hide", {1079, 1247}, {.status = 6, .xrepeat = 0, .cstat = 0x8000, .shade = -16, .extra = 40}},
      {"2590 spawned", {2590}, {.status = 5, .xrepeat = 1, .yrepeat = 1}},
      {"2200 spawned", {2200}, {.status = 5, .xrepeat = 1, .yrepeat = 1}},
      {"1420", {1420}, {.status = 13, .xrepeat = 40, .yrepeat = 40, .cstat = 0x8000, .vel_z = 128}},
      {"footprints", {550, 672, 673, 674}, {.status = 5, .xrepeat = 32, .yrepeat = 32, .cstat = 32}},
      {"blood pool", {1226}, {.status = 5, .xrepeat = 1, .yrepeat = 1, .cstat = 0x20, .remap = 2}},
      {"pool 4389", {4389}, {.status = 5, .xrepeat = 1, .cstat = 0x20, .remap = 0}},
      {"bullet hole", {952}, {.status = 5, .xrepeat = 3, .yrepeat = 3, .draws = 1}},
      {"scraps", {1233, 4410, 4460}, {.status = 5, .xrepeat = 8, .yrepeat = 8, .draws = 3}},
      {"splats", range(2296, 2299), {.status = 5, .draws = 2}},
      {"1620", {1620}, {.status = 5, .xrepeat = 16, .yrepeat = 16}},
      {"solid effects", {551, 925, 926, 1007, 1008, 1009, 1046}, {.status = 5, .cstat = 0x101}},
      {"puff 1360", {1360}, {.status = 5, .xrepeat = 0, .shade = -64, .draws = 1}},
      {"puff 1656", {1656}, {.status = 5, .xrepeat = 32, .yrepeat = 32, .shade = -64, .draws = 1}},
      {"flashes", {1890, 2219}, {.status = 5, .xrepeat = 48, .yrepeat = 48, .shade = -127, .draws = 1}},
      {"small puffs", {2270, 2310}, {.status = 5, .xrepeat = 4, .yrepeat = 4, .shade = -64, .draws = 1}},
      {"puff 2329", {2329}, {.status = 5, .xrepeat = 24, .yrepeat = 24, .shade = -64, .draws = 1}},
      {"splash", {1380}, {.status = 5, .shade = -16, .draws = 1}},
      {"spit from a sprite off the actor lists", {660}, {.status = 6, .xrepeat = 24, .yrepeat = 24}},
      {"bubble 661", {661}, {.status = 5, .xrepeat = 4, .yrepeat = 4}},
      {"1250", {1250}, {.status = 6, .xrepeat = 1, .cstat = 0x92, .vel_x = -8}},
      {"trail 1261", {1261}, {.status = 5, .xrepeat = 31, .yrepeat = 1, .cstat = 0x82, .shade = -127, .vel_x = 128}},
      {"trail 1630 from a plain sprite", {1630}, {.status = 5, .xrepeat = 0, .cstat = 0x82, .shade = -127}},
      {"mines", {1518, 1346, 2491},
       {.status = 1, .cstat = 0x101, .clipdist = 128, .extra = 1, .vel_x = 292, .vel_z = 360}},
      {"spore", {1647}, {.status = 4, .draws = 2}},
      {"hanging bodies", {2300, 2309}, {.status = 1, .xrepeat = 9, .yrepeat = 32, .shade = -12, .draws = 1}},
      {"shells from a plain sprite", {2533, 2535}, {.status = 5, .xrepeat = 4, .shade = -8, .vel_x = 20}},
      {"2566", {2566}, {.status = 2, .xrepeat = 4, .yrepeat = 5, .vel_x = 16}},
      {"1353", {1353}, {.status = 2, .cstat = 0x101, .extra = 20}},
      {"laser line", {2567}, {.status = 5, .xrepeat = 32, .yrepeat = 6, .cstat = 0x12}},
      {"remains", {904, 1026, 1227, 1228, 1229, 1238, 1240, 1390},
       {.status = 2, .xrepeat = 32, .clipdist = 72, .draws = 1}},
      {"emptied remains", {1062, 1232, 4580, 4581, 4582}, {.status = 2, .xrepeat = 32, .clipdist = 72, .extra = 0, .draws = 1}},
      {"crawler egg", {675}, {.status = 2, .clipdist = 24, .draws = 1}},
      {"tinted enemies", {1680, 1681, 1715, 1725, 1741, 1742, 1744},
       {.status = 1, .xrepeat = 40, .cstat = 0x101, .clipdist = 80, .lotag = 0, .remap = 22}},
      {"tinted enemy kept in its sector", {1682}, {.status = 1, .xrepeat = 40, .clipdist = 80, .remap = 22}},
      {"enemies", {1820, 1880, 1920, 2000, 2120, 2150, 2160, 2165},
       {.status = 1, .xrepeat = 40, .yrepeat = 40, .cstat = 0x101, .clipdist = 80, .remap = 0}},
      {"enemies kept in their sectors", {1821, 1921, 2001, 2045, 2121},
       {.status = 1, .xrepeat = 40, .cstat = 0x101, .clipdist = 80}},
      {"spinner", {1267}, {.status = 1, .xrepeat = 48, .yrepeat = 48, .cstat = 0, .draws = 1}},
      {"shrunk enemy", {1550}, {.status = 1, .xrepeat = 60, .cstat = 0x101, .clipdist = 40}},
      {"hanging enemy", {2420}, {.status = 1, .cstat = 0x181}},
      {"diver", {2360}, {.status = 1, .cstat = 0x101, .vel_z = 0}},
      {"2370", {2370}, {.status = 1, .extra = 1}},
      {"bosses without a remap", {2630, 2631, 2710, 2760, 4740, 4741},
       {.status = 1, .xrepeat = 80, .yrepeat = 80, .clipdist = 164}},
  };
  return rows;
}

// Runs the whole table through one path: reset, add a parent, spawn, compare. The tests after it
// take up what a single plain parent cannot show.
TEST_F(Spawn, EveryPictureFromAPlainParent) {
  for (const SpawnRow& row : spawned_rows()) {
    for (int16_t picture : row.pictures) {
      SCOPED_TRACE(std::string(row.what) + ": picture " + std::to_string(picture));
      // The reset stands inside the inner loop so that no picture sees the sprites, counters or
      // random state left by the one before it. Without it the result would depend on the order of
      // the rows.
      reset_routines();
      int16_t parent = add_parent();
      // Taken after the parent is added, so that only draws made by the spawn itself are counted.
      uint32_t before = random_state;
      int16_t i = spawn_by_picture(parent, picture);
      // Fatal, because i indexes the sprite and state tables below. A failure here also ends the
      // test, leaving the remaining pictures untried.
      ASSERT_GE(i, 0);
      EXPECT_NE(i, parent);
      // Which of the three owners applies depends on the picture, so the check accepts the parent,
      // the sprite itself or -1, and rules out some unrelated sprite.
      EXPECT_EQ(sprites[i].owner_sprite == parent || sprites[i].owner_sprite == i ||
                    sprites[i].owner_sprite == -1,
                true);
      // 4000 is also the picture that other tests here pass to add_parent when they want a plain
      // parent.
      EXPECT_EQ(actor_states[i].hit_weapon_picture, 4000);
      check_sprite(row.e, i, routinetest::draws_between(before, random_state));
    }
  }
}

// Picture 1 goes through the effectors' set-up by its kind (the kinds are
// tested beside the effectors): a lightning effector waits, unseen, on
// their list.
TEST_F(Spawn, EffectorsGoThroughTheirSetUp) {
  // For a map sprite the order is to add it, fill in the fields the map would have given, and then
  // call spawn_by_picture, which reads those fields. Here lotag holds the effector's kind, so it
  // has to be set before the call.
  int16_t i = add_map_sprite(1);
  sprites[i].lotag = 28;
  // With -1 as the parent, the second argument is the number of a sprite that already exists, not
  // a picture, and that sprite is set up in place. The tests of map sprites below all use this
  // form.
  spawn_by_picture(-1, i);
  EXPECT_EQ(sprites[i].statnum, 3);
  EXPECT_EQ(sprites[i].cstat & 0x8000, 0x8000);
  EXPECT_EQ(sprites[i].xrepeat, 0);
  EXPECT_EQ(actor_states[i].script_temps[5], 65) << "the strikes wait 65 ticks";
  EXPECT_TRUE(calls().empty());
}

// Four enemies are spawned, and two of them count: 2000 and 1821. These two also make the sounds,
// in the order they were spawned.
TEST_F(Spawn, SpawnedEnemiesCountFaceTheParentAndMakeTheirSound) {
  // The script has to be compiled before the spawns, since health comes from the actor headers.
  // Picture 1550 is left out on purpose and so gets no health from the script, while 1267 has its
  // 30 and is still expected to be silent.
  std::string out = compile_text("actor 2000 30\nenda\nactor 1821 30\nenda\nactor 1267 30\nenda\n");
  ASSERT_EQ(script_errors, 0) << out;
  int16_t parent = add_parent();
  int16_t loud = spawn_by_picture(parent, 2000);
  spawn_by_picture(parent, 1550);
  spawn_by_picture(parent, 1267);
  int16_t held = spawn_by_picture(parent, 1821);
  EXPECT_EQ(players[0].enemies_total, 2) << "the shrunk one and the spinner are not counted";
  // A sector number and not a flag: 0 ties the enemy to sector 0, while an enemy free to roam
  // holds -1, as the scripted test checks.
  EXPECT_EQ(actor_states[held].stay_sector, 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"sound 121 " + std::to_string(loud),
                                               "sound 141 " + std::to_string(held)}))
      << "only the awake ones with health and a sound of their own";
  EXPECT_EQ(sprites[loud].extra, 30);
  // Set only now, so that the counts and sounds above belong to a game with enemies. The spawn
  // still returns a usable sprite number, but the sprite is on list 5 with no size.
  game_settings.no_enemies = 1;
  int16_t none = spawn_by_picture(parent, 2000);
  EXPECT_EQ(sprites[none].statnum, 5);
  EXPECT_EQ(sprites[none].xrepeat, 0);
}

// Whichever machine runs the level, the count lands in every player's
// record alike: a joiner (player 1) counts for player 0 too.
TEST_F(Spawn, AnEnemyCountsForEveryPlayerOnEveryMachine) {
  std::string out = compile_text("actor 2000 30\nenda\n");
  ASSERT_EQ(script_errors, 0) << out;
  // Makes this machine the joiner's for the length of the spawn. It is put back before the checks,
  // because the variable is global.
  local_player = 1;
  spawn_by_picture(add_parent(), 2000);
  local_player = 0;
  // The records checked are the first player's, the local player's during the spawn, and one far
  // from both. Expecting exactly 1 also catches a count that is added twice to the local player.
  for (int16_t p : {0, 1, 15}) EXPECT_EQ(players[p].enemies_total, 1) << "player " << p;
}

// The same picture from a plain parent is 80 wide with a clipdist of 164, as the table says. With
// the trigger's remap of 1 it comes out at half of each, 40 and 80.
TEST_F(Spawn, BossesFromARespawnTriggerTakeItsColours) {
  // The argument is the parent's picture, and 9 is the table's respawn trigger.
  int16_t trigger = add_parent(9);
  sprites[trigger].remap = 1;
  int16_t boss = spawn_by_picture(trigger, 2710);
  EXPECT_EQ(sprites[boss].remap, 1);
  EXPECT_EQ(sprites[boss].xrepeat, 40);
  EXPECT_EQ(sprites[boss].clipdist, 80);
}

// The pictures used here have no row in the table, so their treatment follows from the script
// header alone. Kinds 1 and 2 of useractor behave as enemies, and a plain actor does not: it gets
// a clipdist of 40 instead of 80 and is left out of the enemy count.
TEST_F(Spawn, ScriptedPicturesTakeTheDefault) {
  std::string out = compile_text("useractor 1 4950 25\nenda\nactor 4951 7\nenda\nuseractor 2 4952 5\nenda\n");
  ASSERT_EQ(script_errors, 0) << out;
  int16_t trigger = add_parent(9);
  sprites[trigger].remap = 3;
  int16_t enemy = spawn_by_picture(trigger, 4950);
  EXPECT_EQ(sprites[enemy].statnum, 1);
  EXPECT_EQ(sprites[enemy].extra, 25);
  EXPECT_EQ(sprites[enemy].clipdist, 80);
  EXPECT_EQ(sprites[enemy].xrepeat, 1) << "a zero size becomes 1 x 1";
  EXPECT_EQ(sprites[enemy].ang, 256);
  EXPECT_EQ(sprites[enemy].remap, 3) << "a respawned enemy keeps its trigger's colours";
  EXPECT_EQ(actor_states[enemy].saved_palette, 3);
  EXPECT_EQ(actor_states[enemy].stay_sector, -1);
  int16_t keeper = spawn_by_picture(trigger, 4952);
  EXPECT_EQ(actor_states[keeper].stay_sector, 0) << "kind 2 stays in its sector";
  int16_t thing = spawn_by_picture(trigger, 4951);
  EXPECT_EQ(sprites[thing].statnum, 1);
  EXPECT_EQ(sprites[thing].clipdist, 40);
  EXPECT_EQ(sprites[thing].owner_sprite, thing);
  // Pictures 4950 and 4952 make the two; 4951 has a script but is no enemy.
  EXPECT_EQ(players[0].enemies_total, 2);
  int16_t unknown = spawn_by_picture(trigger, 4953);
  EXPECT_EQ(sprites[unknown].statnum, 0) << "a picture without script or set-up is left as made";

  // The same picture goes to list 1 when spawned and to list 2 when it comes with the map. Only
  // xrepeat is cleared here, yet both sizes are expected to be 1.
  int16_t map_enemy = add_map_sprite(4950);
  sprites[map_enemy].xrepeat = 0;
  spawn_by_picture(-1, map_enemy);
  EXPECT_EQ(sprites[map_enemy].statnum, 2) << "the map's enemies sleep until a player comes";
  EXPECT_EQ(sprites[map_enemy].xrepeat, 1);
  EXPECT_EQ(sprites[map_enemy].yrepeat, 1);
  int16_t hard = add_map_sprite(4951);
  // On a map sprite of this sort lotag is the lowest skill at which it appears. A sprite that does
  // not qualify goes to list 5 with no size; the pickups test tries the same tag on both sides of
  // the limit.
  sprites[hard].lotag = 3;
  spawn_by_picture(-1, hard);
  EXPECT_EQ(sprites[hard].statnum, 5);
  EXPECT_EQ(sprites[hard].xrepeat, 0);
}

TEST_F(Spawn, MapSpritesTakeTheirHeaderAndAFreshRecord) {
  // The header's values are spread over the sprite and its record: 33 goes to extra, the move M to
  // script_temps[1] and the flags 12 to hitag.
  std::string out = compile_text("move M 10\nactor 4950 33 0 M 12\nenda\n");
  ASSERT_EQ(script_errors, 0) << out;
  int16_t i = add_map_sprite(4950, 2048, 2048, 0, 1);
  // Leftovers from an earlier user of the slot. The damage and the script's counters must be
  // wiped, or a new actor would begin with a hit pending and its script half run; hit_angle is the
  // one of the three that is expected to survive.
  actor_states[i].hit_damage = 5;
  actor_states[i].script_temps[3] = 9;
  actor_states[i].hit_angle = 77;
  spawn_by_picture(-1, i);
  const ActorState& a = actor_states[i];
  EXPECT_EQ(sprites[i].cstat & 0x101, 0x101) << "a blocking map sprite can be hit";
  EXPECT_EQ(sprites[i].extra, 33);
  EXPECT_EQ(sprites[i].hitag, 12);
  // Checked only for not being zero, as the value depends on where the compiler placed the move.
  EXPECT_NE(a.script_temps[1], 0);
  EXPECT_EQ(a.script_temps[3], 0);
  EXPECT_EQ(a.hit_damage, -1);
  EXPECT_EQ(a.hit_owner, i);
  EXPECT_EQ(a.hit_angle, 77);
  // Heights grow downwards, so the ceiling at -16384 lies above the floor at 0.
  EXPECT_EQ(a.floor_under, 0);
  EXPECT_EQ(a.ceiling_under, -16384);
  EXPECT_EQ(sprites[i].owner_sprite, i);
  int16_t flagged = add_map_sprite(4950);
  sprites[flagged].hitag = 3;
  spawn_by_picture(-1, flagged);
  EXPECT_EQ(sprites[flagged].hitag, 3) << "the map's own move flags win";
  // Because the parent is -1, 4095 is a sprite number here and not the picture of the same value.
  // A number with no sprite behind it gives -1, which a caller must test before using the result
  // as an index.
  EXPECT_EQ(spawn_by_picture(-1, 4095), -1) << "a free slot";
  EXPECT_EQ(spawn_by_picture(-1, 5000), -1);
}

// Map sprites with cstat 0x10 or 0x20 and an ordinary picture skip the set-up by picture. The
// three sprites show one left as it was, one put on list 12, and one whose picture is set up all
// the same.
TEST_F(Spawn, MapWallAndFloorSprites) {
  int16_t keep = add_map_sprite(4000, 100, 100, 0, 0x10);
  sprites[keep].shade = 127;
  sprites[keep].hitag = 4;
  actor_states[keep].hit_damage = 3;
  spawn_by_picture(-1, keep);
  EXPECT_EQ(sprites[keep].statnum, 0);
  EXPECT_EQ(sprites[keep].cstat, 0x10);
  EXPECT_EQ(actor_states[keep].hit_damage, -1) << "only the record is reset";

  // The result 0x121 is the map's own 0x20 with 0x101 added, so the bit that lays the sprite flat
  // is kept.
  int16_t faller = add_map_sprite(4000, 100, 100, 0, 0x20);
  sprites[faller].hitag = 2;
  spawn_by_picture(-1, faller);
  EXPECT_EQ(sprites[faller].statnum, 12);
  EXPECT_EQ(sprites[faller].cstat, 0x121);
  EXPECT_EQ(sprites[faller].extra, 10);

  // Although it is a wall sprite with the same hitag as the one before, it goes to list 6, where
  // the table puts the barrels, and not to list 12.
  int16_t barrel = add_map_sprite(546, 100, 100, 0, 0x10);
  sprites[barrel].hitag = 2;
  spawn_by_picture(-1, barrel);
  EXPECT_EQ(sprites[barrel].statnum, 6) << "these pictures are set up like any other";
}

// One game set-up and what should become of a switch in it. The test gives each switch a remap of
// 5 first, so a remap_after of 5 means the colour was not touched.
struct SwitchCase {
  int32_t players;
  int32_t mode;
  int16_t picture;
  bool removed;
  int32_t remap_after;
};

TEST_F(Spawn, WallSwitchesByGameMode) {
  // Picture 132 is removed for one player and in mode 1, and stays in modes 0 and 2 with two
  // players, where it loses its colour. Pictures 130 and 170 stay and keep theirs.
  const SwitchCase cases[] = {
      {1, 0, 132, true, 5}, {2, 1, 132, true, 5}, {2, 0, 132, false, 0}, {2, 2, 132, false, 0},
      {1, 0, 130, false, 5}, {2, 0, 170, false, 5},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " players, mode " + std::to_string(c.mode) + ", picture " +
                 std::to_string(c.picture));
    reset_routines();
    game_settings.player_count = c.players;
    game_settings.game_mode = c.mode;
    int16_t i = add_map_sprite(c.picture, 100, 100, 0, 0x10);
    // Colour and tag start at values other than zero so that clearing them shows. A removed switch
    // loses its size, tag and cstat but keeps its remap.
    sprites[i].remap = 5;
    sprites[i].lotag = 7;
    spawn_by_picture(-1, i);
    EXPECT_EQ(sprites[i].xrepeat == 0, c.removed);
    EXPECT_EQ(sprites[i].lotag, c.removed ? 0 : 7);
    // A switch that stays has its 0x10 joined by 0x101, giving 0x111.
    EXPECT_EQ(sprites[i].cstat, c.removed ? 0 : 0x111);
    EXPECT_EQ(sprites[i].remap, c.remap_after);
  }
}

TEST_F(Spawn, PickupsOnTheMapAndSpawned) {
  int16_t marked = add_map_sprite(21);
  // On a map pickup a remap of 1 is a mark for multiplayer and not a colour, which is why it is
  // back to 0 on the pickup that stays.
  sprites[marked].remap = 1;
  spawn_by_picture(-1, marked);
  EXPECT_EQ(sprites[marked].statnum, 5) << "multiplayer pickups leave single player";
  game_settings.player_count = 2;
  int16_t shown = add_map_sprite(21);
  sprites[shown].remap = 1;
  spawn_by_picture(-1, shown);
  EXPECT_EQ(sprites[shown].statnum, 2);
  EXPECT_EQ(sprites[shown].remap, 0);
  // The floor is at 0 and heights grow downwards, so the pickup comes to rest 256 units above it.
  EXPECT_EQ(sprites[shown].z, -256) << "a map pickup falls to the floor";
  game_settings.player_count = 1;
  // The tag of 3 is tried just below and exactly at its limit: skill 2 removes the pickup and
  // skill 3 keeps it.
  for (int32_t skill : {2, 3}) {
    game_settings.skill = skill;
    int16_t i = add_map_sprite(22);
    sprites[i].lotag = 3;
    spawn_by_picture(-1, i);
    EXPECT_EQ(sprites[i].statnum, skill == 2 ? 5 : 2);
  }
  int16_t parent = add_parent(4000, 2048, 2048, -1024);
  int16_t popped = spawn_by_picture(parent, 23);
  // A smaller z is higher, so the pickup must start at -9216 or above. The check is a bound and
  // does not fix the exact height.
  EXPECT_LE(sprites[popped].z, -1024 - 8192) << "a spawned pickup starts above its parent";
  EXPECT_EQ(sprites[popped].vel_z, -1024);
  // The table has picture 60 on list 1 for a single player. With two players it goes to list 5
  // here, and mode 1 brings it back below.
  game_settings.player_count = 2;
  int16_t match = spawn_by_picture(parent, 60);
  EXPECT_EQ(sprites[match].statnum, 5) << "picture 60 stays out of deathmatch";
  game_settings.game_mode = 1;
  int16_t coop = spawn_by_picture(parent, 60);
  EXPECT_EQ(sprites[coop].statnum, 1);
}

TEST_F(Spawn, PlayerStartsByGameMode) {
  struct Case {
    int32_t mode;
    int16_t lotag;
    int16_t list;
  };
  // Modes 2 and 0 keep a start with lotag 0 and mode 1 keeps one with lotag 1. Kept starts go to
  // list 10, the rest to list 5, and both kinds lose their size.
  for (Case c : {Case{2, 0, 10}, Case{2, 1, 5}, Case{2, 2, 5}, Case{1, 1, 10}, Case{1, 0, 5}, Case{0, 0, 10}}) {
    // Two players are needed for these results, as a single player's game sends the start to list
    // 5, which the table covers.
    game_settings.player_count = 2;
    game_settings.game_mode = c.mode;
    int16_t i = add_map_sprite(1405);
    sprites[i].lotag = c.lotag;
    spawn_by_picture(-1, i);
    EXPECT_EQ(sprites[i].statnum, c.list) << "mode " << c.mode << " lotag " << c.lotag;
    EXPECT_EQ(sprites[i].xrepeat, 0);
  }
}

// These markers act on their sector or store their position rather than appear. The sector tags
// are set by hand first, because the outcome depends on them.
TEST_F(Spawn, MarkersOfSectors) {
  sectors[0].lotag = 0;
  int16_t lock = add_map_sprite(4);
  spawn_by_picture(-1, lock);
  EXPECT_EQ(sectors[0].lotag, 0x4000);
  // The marker stands at -2048 and pulls the sector's floor up to its own height.
  int16_t floor = add_map_sprite(3, 100, 100, -2048);
  spawn_by_picture(-1, floor);
  EXPECT_EQ(actor_states[floor].script_temps[2], 0);
  EXPECT_EQ(sectors[0].floor_height, -2048);
  sectors[1].lotag = 2;
  // The last argument is the sector. With that sector's lotag at 2, its floor stays at 8192
  // although the marker stands at 0.
  int16_t water = add_map_sprite(3, 9000, 100, 0, 0, 1);
  spawn_by_picture(-1, water);
  EXPECT_EQ(sectors[1].floor_height, 8192) << "water keeps its floor";
  int16_t ambient = add_map_sprite(5);
  sprites[ambient].remap = 1;
  spawn_by_picture(-1, ambient);
  EXPECT_EQ(sprites[ambient].statnum, 5);
  int16_t point = add_map_sprite(1020, 123, 456);
  spawn_by_picture(-1, point);
  EXPECT_EQ(actor_states[point].script_temps[0], 123);
  EXPECT_EQ(actor_states[point].script_temps[1], 456);
  // Without a parent to copy, this picture has nothing to show and is hidden; spawned from a
  // parent it takes the parent's size.
  int16_t hidden = add_map_sprite(4095);
  spawn_by_picture(-1, hidden);
  EXPECT_EQ(sprites[hidden].xrepeat, 0);
  EXPECT_EQ(sprites[hidden].statnum, 5);
}

// Each crane takes three entries in the effector tables, counted by spawn_serial: its own x and y,
// then the hook's old x and y, then the height of the hook with the hook's sprite number. Both
// cranes are placed in one world, so the second starts at entry 3.
TEST_F(Spawn, CraneFindsItsHookAndTakesThreeEntries) {
  int16_t lone = add_map_sprite(1222, 500, 600, 0);
  sprites[lone].hitag = 4;
  spawn_by_picture(-1, lone);
  EXPECT_EQ(spawn_serial, 3) << "no hook of its tag, still three entries";
  EXPECT_EQ(effector_wall_dx[0], 500);
  EXPECT_EQ(effector_wall_dy[0], 600);
  // The ceiling is at -16384, so the height stored is -4096.
  EXPECT_EQ(effector_wall_dx[2], -16384 + 0x3000);
  EXPECT_EQ(sprites[lone].owner_sprite, -1);

  int16_t hook = add_map_sprite(1221, 3000, 3100, 0);
  sprites[hook].hitag = 9;
  int16_t crane = add_map_sprite(1222, 1000, 1100, 0);
  sprites[crane].hitag = 9;
  sprites[crane].shade = 12;
  spawn_by_picture(-1, crane);
  // The crane keeps the number of its first entry here; the entries checked next, 4 and 5, are
  // that number plus 1 and plus 2.
  EXPECT_EQ(actor_states[crane].script_temps[4], 3);
  EXPECT_EQ(effector_wall_dx[4], 3000);
  EXPECT_EQ(effector_wall_dy[4], 3100);
  EXPECT_EQ(effector_wall_dy[5], hook);
  // Entry 4 has to receive the hook's position before the hook is moved to the crane, or the place
  // it came from would be lost.
  EXPECT_EQ(sprites[hook].x, 1000);
  EXPECT_EQ(sprites[hook].z, -16384 + 0x3000);
  EXPECT_EQ(sprites[hook].xrepeat, 48);
  EXPECT_EQ(sprites[hook].yrepeat, 128);
  EXPECT_EQ(sprites[hook].shade, 12);
  EXPECT_EQ(actor_states[crane].script_temps[1], 0);
  EXPECT_EQ(spawn_serial, 6);

  // Leaves two entries where a crane needs three. The exit handler of the tests only records the
  // call and returns, so the set-up must stop by itself; spawn_serial staying put shows that no
  // entries were taken.
  spawn_serial = EFFECTOR_OFFSET_COUNT - 2;
  int16_t late = add_map_sprite(1222, 700, 800, 0);
  spawn_by_picture(-1, late);
  ASSERT_EQ(scripttest::exit_calls().size(), 1u) << "a full table ends the level instead of writing past it";
  EXPECT_EQ(scripttest::exit_calls()[0].text, "Too many moving sectors at (700,800).\n");
  EXPECT_EQ(spawn_serial, EFFECTOR_OFFSET_COUNT - 2);
}

TEST_F(Spawn, FootprintsLieOnlyOnFlatFloor) {
  // The pictures that lie flat test the floor under their corners, so this test and the next need
  // a world with floors of different heights.
  build_step_world();
  int16_t walker = add_player(2000, 2000, -9728);
  sprites[walker].vel_y = 0;
  sprites[walker].ang = 300;
  players[0].footprint_count = 3;
  struct Case {
    int32_t x, y;
    bool shown;
    int16_t list;
  };
  // Corners at +-84: the first three reach the step from these points, or only the fourth.
  const Case cases[] = {
      {2000, 2000, true, 5}, {2930, 2930, false, 0}, {3470, 3470, false, 0}, {2930, 3470, false, 0},
      {3470, 2930, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    sprites[walker].x = c.x;
    sprites[walker].y = c.y;
    int16_t mark = spawn_by_picture(walker, 550);
    EXPECT_EQ(sprites[mark].xrepeat != 0, c.shown);
    EXPECT_EQ(sprites[mark].statnum, c.list);
    if (c.shown) {
      // The 4 is extra here: the table expects 32 alone for footprints from a plain parent.
      EXPECT_EQ(sprites[mark].cstat, 32 + 4);
      EXPECT_EQ(sprites[mark].ang, 300);
    }
  }
}

TEST_F(Spawn, PoolsNeedRoomAndTakeTheirColour) {
  build_step_world();
  struct Case {
    int16_t parent_picture;
    uint8_t parent_remap;
    int32_t remap;
  };
  // A plain parent gives remap 2 when its own is 0, passes on a 1, and turns 6 into 0. Pictures
  // 1227, 2200 and 990 choose the colour themselves, and 990 also darkens the pool to shade 127.
  for (Case c : {Case{4000, 6, 0}, Case{4000, 1, 1}, Case{1227, 0, 0}, Case{2200, 0, 7}, Case{990, 0, 0},
                 Case{4000, 0, 2}}) {
    int16_t parent = add_parent(c.parent_picture);
    sprites[parent].remap = c.parent_remap;
    int16_t pool = spawn_by_picture(parent, 1226);
    EXPECT_EQ(sprites[pool].remap, c.remap) << c.parent_picture << " " << int(c.parent_remap);
    EXPECT_EQ(sprites[pool].shade, c.parent_picture == 990 ? 127 : 0);
  }
  // The same point at which a footprint fails by its fourth corner alone.
  int16_t edge = add_parent(4000, 3470, 2930);
  int16_t pool = spawn_by_picture(edge, 1226);
  EXPECT_EQ(sprites[pool].xrepeat, 0) << "a pool hides at any corner over another floor";
  EXPECT_EQ(sprites[pool].statnum, 5);
  // Changed last, because the tag would affect the dry pools above. The table's 0x20 for a pool on
  // a dry floor is not set here.
  sectors[0].lotag = 1;
  int16_t wet = spawn_by_picture(add_parent(), 1226);
  EXPECT_EQ(sprites[wet].cstat, 0) << "a pool in water is only an effect";
}

TEST_F(Spawn, DeadBodyQueueTakesMarks) {
  // With room for two marks, the third spawn has to take the place of the oldest. The size of the
  // first is checked before that spawn as well, so the test shows when it disappears.
  dead_body_limit = 2;
  int16_t parent = add_parent();
  int16_t first = spawn_by_picture(parent, 952);
  spawn_by_picture(parent, 952);
  EXPECT_EQ(sprites[first].xrepeat, 3);
  spawn_by_picture(parent, 952);
  EXPECT_EQ(sprites[first].xrepeat, 0) << "the third hole makes the first vanish";
}

// A mine takes its colour from the player's record, but its size and shade from the player's
// sprite. The shell's height uses the record's pitch and bob_offset.
TEST_F(Spawn, PlayerEffectsReadThePlayer) {
  int16_t own = add_player(2048, 2048, -9728);
  players[0].color_palette = 11;
  players[0].yaw = 512;
  players[0].pitch = 100;
  players[0].bob_offset = 10;
  sprites[own].xrepeat = 42;
  sprites[own].shade = -3;
  int16_t mine = spawn_by_picture(own, 1518);
  EXPECT_EQ(sprites[mine].remap, 11);
  EXPECT_EQ(sprites[mine].xrepeat, 42);
  EXPECT_EQ(sprites[mine].shade, -3);
  uint32_t before = random_state;
  int16_t shell = spawn_by_picture(own, 2535);
  EXPECT_EQ(routinetest::draws_between(before, random_state), 3);
  // With these numbers the height is 3136 + 10 - 9728 - 1600 = -8182.
  EXPECT_EQ(sprites[shell].z, 3136 + 10 - 9728 - 100 * 16);
  // The shell's last draw sets this speed, so the expected value can be read from bits 16 to 23 of
  // the state it left. That works only while nothing else has drawn since. The cast comes before
  // the minus so that the result is a negative number between -255 and 0.
  EXPECT_EQ(sprites[shell].vel_z, -static_cast<int32_t>((random_state >> 16) & 255));
  // The parent stands at x 3048 and the player at 2048 with the same y, so the way to the player
  // is straight along falling x. That is half of the full turn of 2048, hence 1024.
  int16_t spit = spawn_by_picture(add_parent(4000, 3048, 2048, 0, 1), 660);
  EXPECT_EQ(sprites[spit].ang, 1024) << "spit aims at the first player";
  EXPECT_EQ(sprites[spit].remap, 2);
}

}  // namespace
