#pragma once
// What the player hears of the game's sounds. The game counts its voices
// itself (actors/sound_voices.h), by ticks and the files' lengths; this
// module loads each sound's file into the cache when first needed, works out
// how loud, panned and pitched a counted voice is for the listener, decides
// whether it is heard at all (the switches, the ambience switch for the
// level's ambience, the mixer's priorities, the
// distance, the menus, the level's end), moves the heard voices as the
// listener and their owners move, brings a silenced loop back when it may be
// heard again, and plays the songs. It reaches the mixer only through the
// sound interface; the mixer's done callback only gives the cache pins back,
// so nothing of the game's state hangs on when a voice really ended.
// Main thread only.
#include <cstdint>

#include "actors/gamedef_tables.h"
#include "actors/sound_voices.h"

namespace tolmar {

inline constexpr int32_t SOUND_SLOT_COUNT = SOUND_COUNT;
// Farther than this a sound is not heard, and the update silences it.
inline constexpr int32_t MAX_AUDIBLE_DISTANCE = 31444;
// A song file must be smaller than this.
inline constexpr int32_t SONG_BUFFER_BYTES = 72000;

extern int32_t sound_lengths[SOUND_SLOT_COUNT];

// 1 when the sound's file is now in the cache (lock 200), else 0; a missing
// file is reported through quote 113, once.
int32_t load_sound_into_cache(int32_t sound);
// What is heard of a positional sound the game has just counted (or of one
// that always plays global): the handle, 0 (played global, or no data), -1
// not heard, -2 from the mixer.
int32_t start_heard_voice(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
// A sound at a fixed level, neither placed nor counted: the mixer's answer,
// or 0 when it is skipped.
int32_t start_global_voice(int32_t sound);
// The same two for the level's ambience: not heard while the ambience switch
// is off (-1 and 0).
int32_t start_ambience_voice(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
int32_t start_global_ambience_voice(int32_t sound);
// Moves the heard voice of every counted one after the listener and its
// owner, silences those too far away, and starts again a counted loop that
// is not heard but may be.
void place_heard_voices();
// Every loaded sound and taunt lump becomes evictable (lock 199).
void clamp_sound_locks();
// The mixer's done callback: the heard voice of a sound, or of taunt lump
// minus the value, ended or was removed; its cache pin is given back.
void on_sound_finished(int32_t done_value);
// Plays a song file of the game data, looping.
void play_song_file(const char* file_name);
// The song of a level slot (episode * 11 + level): music entry 4 + slot.
void play_level_song(int32_t level_slot);
// Stops the song, unless music is skipped.
void stop_song();

// The module's memory hooks: a new block stored through `block`, answering
// 0, or -1 (and null) when memory is exhausted; and its release, answering 0.
int32_t sound_allocate_block(void** block, uint32_t bytes);
int32_t sound_release_block(void* block);

}  // namespace tolmar
