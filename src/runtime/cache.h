#pragma once
// The cache: one fixed block holding everything loaded on demand. Owners keep
// a pointer variable (the handle) and a lock byte; the allocator overwrites
// the cheapest run of objects when it needs room and nulls their handles.
// Lock 0 free, 1 cheapest (not aged), 2..199 aged down, 200..255 pinned.
// Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAXCACHEOBJECTS = 9216;
inline constexpr uint8_t CACHE_PINNED_LOCK = 200;

struct CacheEntry {
  uint8_t** handle;  // the owner's pointer variable; may be null in a free entry
  int32_t length;
  uint8_t* lock;     // the owner's lock byte; &cache_free_lock when free
};

extern CacheEntry cache_entries[MAXCACHEOBJECTS];
extern int32_t cacnum;
extern uint8_t* cache_base;
extern int32_t cachesize;
extern uint8_t cache_free_lock;
extern int32_t cache_lock_weights[200];
extern int32_t cache_age_cursor;

void cache_init(uint8_t* block, int32_t size);
// Stores the new object's address in *handle; ends the program when the
// request cannot be met.
void cache_allocate(uint8_t** handle, uint32_t bytes, uint8_t* lock);
void cache_age_locks();
// Bytes of the object in use that starts at the address (its request rounded
// up to 16), or 0 when no object in use starts there.
int32_t cache_block_size(const uint8_t* address);
void cache_remove_object(const uint8_t* address);
[[noreturn]] void cache_report_and_exit(const char* message);

}  // namespace tolmar
