// Debris, glass and pieces: where the pieces appear, how many, their
// pictures, sizes and owners, and the draws each one takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "actors/debris.h"
#include "routines_fixture.h"

using namespace tolmar;

namespace {

// Runs one shower of pieces at a time in a small test world and checks where the new sprites land,
// which picture and owner they get and how many random numbers they took. A test adds an owner,
// saves random_state, calls the shower, then counts the draws with draws_from and reads the new
// sprites with effects. The count must be taken before anything else draws, since it compares the
// saved state with the current one. The parameterized part repeats the showers on a full sprite
// table and expects the same number of draws but no sprites.
class Debris : public routinetest::RoutinesTest {
 protected:
  // Effects made since the start of the test, oldest first.
  std::vector<int16_t> effects() {
    // status_list gives the newest sprite first, so it is turned round here. The tests rely on
    // index 0 being the first piece thrown, because the pictures and positions depend on that
    // order.
    std::vector<int16_t> list = testworld::status_list(5);
    return std::vector<int16_t>(list.rbegin(), list.rend());
  }
  // Both states must belong to the same run of the generator: save random_state just before the
  // shower and call this straight after it.
  int32_t draws_from(uint32_t state) { return routinetest::draws_between(state, random_state); }
};

TEST_F(Debris, CeilingGlassAlongAllWallsButTheLast) {
  // Ten shards on each of three walls make 30, and at three draws a shard that gives 90.
  int16_t owner = add_player();
  uint32_t state = random_state;
  drop_glass_from_ceiling(owner, 0, 10);
  std::vector<int16_t> shards = effects();
  ASSERT_EQ(shards.size(), 30u);
  EXPECT_EQ(draws_from(state), 90);
  for (int16_t i : shards) {
    EXPECT_NE(sprites[i].x, 0) << "nothing along the last wall, x = 0";
    EXPECT_EQ(sprites[i].xrepeat, 36);
    EXPECT_EQ(sprites[i].shade, -32);
    EXPECT_EQ(sprites[i].owner_sprite, owner);
    EXPECT_EQ(sprites[i].vel_z, 0);
    // The ceiling is at -16384 and a shard starts at most 15 steps of 256 below it, so -12544 is
    // the lowest start allowed.
    EXPECT_LE(sprites[i].z, -16384 + 256 * 15);
  }
  EXPECT_EQ(sprites[shards[0]].picnum, 1031 + 10 % 3) << "the first of ten counts down from ten";
  // Ten shards cut the wall into eleven parts and the corners get none, so the first one stands at
  // 8192 / 11 = 744.
  EXPECT_EQ(sprites[shards[0]].x, 8192 / 11);
  EXPECT_EQ(sprites[shards[0]].y, 0);
  EXPECT_EQ(sprites[shards[9]].picnum, 1031 + 1);
}

TEST_F(Debris, WallGlassJustOffTheWall) {
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {400, 0}, {400, 400}, {0, 400}}}, -8192, 0);
  // The owner's angle of 100 is unlike any wall direction here, so the angle check below can tell
  // that the shards turn half a circle (1024) from the owner: 100 - 1024 = -924, which is not
  // wrapped to a positive angle.
  int16_t owner = add_parent(4000, 200, 200, -100);
  sprites[owner].ang = 100;
  uint32_t state = random_state;
  spawn_wall_glass(owner, 0, 3);
  std::vector<int16_t> shards = effects();
  ASSERT_EQ(shards.size(), 3u);
  EXPECT_EQ(draws_from(state), 9);
  for (int32_t k = 0; k < 3; ++k) {
    const SpriteRecord& s = sprites[shards[k]];
    // Three shards cut the 400 long wall into four parts, which puts them at 100, 200 and 300. The
    // y of 1 is the single step into the room.
    EXPECT_EQ(s.x, 100 * (k + 1));
    EXPECT_EQ(s.y, 1);
    EXPECT_EQ(s.ang, 100 - 1024);
    EXPECT_TRUE(s.z == 0 || s.z == -8192);
    EXPECT_LE(s.vel_z, 0);
    // The count runs 3, 2, 1, so the pictures are 1031, 1033 and 1032.
    EXPECT_EQ(s.picnum, 1031 + (3 - k) % 3);
  }
  // Heights far outside the usual take the owner's height give or take 8192.
  sectors[0].floor_height = 40000;
  sectors[0].ceiling_height = 30000;
  state = random_state;
  spawn_wall_glass(owner, 0, 3);
  // Each shard now takes four draws instead of three, as the replacement height needs one of its
  // own.
  EXPECT_EQ(draws_from(state), 12);
  std::vector<int16_t> high = effects();
  // The list still holds the three shards of the first shower in front, so the new ones start at
  // index 3.
  for (size_t k = 3; k < high.size(); ++k) {
    EXPECT_GE(sprites[high[k]].z, -100 - 8192);
    EXPECT_LT(sprites[high[k]].z, -100 + 8192);
  }
}

TEST_F(Debris, GlassWithoutAWallAndInColour) {
  int16_t owner = add_parent(4000, 2000, 2000, -500);
  sprites[owner].ang = 0;
  uint32_t state = random_state;
  // A wall of -1 means there is no wall: the shards start at the owner's own height and fly within
  // 256 either side of its opposite direction, 1024.
  spawn_wall_glass(owner, -1, 4);
  EXPECT_EQ(draws_from(state), 12);
  std::vector<int16_t> shards = effects();
  ASSERT_EQ(shards.size(), 4u);
  EXPECT_EQ(sprites[shards[0]].picnum, 1031 + 3 % 3) << "counting down from n - 1";
  for (int16_t i : shards) {
    EXPECT_GE(sprites[i].ang, 768);
    EXPECT_LT(sprites[i].ang, 768 + 512);
    EXPECT_EQ(sprites[i].z, -500);
    EXPECT_GT(sprites[i].vel_z, 0);
  }
  state = random_state;
  spawn_wall_glass_colored(owner, -1, 2);
  EXPECT_EQ(draws_from(state), 10);
  EXPECT_LE(sprites[effects().back()].remap, 15);
  // No draw has been made since the shower, so random_state still holds its last one. This ties
  // the colour of the last shard to the final draw, taken from bits 16 to 19.
  EXPECT_EQ(sprites[effects().back()].remap, (random_state >> 16) & 15);
  // Along the floor's edge of the room every point lies in no sector: the
  // shards are skipped with their draws.
  size_t before = effects().size();
  state = random_state;
  spawn_wall_glass_colored(owner, 0, 2);
  EXPECT_EQ(draws_from(state), 0);
  EXPECT_EQ(effects().size(), before);
}

TEST_F(Debris, ColouredGlassOnTheWallItself) {
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {400, 0}, {400, 400}, {0, 400}}}, -8192, 0);
  int16_t owner = add_parent(4000, 200, 200, -100);
  uint32_t state = random_state;
  spawn_wall_glass_colored(owner, 2, 2);
  EXPECT_EQ(draws_from(state), 8) << "height, speeds and a colour per shard";
  std::vector<int16_t> shards = effects();
  ASSERT_EQ(shards.size(), 2u);
  // Two shards cut the wall into three parts of 400 / 3 = 133, and wall 2 runs from x = 400 down
  // to 0, so the first stands at 267.
  EXPECT_EQ(sprites[shards[0]].x, 400 - 133);
  EXPECT_EQ(sprites[shards[0]].y, 400) << "no step off the wall";
  // On a wall the colour takes three bits, 0 to 7, where glass without a wall takes four.
  EXPECT_EQ(sprites[shards[1]].remap, (random_state >> 16) & 7);
}

TEST_F(Debris, GlassFromASprite) {
  int16_t owner = add_parent(4000, 2000, 2000, -500);
  sprites[owner].remap = 9;
  uint32_t state = random_state;
  spawn_glass_at_sprite(owner, 3);
  EXPECT_EQ(draws_from(state), 15);
  std::vector<int16_t> shards = effects();
  ASSERT_EQ(shards.size(), 3u);
  for (int16_t i : shards) {
    EXPECT_EQ(sprites[i].remap, 9);
    // A shard starts either at the height of its sprite or 4096 above it, since smaller z is
    // higher.
    EXPECT_TRUE(sprites[i].z == -500 || sprites[i].z == -4596);
    EXPECT_GE(sprites[i].shade, 0);
    EXPECT_LE(sprites[i].shade, 15);
  }
  EXPECT_EQ(sprites[shards[0]].picnum, 1031 + 3 % 3);
}

TEST_F(Debris, ScrapsOfPaperMoneyAndMail) {
  int16_t source = add_parent(4000, 2000, 2000, -500);
  uint32_t state = random_state;
  spawn_money_pieces(source, 3);
  EXPECT_EQ(draws_from(state), 9);
  spawn_mail_pieces(source, 1);
  spawn_paper_pieces(source, 1);
  std::vector<int16_t> pieces = effects();
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(sprites[pieces[0]].picnum, 1233);
  EXPECT_EQ(sprites[pieces[3]].picnum, 4410);
  EXPECT_EQ(sprites[pieces[4]].picnum, 4460);
  for (int16_t i : pieces) {
    EXPECT_EQ(sprites[i].xrepeat, 8);
    // Scraps do not keep the sprite that threw them; their owner is 0 whatever the source is.
    EXPECT_EQ(sprites[i].owner_sprite, 0);
    EXPECT_EQ(sprites[i].cstat & ~12, 0);
    EXPECT_LE(sprites[i].z, -500);
    EXPECT_GT(sprites[i].z, -500 - 12032);
  }
  // A count of zero or below must throw nothing, so the total stays at the five pieces from
  // before.
  spawn_money_pieces(source, 0);
  spawn_paper_pieces(source, -2);
  EXPECT_EQ(effects().size(), 5u);
}

TEST_F(Debris, DebrisPiecesAroundTheSource) {
  int16_t own = add_player();
  int16_t big = add_parent(4000, 2000, 2000, -1000);
  uint32_t state = random_state;
  spawn_debris_pieces(big, 2250, 2, 0);
  EXPECT_EQ(draws_from(state), 12);
  std::vector<int16_t> pieces = effects();
  ASSERT_EQ(pieces.size(), 2u);
  for (int16_t i : pieces) {
    EXPECT_EQ(sprites[i].xrepeat, 8) << "picture 2250 is a quarter of 32";
    // The owner is the player's sprite, not the sprite that bursts, which is why a player is added
    // first.
    EXPECT_EQ(sprites[i].owner_sprite, own);
    EXPECT_LE(std::abs(sprites[i].x - 2000), 128);
    EXPECT_LE(sprites[i].z, -3048);
    EXPECT_GE(sprites[i].vel_x, 48);
    EXPECT_LE(sprites[i].vel_z, -512);
  }
  int16_t small = add_parent(2000, 3000, 3000, -1000);
  sprites[small].xrepeat = 10;
  sprites[small].remap = 6;
  spawn_debris_pieces(small, 2245, 1, 0);
  EXPECT_EQ(sprites[effects().back()].xrepeat, 8) << "a small enemy throws small debris";
  EXPECT_EQ(sprites[effects().back()].remap, 6);
  int16_t tall = add_parent(1920, 3000, 3000, 0);
  sprites[tall].xrepeat = 40;
  spawn_debris_pieces(tall, 2245, 1, 0);
  // This source starts at z = 0 and its piece is lifted by 2048 + 6144 = 8192, then by less than
  // another 8192, so z ends between -16383 and -8192.
  EXPECT_LE(sprites[effects().back()].z, -2048 - 6144);
  EXPECT_GT(sprites[effects().back()].z, -2048 - 6144 - 0x2000);
  state = random_state;
  spawn_debris_directed(big, 2245, 2, 0);
  // Directed debris takes three draws a piece where the scattered kind takes six: it starts
  // exactly at the source's x and a fixed 2048 above it.
  EXPECT_EQ(draws_from(state), 6);
  EXPECT_EQ(sprites[effects().back()].x, 2000);
  EXPECT_EQ(sprites[effects().back()].z, -3048);
  EXPECT_GE(sprites[effects().back()].vel_x, 256);
}

// A full sprite table leaves the pieces out: no fatal end, nothing written
// over, and each shower draws exactly as it does with room to spare.
struct FullTableCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; the owner is handed in
  // because each run builds its own.
  void (*shower)(int16_t owner);
};

class DebrisOnAFullTable : public Debris, public ::testing::WithParamInterface<FullTableCase> {
 protected:
  // A 400 by 400 room and a glass-holding owner in it.
  int16_t fresh_room() {
    testworld::clear_world();
    testworld::add_sector({{{0, 0}, {400, 0}, {400, 400}, {0, 400}}}, -8192, 0);
    // Both runs start from the same seed. With different seeds a branch that depends on a draw
    // could change the count and break the comparison.
    random_state = 1234;
    int16_t owner = add_parent(4000, 200, 200, -100);
    sprites[owner].remap = 6;
    return owner;
  }
};

TEST_P(DebrisOnAFullTable, PiecesAreLeftOutWithTheirDraws) {
  int16_t owner = fresh_room();
  uint32_t state = random_state;
  GetParam().shower(owner);
  const int32_t draws = draws_from(state);
  // Without this guard and the next, a shower that does nothing at all would pass the full-table
  // half.
  ASSERT_FALSE(effects().empty()) << "the case throws pieces when there is room";
  ASSERT_GT(draws, 0);

  owner = fresh_room();
  // The table is filled after the room is built, because the owner needs a slot too.
  fill_sprite_table();
  state = random_state;
  GetParam().shower(owner);
  EXPECT_TRUE(scripttest::exit_calls().empty()) << "a full table is no fatal end for pieces";
  EXPECT_EQ(draws_from(state), draws) << "the draws stay the same";
  EXPECT_TRUE(effects().empty());
  // The free list must still be empty, which shows that no sprite was removed to make room for a
  // piece.
  EXPECT_TRUE(testworld::status_list(FREE_LIST).empty());
}

// The coloured wall case uses wall 2 because points on wall 0 lie in no sector: that shower would
// skip its shards and draws, and fail the guards above.
const FullTableCase FULL_TABLE_CASES[] = {
    {"Debris", [](int16_t o) { spawn_debris_pieces(o, 2250, 4, 0); }},
    {"DirectedDebris", [](int16_t o) { spawn_debris_directed(o, 2245, 3, 0); }},
    {"Mail", [](int16_t o) { spawn_mail_pieces(o, 2); }},
    {"Money", [](int16_t o) { spawn_money_pieces(o, 3); }},
    {"Paper", [](int16_t o) { spawn_paper_pieces(o, 2); }},
    {"CeilingGlass", [](int16_t o) { drop_glass_from_ceiling(o, 0, 2); }},
    {"WallGlass", [](int16_t o) { spawn_wall_glass(o, 0, 3); }},
    {"GlassFromTheOwner", [](int16_t o) { spawn_wall_glass(o, -1, 3); }},
    {"ColouredWallGlass", [](int16_t o) { spawn_wall_glass_colored(o, 2, 2); }},
    {"ColouredGlassFromTheOwner", [](int16_t o) { spawn_wall_glass_colored(o, -1, 2); }},
    {"GlassAtASprite", [](int16_t o) { spawn_glass_at_sprite(o, 3); }},
};

INSTANTIATE_TEST_SUITE_P(Showers, DebrisOnAFullTable, ::testing::ValuesIn(FULL_TABLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A hard landing's guts are left out on a full table; the blood pool is an
// actor of its own and still needs a slot.
TEST_F(Debris, BurstPiecesTakeSevenDrawsEachEvenOnAFullTable) {
  int16_t source = add_parent(4000, 2000, 2000, -500);
  uint32_t state = random_state;
  spawn_burst_pieces(source, 4);
  EXPECT_EQ(draws_from(state), 4 * 7);
  std::vector<int16_t> pieces = effects();
  ASSERT_EQ(pieces.size(), 4u);
  for (int16_t i : pieces) {
    const SpriteRecord& s = sprites[i];
    EXPECT_GE(s.picnum, 2390);
    EXPECT_LE(s.picnum, 2405);
    EXPECT_EQ(s.shade, -8);
    EXPECT_EQ(s.xrepeat, 48);
    EXPECT_EQ(s.owner_sprite, source);
    // Bit 64 is set in each piece's speed, whatever was drawn for the rest.
    EXPECT_EQ(s.vel_x & 64, 64);
    EXPECT_LE(s.vel_z, -512);
    EXPECT_LE(s.z, -500 - 2048);
    EXPECT_LE(std::abs(s.x - 2000), 128);
  }
  fill_sprite_table();
  state = random_state;
  spawn_burst_pieces(source, 3);
  EXPECT_EQ(draws_from(state), 3 * 7) << "left out, never fatal";
  EXPECT_TRUE(scripttest::exit_calls().empty());
}

TEST_F(Debris, HardLandingOnAFullTable) {
  int16_t a = add_hard_lander();
  fill_sprite_table();
  tick(a);
  // The fatal end is recorded and the test goes on after it. Exactly one record means that none of
  // the guts asked for a slot in the fatal way.
  ASSERT_EQ(scripttest::exit_calls().size(), 1u) << "only the blood pool finds no slot";
  EXPECT_EQ(scripttest::exit_calls()[0].text, " Too many sprites spawned.");
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(actor_states[a].hit_damage, 1);
}

}  // namespace
