#include "cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util.h"

namespace tolmar {

CacheEntry cache_entries[MAXCACHEOBJECTS];
int32_t cacnum = 0;
uint8_t* cache_base = nullptr;
int32_t cachesize = 0;
uint8_t cache_free_lock = 0;
int32_t cache_lock_weights[200];
int32_t cache_age_cursor = 0;

namespace {

constexpr uint64_t CACHE_GRANULE = 16;
constexpr int64_t NO_CANDIDATE_COST = 0x7FFFFFFF;
// Every victim counts as if it were 64 KB larger, so few large victims beat
// many small ones.
constexpr int64_t VICTIM_OVERHEAD = 65536;

bool entry_is_free(const CacheEntry& entry) { return *entry.lock == 0; }

CacheEntry free_entry(int32_t length) { return CacheEntry{nullptr, length, &cache_free_lock}; }

uint32_t low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

void remove_entries(int32_t index, int32_t count) {
  std::memmove(&cache_entries[index], &cache_entries[index + count],
               sizeof(CacheEntry) * static_cast<size_t>(cacnum - index - count));
  cacnum -= count;
}

void insert_entry(int32_t index, const CacheEntry& entry) {
  if (cacnum >= MAXCACHEOBJECTS)
    cache_report_and_exit("Too many objects in cache! (cacnum > MAXCACHEOBJECTS)");
  std::memmove(&cache_entries[index + 1], &cache_entries[index],
               sizeof(CacheEntry) * static_cast<size_t>(cacnum - index));
  cache_entries[index] = entry;
  ++cacnum;
}

// Cost of overwriting `bytes` from the start of entry z, or -1 when a pinned
// entry is in the way or the cost cannot beat `best`.
int64_t candidate_cost(int32_t z, int64_t bytes, int64_t best) {
  int64_t covered = 0;
  int64_t cost = 0;
  for (int32_t k = z; covered < bytes; ++k) {
    if (k >= cacnum) return -1;
    const CacheEntry& entry = cache_entries[k];
    const uint8_t lock = *entry.lock;
    covered += entry.length;
    if (lock == 0) continue;
    if (lock >= CACHE_PINNED_LOCK) return -1;
    cost += ((entry.length + VICTIM_OVERHEAD) * cache_lock_weights[lock]) >> 32;
    if (cost >= best) return -1;
  }
  return cost;
}

struct Place {
  int32_t entry;
  int64_t start;
};

// Cheapest run, searched from the top of the cache down; a free run ends the
// search and on equal cost the higher run stays.
Place choose_place(int64_t bytes) {
  Place chosen{-1, 0};
  int64_t best = NO_CANDIDATE_COST;
  int64_t start = cachesize;
  for (int32_t z = cacnum - 1; z >= 0; --z) {
    start -= cache_entries[z].length;
    if (start + bytes > cachesize) continue;
    const int64_t cost = candidate_cost(z, bytes, best);
    if (cost < 0) continue;
    chosen = Place{z, start};
    best = cost;
    if (cost == 0) break;
  }
  return chosen;
}

// Nulls the handles of the entries from z upward that the new object covers;
// answers how many entries that is and the bytes left over.
int32_t evict_run(int32_t z, int64_t bytes, int64_t& surplus) {
  int64_t covered = 0;
  int32_t k = z;
  while (covered < bytes) {
    CacheEntry& entry = cache_entries[k++];
    if (!entry_is_free(entry) && entry.handle) *entry.handle = nullptr;
    covered += entry.length;
  }
  surplus = covered - bytes;
  return k - z;
}

void place_surplus(int32_t object, int32_t surplus) {
  if (surplus <= 0) return;
  const int32_t next = object + 1;
  if (next < cacnum && entry_is_free(cache_entries[next])) {
    cache_entries[next].length += surplus;
    return;
  }
  insert_entry(next, free_entry(surplus));
}

void report_too_big(uint8_t** handle, uint64_t bytes, const uint8_t* lock) {
  std::printf("Cachesize: %d\n", cachesize);
  std::printf("*Newhandle: 0x%x, Newbytes: %llu, *Newlock: %d\n", low32(handle),
              static_cast<unsigned long long>(bytes), *lock);
  cache_report_and_exit("BUFFER TOO BIG TO FIT IN CACHE!");
}

}  // namespace

void cache_init(uint8_t* block, int32_t size) {
  for (int32_t lock = 1; lock < 200; ++lock) cache_lock_weights[lock] = 0x10000000 / (200 - lock);
  cache_lock_weights[0] = 0;
  cache_base = block;
  cachesize = size > 0 ? size : 0;
  cache_entries[0] = free_entry(cachesize);
  cacnum = cachesize > 0 ? 1 : 0;
  cache_age_cursor = 0;
}

void cache_allocate(uint8_t** handle, uint32_t bytes, uint8_t* lock) {
  // Sizes in 64 bits, so a count near 4 GB cannot wrap to a small one; an
  // empty request still gets one granule of its own.
  uint64_t rounded = (uint64_t{bytes} + CACHE_GRANULE - 1) & ~(CACHE_GRANULE - 1);
  if (rounded == 0) rounded = CACHE_GRANULE;
  if (rounded > static_cast<uint64_t>(cachesize)) report_too_big(handle, rounded, lock);
  if (*lock == 0) cache_report_and_exit("ALLOCACHE CALLED WITH LOCK OF 0!");
  if (cacnum <= 0) cache_report_and_exit("CACHE SPACE ALL LOCKED UP!");

  const int64_t size = static_cast<int64_t>(rounded);
  const Place place = choose_place(size);
  if (place.entry < 0) cache_report_and_exit("CACHE SPACE ALL LOCKED UP!");

  int64_t surplus = 0;
  const int32_t covered = evict_run(place.entry, size, surplus);
  // The covered entries become the one entry of the new object.
  remove_entries(place.entry + 1, covered - 1);
  cache_entries[place.entry] = CacheEntry{handle, static_cast<int32_t>(size), lock};
  if (handle) *handle = cache_base + place.start;
  place_surplus(place.entry, static_cast<int32_t>(surplus));
}

void cache_age_locks() {
  if (cacnum <= 0) return;
  if (cache_age_cursor >= cacnum || cache_age_cursor < 0) cache_age_cursor = cacnum - 1;
  const int32_t visits = (cacnum >> 4) + 1;
  for (int32_t i = 0; i < visits; ++i) {
    uint8_t* lock = cache_entries[cache_age_cursor].lock;
    if (*lock >= 2 && *lock < CACHE_PINNED_LOCK) --*lock;
    cache_age_cursor = cache_age_cursor == 0 ? cacnum - 1 : cache_age_cursor - 1;
  }
}

int32_t cache_block_size(const uint8_t* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address), base = reinterpret_cast<uintptr_t>(cache_base);
  if (!address || !cache_base || at < base || at - base >= static_cast<uintptr_t>(cachesize)) return 0;
  const int64_t offset = static_cast<int64_t>(at - base);
  int64_t start = 0;
  for (int32_t i = 0; i < cacnum && start <= offset; ++i) {
    const CacheEntry& entry = cache_entries[i];
    if (start == offset) return entry_is_free(entry) ? 0 : entry.length;
    start += entry.length;
  }
  return 0;
}

void cache_remove_object(const uint8_t* address) {
  for (int32_t i = 0; i < cacnum; ++i) {
    CacheEntry& entry = cache_entries[i];
    if (!entry.handle || *entry.handle != address) continue;
    if (!entry_is_free(entry)) *entry.handle = nullptr;
    entry.handle = nullptr;
    entry.lock = &cache_free_lock;
    // One merge only: two free neighbours may stay side by side.
    if (i > 0 && entry_is_free(cache_entries[i - 1])) {
      cache_entries[i - 1].length += entry.length;
      remove_entries(i, 1);
      --i;
    } else if (i + 1 < cacnum && entry_is_free(cache_entries[i + 1])) {
      cache_entries[i + 1].length += entry.length;
      cache_entries[i] = cache_entries[i + 1];
      remove_entries(i + 1, 1);
    }
  }
}

void cache_report_and_exit(const char* message) {
  int64_t sum = 0;
  for (int32_t i = 0; i < cacnum; ++i) {
    const CacheEntry& entry = cache_entries[i];
    const uint32_t pointer = entry.handle ? low32(*entry.handle) : 0;
    std::printf("%d- ptr: 0x%x, leng: %d, lock: %d\n", i, pointer, entry.length, *entry.lock);
    sum += entry.length;
  }
  std::printf("Cachesize = %d\n", cachesize);
  std::printf("Cacnum = %d\n", cacnum);
  std::printf("Cache length sum = %lld\n", static_cast<long long>(sum));
  std::printf("ERROR: %s", message ? message : "");
  std::fflush(stdout);
  announce_process_end(ProcessEnd::Error, std::string("ERROR: ") + (message ? message : ""));
  // Like the group layer's fatal errors, this end skips the shutdown hook.
  std::exit(1);
}

}  // namespace tolmar
