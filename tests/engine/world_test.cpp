/*
 * Checks the engine's sprite lists and wall loops on small worlds built in memory. A sprite slot
 * is linked by sector and by status separately, and free slots form one more list, FREE_LIST, in
 * each family; the tests change links through the engine calls and read whole lists back in order.
 * The wall tests run on sectors whose loops occupy consecutive wall numbers, with portal walls
 * naming their partners through other_wall. All of this is global state, so each fixture rebuilds
 * it before a test, and the literal slot and wall numbers expected below depend on that fresh
 * start.
 */
#include "engine/world.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "test_world.h"

using namespace tolmar;
using testworld::sector_list;
using testworld::status_list;

namespace {

// Every list's prev links mirror its next links.
void expect_prev_links_consistent(const int16_t* prev, std::vector<int16_t> (*list)(int32_t)) {
  // The bound is inclusive because the free list is doubly linked as well. A head must have prev
  // -1: for the list 3, 2, 1 the prev values are -1, 3 and 2.
  for (int32_t n = 0; n <= FREE_LIST; ++n) {
    int16_t before = -1;
    for (int16_t s : list(n)) {
      ASSERT_EQ(prev[s], before) << "list " << n << " sprite " << s;
      before = s;
    }
  }
}

class SpriteLists : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    testworld::build_two_rooms();
  }
};

// Slots leave the free list from its head in rising order, and each goes to the head of its new
// lists, which reverses them. Slot 4 must then head the free list of both families.
TEST_F(SpriteLists, ResetHandsOutSlotsInOrderAndListsRunNewestFirst) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(allocate_sprite(1, 5), i);
  EXPECT_EQ(sector_list(1), (std::vector<int16_t>{3, 2, 1, 0}));
  EXPECT_EQ(status_list(5), (std::vector<int16_t>{3, 2, 1, 0}));
  EXPECT_EQ(sprites[2].sector_index, 1);
  EXPECT_EQ(sprites[2].statnum, 5);
  EXPECT_EQ(sprites[4].sector_index, FREE_LIST);
  EXPECT_EQ(sector_list_head[FREE_LIST], 4);
  EXPECT_EQ(status_list_head[FREE_LIST], 4);
}

// The free list works as a stack: after 7 and then 3 are removed it runs 3, 7, 10 and on, which is
// the order of the three allocations. The slots that stay in sector 0 keep their order around the
// gaps.
TEST_F(SpriteLists, RemovedSlotIsTheNextHandedOut) {
  for (int i = 0; i < 10; ++i) allocate_sprite(0, 0);
  EXPECT_EQ(remove_sprite(7), 0);
  EXPECT_EQ(sprites[7].sector_index, FREE_LIST);
  EXPECT_EQ(sprites[7].statnum, FREE_LIST);
  EXPECT_EQ(remove_sprite(7), -1);  // in no sector any more
  EXPECT_EQ(remove_sprite(3), 0);
  EXPECT_EQ(allocate_sprite(1, 2), 3);  // last freed, first reused
  EXPECT_EQ(allocate_sprite(1, 2), 7);
  EXPECT_EQ(allocate_sprite(1, 2), 10);
  EXPECT_EQ(sector_list(0), (std::vector<int16_t>{9, 8, 6, 5, 4, 2, 1, 0}));
}

TEST_F(SpriteLists, MovesAndRefusals) {
  int16_t a = allocate_sprite(0, 3);
  int16_t b = allocate_sprite(0, 3);
  EXPECT_EQ(move_sprite_to_status(a, 3), 0);  // already there: nothing changes
  // The order tells a true no-op from a relink: taking a out and inserting it again would give a,
  // b.
  EXPECT_EQ(status_list(3), (std::vector<int16_t>{b, a}));
  EXPECT_EQ(move_sprite_to_status(a, 4), 0);
  EXPECT_EQ(status_list(3), (std::vector<int16_t>{b}));
  EXPECT_EQ(status_list(4), (std::vector<int16_t>{a}));
  EXPECT_EQ(move_sprite_to_sector(b, 1), 0);
  EXPECT_EQ(sector_list(1), (std::vector<int16_t>{b}));
  EXPECT_EQ(sprites[b].sector_index, 1);

  // Moving to 1024 frees one family only.
  EXPECT_EQ(move_sprite_to_sector(a, FREE_LIST), 0);
  EXPECT_EQ(sprites[a].sector_index, FREE_LIST);
  EXPECT_EQ(sector_list_head[FREE_LIST], a);
  // The two families are independent here: a is free by sector yet still listed under status 4, so
  // the status unlink below works once and the sector unlink fails.
  EXPECT_EQ(status_list(4), (std::vector<int16_t>{a}));
  EXPECT_EQ(move_sprite_to_sector(a, 0), -1);  // a free sprite cannot move
  EXPECT_EQ(unlink_sprite_sector(a), -1);
  EXPECT_EQ(unlink_sprite_status(a), 0);
  EXPECT_EQ(unlink_sprite_status(a), -1);
  EXPECT_EQ(move_sprite_to_status(a, 2), -1);

  // Both move functions share one signature, so a single loop can try numbers outside the valid
  // range, which ends at FREE_LIST.
  struct Bad {
    int32_t (*call)(int16_t, int16_t);
    int16_t number;
  };
  for (Bad bad : {Bad{move_sprite_to_sector, 1025}, Bad{move_sprite_to_sector, -1},
                  Bad{move_sprite_to_status, 1025}, Bad{move_sprite_to_status, -2}}) {
    EXPECT_EQ(bad.call(b, bad.number), -1);
  }
  // The link calls take a list number, not a sprite. They refuse 1024, although a move to that
  // number is how a sprite is freed.
  EXPECT_EQ(link_sprite_status(1024), -1);
  EXPECT_EQ(link_sprite_sector(-1), -1);
  EXPECT_EQ(allocate_sprite(0, 1024), -1);
  EXPECT_EQ(allocate_sprite(-1, 0), -1);
  // After all the refusals b must still be the only sprite in its sector and status lists.
  EXPECT_EQ(sector_list(1), (std::vector<int16_t>{b}));
  EXPECT_EQ(status_list(3), (std::vector<int16_t>{b}));
}

// Slots alternate between sectors 0 and 1, so the newest slot in sector 0 is the last even one,
// 4094. With no free slot left, the failed calls must leave status 0 full and status 1 empty.
TEST_F(SpriteLists, AllocationFailsWhenFullAndChangesNothing) {
  for (int i = 0; i < MAX_SPRITES; ++i) ASSERT_EQ(allocate_sprite(static_cast<int16_t>(i & 1), 0), i);
  EXPECT_EQ(allocate_sprite(0, 0), -1);
  EXPECT_EQ(link_sprite_status(1), -1);
  EXPECT_EQ(status_list(0).size(), static_cast<size_t>(MAX_SPRITES));
  EXPECT_EQ(status_list(1).size(), 0u);
  EXPECT_EQ(sector_list(0).front(), 4094);
}

TEST_F(SpriteLists, SetPositionFollowsTheSectorThatHoldsThePoint) {
  int16_t s = allocate_sprite(0, 0);
  int16_t other = allocate_sprite(1, 0);
  EXPECT_EQ(set_sprite_position(s, 1500, 500, 77), 0);
  EXPECT_EQ(sprites[s].sector_index, 1);
  // A change of sector inserts at the head, so s comes before other, which was there first.
  EXPECT_EQ(sector_list(1), (std::vector<int16_t>{s, other}));
  EXPECT_EQ(sector_list(0), std::vector<int16_t>{});

  // No sector holds this point. The call reports -1 but still stores the coordinates, and the
  // sprite stays in its last sector and keeps its place in the list.
  EXPECT_EQ(set_sprite_position(s, 5000, 5000, 9), -1);
  EXPECT_EQ(sprites[s].x, 5000);  // stored all the same
  EXPECT_EQ(sprites[s].z, 9);
  EXPECT_EQ(sprites[s].sector_index, 1);
  EXPECT_EQ(sector_list(1), (std::vector<int16_t>{s, other}));
}

// A long random sequence of whole-slot operations against a plain model of
// head-inserted lists.
TEST_F(SpriteLists, RandomOperationsMatchAModelOfHeadInsertedLists) {
  // In the model the front of each vector is the list head, and the front of free_slots is the
  // slot the next allocation must return. The used vector only serves to pick a live sprite at
  // random.
  std::map<int32_t, std::vector<int16_t>> by_sector, by_status;
  std::vector<int16_t> free_slots;
  for (int i = 0; i < MAX_SPRITES; ++i) free_slots.push_back(static_cast<int16_t>(i));
  auto take_out = [](std::vector<int16_t>& list, int16_t s) { std::erase(list, s); };
  auto put_first = [](std::vector<int16_t>& list, int16_t s) { list.insert(list.begin(), s); };
  std::vector<int16_t> used;
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  for (int step = 0; step < 6000; ++step) {
    // With no live sprite the step has to be an allocation, which also keeps the modulo by
    // used.size() away from zero.
    int op = used.empty() ? 0 : static_cast<int>(rng() % 4);
    int16_t n = static_cast<int16_t>(rng() % 6);
    if (op == 0 && !free_slots.empty()) {
      int16_t sector = static_cast<int16_t>(rng() % 2);
      int16_t s = allocate_sprite(sector, n);
      ASSERT_EQ(s, free_slots.front());
      free_slots.erase(free_slots.begin());
      put_first(by_sector[sector], s);
      put_first(by_status[n], s);
      used.push_back(s);
    } else if (op == 1 && !used.empty()) {
      size_t k = rng() % used.size();
      int16_t s = used[k];
      used.erase(used.begin() + static_cast<long>(k));
      // The model is updated before the engine call because remove_sprite overwrites both fields
      // with FREE_LIST, and the old list numbers would be lost.
      take_out(by_sector[sprites[s].sector_index], s);
      take_out(by_status[sprites[s].statnum], s);
      ASSERT_EQ(remove_sprite(s), 0);
      put_first(free_slots, s);
    } else if (op == 2 && !used.empty()) {
      int16_t s = used[rng() % used.size()];
      int16_t sector = static_cast<int16_t>(rng() % 2);
      // A move to the current sector keeps the sprite's place, so the model changes only when the
      // number differs. This too must come before the call, which rewrites sector_index.
      if (sprites[s].sector_index != sector) {
        take_out(by_sector[sprites[s].sector_index], s);
        put_first(by_sector[sector], s);
      }
      ASSERT_EQ(move_sprite_to_sector(s, sector), 0);
    } else if (op == 3 && !used.empty()) {
      int16_t s = used[rng() % used.size()];
      if (sprites[s].statnum != n) {
        take_out(by_status[sprites[s].statnum], s);
        put_first(by_status[n], s);
      }
      ASSERT_EQ(move_sprite_to_status(s, n), 0);
    }
  }
  for (auto& [n, list] : by_sector) EXPECT_EQ(sector_list(n), list) << "sector " << n;
  for (auto& [n, list] : by_status) EXPECT_EQ(status_list(n), list) << "status " << n;
  // Only whole-slot operations ran, so the free lists of both families must match in order as well
  // as in content.
  EXPECT_EQ(sector_list(FREE_LIST), free_slots);
  EXPECT_EQ(status_list(FREE_LIST), free_slots);
  expect_prev_links_consistent(sector_list_prev, sector_list);
  expect_prev_links_consistent(status_list_prev, status_list);
}

// Walls 0 to 11 belong to sector 0 in loops of four, 12 to 15 to sector 1 and 16 to 19 to sector
// 2. The pillar loops are wound against the sectors that fill them, so the two walls of a portal
// cover the same edge in opposite directions.
class WallLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    testworld::clear_world();
    // Sector 0: an outline with two square pillars (loops 1 and 2).
    testworld::add_sector({{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}},
                           {{1000, 1000}, {1000, 1500}, {1500, 1500}, {1500, 1000}},
                           {{2000, 2000}, {2000, 2600}, {2600, 2600}, {2600, 2000}}},
                          -8192, 0);
    // Sectors 1 and 2 fill the pillars, so their walls are portals.
    testworld::add_sector({{{1000, 1000}, {1500, 1000}, {1500, 1500}, {1000, 1500}}}, -4096, -512);
    testworld::add_sector({{{2000, 2000}, {2600, 2000}, {2600, 2600}, {2000, 2600}}}, -4096, -1024);
    // Joining comes last, when both walls of each portal exist.
    testworld::join_portals();
  }
};

TEST_F(WallLoops, EndingWallAndLoopIndex) {
  EXPECT_EQ(wall_ending_at(0), 3);  // first wall of a loop: the loop's last
  EXPECT_EQ(wall_ending_at(2), 1);
  EXPECT_EQ(wall_ending_at(4), 7);
  EXPECT_EQ(wall_ending_at(9), 8);
  struct Case {
    int16_t wall;
    int32_t loop;
  };
  for (Case c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{7, 1}, Case{8, 2}, Case{11, 2}, Case{12, -1}}) {
    EXPECT_EQ(wall_loop_index(0, c.wall), c.loop) << "wall " << c.wall;
  }
  // Loops are counted within the sector: wall 13 is in loop 0 of sector 1, while wall 12 above
  // gives -1 because it is not in sector 0.
  EXPECT_EQ(wall_loop_index(1, 13), 0);
}

TEST_F(WallLoops, OwningSector) {
  for (int16_t w = 0; w < wall_count_total; ++w) {
    int16_t expected = w < 12 ? 0 : w < 16 ? 1 : 2;
    EXPECT_EQ(sector_owning_wall(w), expected) << "wall " << w;
  }
  EXPECT_EQ(sector_owning_wall(-1), -1);
  EXPECT_EQ(sector_owning_wall(wall_count_total), -1);
  // A two-sided wall is answered from its other side, without a search.
  int16_t portal = 4;
  ASSERT_GE(walls[portal].other_wall, 0);
  // This false value is deliberate. Wall 4 belongs to sector 0, so an answer of 2 can only have
  // come from the partner's other_sector.
  walls[walls[portal].other_wall].other_sector = 2;
  EXPECT_EQ(sector_owning_wall(portal), 2);
}

// Loop 2 moves to walls 0 to 3 and starts at the chosen wall; the outline shifts to 4 and the
// first pillar to 8.
TEST_F(WallLoops, MakeFirstWallRotatesLoopsAndKeepsPortalLinks) {
  // The points of each loop in order from its first wall, for comparison.
  auto loop_points = [](int32_t first) {
    std::vector<testworld::Point> pts;
    int32_t w = first;
    do {
      pts.push_back({walls[w].x, walls[w].y});
      // The limit of 20 points ends the walk if a broken next_point never leads back to the first
      // wall.
      w = walls[w].next_point;
    } while (w != first && pts.size() < 20);
    return pts;
  };
  make_first_wall(0, 9);  // wall (2000, 2600) of loop 2
  EXPECT_EQ(walls[0].x, 2000);
  EXPECT_EQ(walls[0].y, 2600);
  EXPECT_EQ(loop_points(0), (std::vector<testworld::Point>{{2000, 2600}, {2600, 2600}, {2600, 2000}, {2000, 2000}}));
  // The other loops follow in their old order, each still a closed run.
  EXPECT_EQ(loop_points(4), (std::vector<testworld::Point>{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}));
  EXPECT_EQ(loop_points(8), (std::vector<testworld::Point>{{1000, 1000}, {1000, 1500}, {1500, 1500}, {1500, 1000}}));
  EXPECT_EQ(wall_loop_index(0, 3), 0);
  EXPECT_EQ(wall_loop_index(0, 8), 2);
  // Renumbering sector 0 also has to update the partners in other sectors: the wall that named 4
  // must now name 8. Following other_wall twice must lead back to the start.
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (walls[w].other_wall >= 0) {
      EXPECT_EQ(walls[walls[w].other_wall].other_wall, w);
    }
  }
  // A wall of another sector leaves the sector alone.
  Wall before = walls[1];
  make_first_wall(0, 13);
  EXPECT_EQ(walls[1].x, before.x);
  EXPECT_EQ(walls[1].next_point, before.next_point);
}

TEST_F(WallLoops, MoveWallPointMovesEveryWallAtTheCorner) {
  // Corner (1500, 1500) is shared by the pillar loop of sector 0 and sector 1.
  make_first_wall(0, 0);  // no change for the first wall
  // Wall 6 and its counterpart in sector 1 start at this corner, so exactly two walls must change
  // and none may keep the old point.
  move_wall_point(6, 1450, 1550);
  int moved = 0;
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (walls[w].x == 1450 && walls[w].y == 1550) ++moved;
    EXPECT_FALSE(walls[w].x == 1500 && walls[w].y == 1500) << "wall " << w;
  }
  EXPECT_EQ(moved, 2);

  // Three sectors around one corner, on the outline of the world: the walk
  // meets a one-sided wall and finishes the other way round.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}, 0, 0);
  testworld::add_sector({{{1000, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}}}, 0, 0);
  testworld::add_sector({{{0, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}}}, 0, 0);
  testworld::join_portals();
  // Only sectors 0 and 1 touch this corner, through walls 1 and 4.
  move_wall_point(1, 900, 100);  // corner (1000, 0) of sector 0
  int at_new = 0;
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (walls[w].x == 900 && walls[w].y == 100) ++at_new;
    EXPECT_FALSE(walls[w].x == 1000 && walls[w].y == 0);
  }
  EXPECT_EQ(at_new, 2);
  // Sectors 1 and 2 share no wall here, only the point, and each borders sector 0. Walls 2, 7 and
  // 9 must all move, so the walk has to leave sector 0 on both sides.
  move_wall_point(2, 1100, 1100);  // corner (1000, 1000), shared by all three
  at_new = 0;
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (walls[w].x == 1100 && walls[w].y == 1100) ++at_new;
    EXPECT_FALSE(walls[w].x == 1000 && walls[w].y == 1000) << "wall " << w;
  }
  EXPECT_EQ(at_new, 3);
}

}  // namespace
