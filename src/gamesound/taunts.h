#pragma once
// The taunt sounds: short recordings in a lump file named by the
// configuration ("VRKName"), which a function key plays here and on the
// other machines. The file (little-endian): "IWAD", the lump count (i32)
// and the directory's offset (i32); the directory holds per lump its data's
// position (i32), its size (i32) and an 8-byte name. A lump is a whole VOC
// or WAVE file. Taunt t (1..10) plays lump t; lump 0 never plays. The file
// stays open for the run; a lump is read into the cache when first played.
//
// Faults of a file that is there end the program, as a damaged game file
// does: a short read with "SafeRead: file read error", the rest through the
// fatal exit. A missing file only means no taunts. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

inline constexpr int32_t TAUNT_LOCK_COUNT = 11;  // lumps 0..10
inline constexpr int32_t TAUNT_HEADER_BYTES = 12;
inline constexpr int32_t TAUNT_ENTRY_BYTES = 16;
inline constexpr int32_t TAUNT_NAME_BYTES = 8;

struct TauntLump {
  char name[TAUNT_NAME_BYTES];  // NUL-padded, not always NUL-terminated
  int32_t file;                 // the runtime descriptor of the lump's file
  int32_t position;
  int32_t size;
};

extern TauntLump* taunt_lumps;     // numlumps records, in file order
extern uint8_t** taunt_lump_data;  // per lump its cache block, null until read
extern uint8_t taunt_cache_locks[TAUNT_LOCK_COUNT];
extern int32_t numlumps;

// Forgets the lumps, prints "VRK Manager Started." and loads the file when
// it is in the data folder.
void start_taunt_sounds(const char* file_name);
// Adds the lumps of the file.
void load_taunt_file(const char* file_name);
// The data of lump i + 1, read into the cache when needed and pinned once more.
uint8_t* VRK_GetSound(int32_t taunt_index);
void VRK_ReadLump(int32_t lump, uint8_t* destination);
const TauntLump* VRK_GetSoundName(int32_t taunt_index);
int32_t VRK_SoundLength(int32_t taunt_index);
int32_t taunt_last_lump_index();

// Taunt t (1..10) at full volume and the highest priority, with -t as its
// done value: the voice's handle, or -2 when it does not play (no such
// lump, a number from outside 1..10, or the mixer's refusal).
int32_t play_taunt_sound(int32_t taunt);
// A taunt key of the local player (the caller holds the countdown that
// spaces taunts out, and sends the taunt to the others when this answers
// true): played when the content lock is off, sound and remarks are on and
// at least two lumps are loaded; false, and nothing happens, otherwise.
bool play_taunt_from_key(int32_t taunt);
// A taunt another machine sent: played when lumps are loaded, sound is on,
// the content lock is off, there is an effects device and the number names
// a loaded taunt; true when it played (the caller then starts its
// countdown). Neither the countdown nor the remarks switch is asked.
bool play_remote_taunt(int32_t taunt);

// The reader behind load_taunt_file: the directory of the file open at the
// descriptor, checked against the file's length, or what is wrong with it.
enum class TauntFault : uint8_t { none, short_read, wrong_id, bad_directory };
struct TauntDirectory {
  std::vector<TauntLump> lumps;
  TauntFault fault = TauntFault::none;
  std::string error;  // the message the fault ends the program with
};
TauntDirectory read_taunt_directory(int32_t fd, const char* file_name);

}  // namespace tolmar
