#include "runtime/cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "temp_dir.h"

using namespace tolmar;

namespace {

// One owner: its pointer variable and its lock byte.
struct Owner {
  uint8_t* pointer = nullptr;
  uint8_t lock = 0;
};

alignas(16) uint8_t BLOCK[1 << 20];

class Cache : public ::testing::Test {
 protected:
  void init(int32_t size) { cache_init(BLOCK, size); }

  // Allocates `bytes` for the owner under `lock`; answers the offset in the cache.
  int64_t allocate(Owner& owner, uint32_t bytes, uint8_t lock) {
    owner.lock = lock;
    cache_allocate(&owner.pointer, bytes, &owner.lock);
    return owner.pointer - BLOCK;
  }

  // Lengths and locks of the entries in use, bottom to top.
  static std::vector<std::pair<int32_t, int32_t>> table() {
    std::vector<std::pair<int32_t, int32_t>> t;
    for (int32_t i = 0; i < cacnum; ++i) t.emplace_back(cache_entries[i].length, *cache_entries[i].lock);
    return t;
  }

  // The entries tile the cache and every occupied entry is where its owner points.
  static void expect_consistent() {
    int64_t start = 0;
    for (int32_t i = 0; i < cacnum; ++i) {
      const CacheEntry& e = cache_entries[i];
      ASSERT_GT(e.length, 0) << "entry " << i;
      if (*e.lock != 0) {
        ASSERT_NE(e.handle, nullptr) << "entry " << i;
        EXPECT_EQ(*e.handle, cache_base + start) << "entry " << i;
      }
      start += e.length;
    }
    EXPECT_EQ(start, cachesize);
  }

  // What a fatal end prints on standard output; the child must exit with 1.
  static std::string fatal_output(const std::function<void()>& body) {
    testsupport::TempDir dir;
    const std::string path = dir.file("stdout.txt");
    EXPECT_EXIT(
        {
          if (!std::freopen(path.c_str(), "w", stdout)) std::_Exit(99);
          body();
        },
        ::testing::ExitedWithCode(1), "");
    return testsupport::read_text(path);
  }
};

TEST_F(Cache, WeightsRiseTowardsThePinnedLocks) {
  init(65536);
  EXPECT_EQ(cache_lock_weights[199], 0x10000000);
  EXPECT_EQ(cache_lock_weights[100], 2684354);
  EXPECT_EQ(cache_lock_weights[1], 1348921);
}

TEST_F(Cache, FirstObjectTakesTheBottomAndLeavesTheRestFree) {
  init(65536);
  Owner a;
  EXPECT_EQ(allocate(a, 100, 200), 0);
  using T = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(table(), (T{{112, 200}, {65424, 0}}));
  Owner b;  // an empty request still gets a granule of its own
  EXPECT_EQ(allocate(b, 0, 5), 112);
  EXPECT_EQ(table(), (T{{112, 200}, {16, 5}, {65408, 0}}));
  expect_consistent();
}

TEST_F(Cache, OverwritesTheCheapestRun) {
  struct Object {
    uint32_t bytes;
    uint8_t lock;
  };
  struct Choice {
    const char* name;
    std::vector<Object> objects;  // filling the cache from the bottom
    uint32_t request;
    int64_t offset;
    std::vector<size_t> evicted;
  };
  const Choice cases[] = {
      {"equal costs: the higher run", {{16384, 200}, {16384, 50}, {16384, 255}, {16384, 50}}, 16384, 49152, {3}},
      // A 16-byte victim of lock 199 costs 4,097, one of lock 1 costs 20.
      {"cheap lock beats position", {{16, 1}, {16, 200}, {16, 199}, {16, 200}}, 10, 0, {0}},
      // Each victim counts as 64 KB more: one of 32 bytes beats two of 16.
      {"fewer victims", {{32, 100}, {16, 200}, {16, 100}, {16, 100}, {48, 200}}, 32, 0, {0}},
      {"a run of two", {{32, 3}, {32, 3}, {32, 255}}, 40, 0, {0, 1}},
  };
  for (const Choice& c : cases) {
    int32_t size = 0;
    for (const Object& o : c.objects) size += static_cast<int32_t>(o.bytes);
    init(size);
    std::vector<Owner> owners(c.objects.size());
    for (size_t i = 0; i < owners.size(); ++i) allocate(owners[i], c.objects[i].bytes, c.objects[i].lock);
    Owner fresh;
    EXPECT_EQ(allocate(fresh, c.request, 200), c.offset) << c.name;
    std::vector<size_t> evicted;
    for (size_t i = 0; i < owners.size(); ++i)
      if (!owners[i].pointer) evicted.push_back(i);
    EXPECT_EQ(evicted, c.evicted) << c.name;
    expect_consistent();
  }
}

TEST_F(Cache, RunOverSeveralEntriesLeavesSurplusFreeAboveTheObject) {
  init(96);
  Owner a, b, c, fresh;
  allocate(a, 32, 3);
  allocate(b, 32, 3);
  allocate(c, 32, 255);
  // 48 bytes cover a and half of b: both are evicted, 16 bytes come free.
  EXPECT_EQ(allocate(fresh, 40, 200), 0);
  EXPECT_EQ(a.pointer, nullptr);
  EXPECT_EQ(b.pointer, nullptr);
  using T = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(table(), (T{{48, 200}, {16, 0}, {32, 255}}));
  expect_consistent();
}

TEST_F(Cache, BlockSizeIsKnownOnlyAtTheStartOfAnObjectInUse) {
  init(65536);
  // Objects of 100, 5000 and 64 bytes from the bottom up; the last is removed again.
  Owner o[3];
  const uint32_t sizes[3] = {100, 5000, 64};
  for (int i = 0; i < 3; ++i) allocate(o[i], sizes[i], 3);
  const Owner &a = o[0], &b = o[1];
  const uint8_t* removed = o[2].pointer;
  cache_remove_object(removed);
  static uint8_t elsewhere[16];
  struct Case {
    const uint8_t* address;
    int32_t size;
  };
  const Case cases[] = {
      {a.pointer, 112},       // rounded up to the granule
      {b.pointer, 5008},
      {b.pointer + 16, 0},    // inside an object
      {b.pointer - 1, 0},
      {removed, 0},           // a free entry
      {BLOCK + 65535, 0},     // inside the free rest
      {BLOCK + 65536, 0},     // past the cache
      {elsewhere, 0},         // not in the cache
      {nullptr, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cache_block_size(cases[i].address), cases[i].size) << i;
}

TEST_F(Cache, AgeingVisitsASixteenthDownwardAndWraps) {
  init(40 * 16);
  Owner o[40];
  for (auto& owner : o) allocate(owner, 16, 10);
  ASSERT_EQ(cacnum, 40);
  o[37].lock = 2;
  o[36].lock = 200;
  o[35].lock = 1;
  cache_age_locks();  // entries 0, 39, 38
  cache_age_locks();  // entries 37, 36, 35
  std::vector<int> locks;
  for (auto& owner : o) locks.push_back(owner.lock);
  std::vector<int> expected(40, 10);
  expected[0] = expected[39] = expected[38] = 9;
  expected[37] = 1;
  expected[36] = 200;
  expected[35] = 1;
  EXPECT_EQ(locks, expected);
  for (int call = 0; call < 26; ++call) cache_age_locks();
  EXPECT_EQ(o[37].lock, 1);
  EXPECT_EQ(o[36].lock, 200);
  EXPECT_EQ(o[0].lock, 7);  // 84 visits in all: entry 0 at the 1st, 41st and 81st
}

TEST_F(Cache, RemovingMergesWithOneFreeNeighbourOnly) {
  init(65536);
  Owner a, b, c;
  allocate(a, 16, 200);
  allocate(b, 16, 200);
  allocate(c, 16, 200);
  cache_remove_object(a.pointer);
  EXPECT_EQ(a.pointer, nullptr);
  cache_remove_object(c.pointer);  // merges into the free space above it
  using T = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(table(), (T{{16, 0}, {16, 200}, {65504, 0}}));
  cache_remove_object(b.pointer);  // merges down; the upper free entry stays apart
  EXPECT_EQ(table(), (T{{32, 0}, {65504, 0}}));
  EXPECT_EQ(b.pointer, nullptr);
  const auto before = table();
  cache_remove_object(BLOCK + 4096);  // no owner holds it
  EXPECT_EQ(table(), before);
  expect_consistent();
}

// A brute-force model of the placement rule: every candidate costed in full,
// the cheapest taken, the higher one on equal cost.
int64_t model_place(int64_t bytes) {
  int64_t best = 0x7FFFFFFF, place = -1, start = 0;
  std::vector<int64_t> starts;
  for (int32_t i = 0; i < cacnum; ++i) {
    starts.push_back(start);
    start += cache_entries[i].length;
  }
  for (int32_t z = cacnum - 1; z >= 0; --z) {
    if (starts[z] + bytes > cachesize) continue;
    int64_t cost = 0, covered = 0;
    bool pinned = false;
    for (int32_t k = z; covered < bytes; ++k) {
      const int lock = *cache_entries[k].lock;
      covered += cache_entries[k].length;
      if (lock >= 200) pinned = true;
      else if (lock > 0) cost += ((cache_entries[k].length + 65536LL) * (0x10000000 / (200 - lock))) >> 32;
    }
    if (!pinned && cost < best) {
      best = cost;
      place = starts[z];
    }
  }
  return place;
}

TEST_F(Cache, RandomTrafficFollowsTheModelAndKeepsPinnedObjects) {
  init(1 << 16);
  std::mt19937 rng(12345);
  std::vector<Owner> owners(600);
  std::vector<bool> pinned(owners.size(), false);
  int pinned_allocations = 0;
  for (int step = 0; step < 4000; ++step) {
    const size_t index = rng() % owners.size();
    Owner& owner = owners[index];
    const unsigned action = rng() % 10;
    if (action < 6 && !owner.pointer) {
      const uint32_t bytes = 1 + rng() % 3000;
      owner.lock = (rng() % 20 == 0) ? 200 + rng() % 56 : 1 + rng() % 199;
      const int64_t expected = model_place((bytes + 15) & ~15u);
      ASSERT_GE(expected, 0) << "the test keeps pinned objects sparse";
      cache_allocate(&owner.pointer, bytes, &owner.lock);
      ASSERT_EQ(owner.pointer - BLOCK, expected) << "step " << step;
      pinned[index] = owner.lock >= 200;
      pinned_allocations += pinned[index] ? 1 : 0;
    } else if (action < 8 && owner.pointer) {
      cache_remove_object(owner.pointer);
      ASSERT_EQ(owner.pointer, nullptr);
      pinned[index] = false;
    } else {
      cache_age_locks();
    }
    ASSERT_NO_FATAL_FAILURE(expect_consistent());
    for (size_t i = 0; i < owners.size(); ++i)
      ASSERT_TRUE(!pinned[i] || owners[i].pointer) << "pinned object " << i << " lost at step " << step;
  }
  EXPECT_GT(pinned_allocations, 20);
}

TEST_F(Cache, FatalEndsPrintTheTableAndExitWithOne) {
  init(65536);
  Owner a, b;
  allocate(a, 100, 200);
  const std::string too_big = fatal_output([&] { allocate(b, 65537, 9); });
  char head[200];
  std::snprintf(head, sizeof head, "Cachesize: 65536\n*Newhandle: 0x%x, Newbytes: 65552, *Newlock: 9\n",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&b.pointer)));
  char rows[200];
  std::snprintf(rows, sizeof rows, "0- ptr: 0x%x, leng: 112, lock: 200\n1- ptr: 0x0, leng: 65424, lock: 0\n",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(BLOCK)));
  EXPECT_EQ(too_big, std::string(head) + rows +
                         "Cachesize = 65536\nCacnum = 2\nCache length sum = 65536\n"
                         "ERROR: BUFFER TOO BIG TO FIT IN CACHE!");

  struct Case {
    std::function<void()> body;
    const char* ending;
  };
  const Case cases[] = {
      {[&] { allocate(b, 0xFFFFFFF8u, 9); }, "ERROR: BUFFER TOO BIG TO FIT IN CACHE!"},
      {[&] { allocate(b, 16, 0); }, "ERROR: ALLOCACHE CALLED WITH LOCK OF 0!"},
      {[&] {
         Owner big;
         allocate(big, 65536 - 112, 255);
         allocate(b, 16, 199);
       },
       "ERROR: CACHE SPACE ALL LOCKED UP!"},
      {[&] {
         Owner evictable, rest;
         allocate(evictable, 1024, 1);
         allocate(rest, 65536 - 112 - 1024, 200);
         allocate(b, 2048, 1);  // any run would cover a pinned neighbour
       },
       "ERROR: CACHE SPACE ALL LOCKED UP!"},
  };
  for (const Case& c : cases) {
    const std::string out = fatal_output(c.body);
    ASSERT_GE(out.size(), std::string(c.ending).size()) << out;
    EXPECT_EQ(out.substr(out.size() - std::string(c.ending).size()), c.ending) << out;
  }
}

TEST_F(Cache, MoreThanMaxObjectsIsFatal) {
  static Owner owners[MAXCACHEOBJECTS];
  init(16 * MAXCACHEOBJECTS + 32);
  for (int i = 0; i < MAXCACHEOBJECTS - 1; ++i) allocate(owners[i], 16, 200);
  ASSERT_EQ(cacnum, MAXCACHEOBJECTS);
  const std::string out = fatal_output([&] { allocate(owners[MAXCACHEOBJECTS - 1], 16, 200); });
  const std::string ending = "ERROR: Too many objects in cache! (cacnum > MAXCACHEOBJECTS)";
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
}

}  // namespace
