/*
 * Loads the lump file's directory into one global record array and serves single lumps from it as
 * pinned cache blocks. start_taunt_sounds drops the earlier state, has the file read and checked,
 * and then builds the table of cache pointers. The play functions test the switches and the
 * taunt's number, fetch the data through VRK_GetSound and hand it to the mixer. The records, the
 * cache pointers and the lock bytes share the lump number as index, and numlumps bounds the first
 * two. A lookup with a bad number ends the program, so the play functions check it first.
 */
#include "gamesound/taunts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors/game_settings.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"
#include "runtime/rt.h"
#include "runtime/util.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"

namespace tolmar {

TauntLump* taunt_lumps = nullptr;
uint8_t** taunt_lump_data = nullptr;
uint8_t taunt_cache_locks[TAUNT_LOCK_COUNT] = {};
int32_t numlumps = 0;

namespace {

// Four characters are compared, without the terminating NUL, since the header holds none.
constexpr char TAUNT_FILE_ID[] = "IWAD";
constexpr int32_t TAUNT_PRIORITY = 255;
constexpr char SHORT_READ_TEXT[] = "SafeRead: file read error";
// The files the lumps read from, open until the lumps are forgotten.
std::vector<int32_t> TAUNT_FILES;

// A message longer than 319 characters, say from a long file name, is cut rather than written past
// the buffer.
template <class... Args>
std::string format_text(const char* format, Args... args) {
  char text[320];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

[[noreturn]] void fatal(const std::string& text) { fatal_exit(text.c_str()); }

// The runtime's own end for a read that comes up short.
[[noreturn]] void short_read() {
  std::fprintf(stderr, "%s\n", SHORT_READ_TEXT);
  std::fflush(nullptr);
  std::exit(1);
}

TauntDirectory fault(TauntFault kind, std::string text) { return TauntDirectory{{}, kind, std::move(text)}; }

// A failed read counts the same as a short one: any answer other than the full count is false.
bool read_exactly(int32_t fd, void* buffer, int32_t count) { return rt_read(fd, buffer, count) == count; }

// One directory entry; its data must lie inside the file.
bool read_entry(const uint8_t* entry, int32_t fd, int64_t file_length, TauntLump& lump) {
  lump.position = read_le32(entry);
  lump.size = read_le32(entry + 4);
  // The name up to its NUL, then NULs: not terminated when it fills the field.
  const char* name = reinterpret_cast<const char*>(entry + 8);
  std::memset(lump.name, 0, TAUNT_NAME_BYTES);
  std::memcpy(lump.name, name, strnlen(name, TAUNT_NAME_BYTES));
  lump.file = fd;
  // The sum is taken in 64 bits, because two large 32-bit values could overflow and pass as inside
  // the file. Position 100 with size 50 needs a file of at least 150 bytes.
  return lump.position >= 0 && lump.size >= 0 && int64_t{lump.position} + lump.size <= file_length;
}

// The cache blocks go first: the loop needs numlumps and the pointer table, and cache_allocate was
// given the addresses of that table's entries. The table may still be null here, when no lumps
// were loaded.
void forget_lumps() {
  for (int32_t n = 0; taunt_lump_data && n < numlumps; ++n)
    if (taunt_lump_data[n]) cache_remove_object(taunt_lump_data[n]);
  for (int32_t fd : TAUNT_FILES) (void)rt_close(fd);
  TAUNT_FILES.clear();
  free_runtime_block(taunt_lump_data);
  free_runtime_block(taunt_lumps);
  taunt_lump_data = nullptr;
  taunt_lumps = nullptr;
  numlumps = 0;
  std::memset(taunt_cache_locks, 0, sizeof taunt_cache_locks);
}

// Lump n of a taunt index, after the bound every lookup checks.
int32_t lump_of(int32_t taunt_index, const char* what) {
  // Widened before adding 1, so the largest 32-bit index cannot overflow.
  int64_t lump = int64_t{taunt_index} + 1;
  if (lump >= numlumps) fatal(format_text("%s: %lld >= numlumps", what, static_cast<long long>(lump)));
  if (lump < 0) fatal(format_text("%s: %lld < 0", what, static_cast<long long>(lump)));
  return static_cast<int32_t>(lump);
}

}  // namespace

// Touches none of the module's globals and ends nothing itself: a fault is returned with its
// message, and load_taunt_file decides how the program ends. The descriptor stays open, because
// each lump keeps it for later reads.
TauntDirectory read_taunt_directory(int32_t fd, const char* file_name) {
  uint8_t header[TAUNT_HEADER_BYTES];
  if (!read_exactly(fd, header, TAUNT_HEADER_BYTES)) return fault(TauntFault::short_read, SHORT_READ_TEXT);
  if (std::memcmp(header, TAUNT_FILE_ID, 4) != 0)
    return fault(TauntFault::wrong_id, format_text("VRK file %s doesn't have IWAD id\n", file_name));
  int32_t count = read_le32(header + 4), offset = read_le32(header + 8);
  int64_t file_length = rt_file_length(fd);
  if (count < 0 || offset < 0 || file_length < 0)
    return fault(TauntFault::bad_directory,
                 format_text("VRK file %s has a bad directory (%d lumps at %d)\n", file_name, count, offset));
  // A directory that runs past the end of the file reads short.
  if (offset + int64_t{count} * TAUNT_ENTRY_BYTES > file_length || rt_seek(fd, offset, 0) != offset)
    return fault(TauntFault::short_read, SHORT_READ_TEXT);
  // Allocated only after the bounds test, so a damaged count cannot ask for more memory than the
  // file has bytes. With 3 lumps at offset 100 the directory ends at 148, and a shorter file has
  // already been turned away.
  std::vector<uint8_t> entries(static_cast<size_t>(count) * TAUNT_ENTRY_BYTES);
  if (!read_exactly(fd, entries.data(), static_cast<int32_t>(entries.size())))
    return fault(TauntFault::short_read, SHORT_READ_TEXT);
  TauntDirectory directory;
  directory.lumps.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (!read_entry(&entries[static_cast<size_t>(i) * TAUNT_ENTRY_BYTES], fd, file_length, directory.lumps[i]))
      return fault(TauntFault::bad_directory,
                   format_text("VRK file %s: lump %d lies outside the file\n", file_name, i));
  return directory;
}

void start_taunt_sounds(const char* file_name) {
  forget_lumps();
  // A one-byte block gives load_taunt_file something to grow with SafeRealloc.
  taunt_lumps = static_cast<TauntLump*>(SafeMalloc(1));
  std::printf("VRK Manager Started.\n");
  if (file_name && runtime_file_exists(file_name)) load_taunt_file(file_name);
  if (numlumps == 0) return;
  // Built after loading, when numlumps is final. The zeroing matters: a null entry is how
  // VRK_GetSound knows that a lump must still be read.
  taunt_lump_data = static_cast<uint8_t**>(SafeMalloc(numlumps * static_cast<int32_t>(sizeof(uint8_t*))));
  std::memset(taunt_lump_data, 0, static_cast<size_t>(numlumps) * sizeof(uint8_t*));
}

void load_taunt_file(const char* file_name) {
  int32_t fd = SafeOpenRead(file_name);
  // Recorded at once, so that forget_lumps closes it at the next start.
  TAUNT_FILES.push_back(fd);
  std::printf("    Adding %s.\n", file_name);
  TauntDirectory directory = read_taunt_directory(fd, file_name);
  if (directory.fault == TauntFault::short_read) short_read();
  if (directory.fault != TauntFault::none) fatal(directory.error);
  // New records go behind those already there: with 3 lumps loaded, a file of 5 fills records 3 to
  // 7. The faults above end the program before any record changes.
  int32_t first = numlumps;
  numlumps += static_cast<int32_t>(directory.lumps.size());
  void* records = taunt_lumps;
  SafeRealloc(&records, numlumps * static_cast<int32_t>(sizeof(TauntLump)));
  taunt_lumps = static_cast<TauntLump*>(records);
  std::copy(directory.lumps.begin(), directory.lumps.end(), taunt_lumps + first);
}

// A lump in the cache only gains a pin. Otherwise a block of its size is allocated and filled from
// the file.
uint8_t* VRK_GetSound(int32_t taunt_index) {
  int64_t lump = int64_t{taunt_index} + 1;
  if (lump >= numlumps) fatal(format_text("VRK_GetSound: %lld >= %d\n", static_cast<long long>(lump), numlumps));
  if (lump < 0) fatal(format_text("VRK_GetSound: %lld < 0\n", static_cast<long long>(lump)));
  // Only lumps with a lock byte can be held in the cache.
  if (lump >= TAUNT_LOCK_COUNT)
    fatal(format_text("VRK_GetSound: %lld >= %d\n", static_cast<long long>(lump), TAUNT_LOCK_COUNT));
  uint8_t& lock = taunt_cache_locks[lump];
  uint8_t*& data = taunt_lump_data[lump];
  if (data) {
    // A lock below the pinned value means nobody holds the block, so it starts again at one pin.
    // Above that each call adds one, stopping at 255 so that the byte does not wrap to 0.
    if (lock < CACHE_PINNED_LOCK) lock = CACHE_PINNED_LOCK;
    else if (lock < 255) ++lock;
    return data;
  }
  // Set before the allocation, so the block is pinned from the moment the cache knows it and stays
  // put while the file is read into it.
  lock = CACHE_PINNED_LOCK;
  cache_allocate(&data, static_cast<uint32_t>(taunt_lumps[lump].size), &lock);
  VRK_ReadLump(static_cast<int32_t>(lump), data);
  return data;
}

// The destination must hold the lump's whole size. The seek comes before each read because all
// lumps of a file share one descriptor and its position.
void VRK_ReadLump(int32_t lump, uint8_t* destination) {
  if (lump >= numlumps) fatal(format_text("VRK_ReadLump: %d >= numlumps", lump));
  if (lump < 0) fatal(format_text("VRK_ReadLump: %d < 0", lump));
  const TauntLump& l = taunt_lumps[lump];
  if (rt_seek(l.file, l.position, 0) != l.position || !read_exactly(l.file, destination, l.size)) short_read();
}

// The pointer leads into the record array, so it holds only until the next load or start moves or
// frees that array.
const TauntLump* VRK_GetSoundName(int32_t taunt_index) {
  return &taunt_lumps[lump_of(taunt_index, "VRK_GetSoundName")];
}

int32_t VRK_SoundLength(int32_t taunt_index) { return taunt_lumps[lump_of(taunt_index, "VRK_SoundLength")].size; }

// -1 when no lumps are loaded.
int32_t taunt_last_lump_index() { return numlumps - 1; }

int32_t play_taunt_sound(int32_t taunt) {
  // The number may come from another machine: only a lump that is there plays.
  if (taunt < 1 || taunt >= TAUNT_LOCK_COUNT || taunt >= numlumps) return AUDIO_UNAVAILABLE;
  // The lookups add 1 to their index, so taunt 1 asks for index 0 and gets lump 1.
  uint8_t* data = VRK_GetSound(taunt - 1);
  return mixer_add_sample_voice(data, static_cast<size_t>(VRK_SoundLength(taunt - 1)), 0, 0, 1.0f, 1.0f,
                                TAUNT_PRIORITY, -taunt);
}

bool play_taunt_from_key(int32_t taunt) {
  // Two lumps are the least that can play, since lump 0 is not a taunt.
  if (game_settings.adult_lock != 0 || sound_toggle == 0 || voice_toggle == 0 || numlumps < 2) return false;
  (void)play_taunt_sound(taunt);
  return true;
}

bool play_remote_taunt(int32_t taunt) {
  if (numlumps <= 0 || sound_toggle == 0 || game_settings.adult_lock == 1 || fx_device == NO_SOUND_DEVICE) return false;
  // A number from the network that names no lump plays nothing.
  if (taunt < 1 || taunt >= TAUNT_LOCK_COUNT || taunt >= numlumps) return false;
  (void)play_taunt_sound(taunt);
  return true;
}

}  // namespace tolmar
