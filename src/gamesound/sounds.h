#pragma once
// The game's side of sound: the 450 sounds the script defines, loaded from
// the game data into the cache when first needed; whether a sound may start
// (switches, priority, distance, one hero remark at a time, four voices a
// sound); how loud, panned and pitched it is for the listener; which sprite
// owns which voice; moving those voices as the listener and the sprites
// move; the songs. It reaches the mixer only through the sound interface
// and learns that a voice ended through on_sound_finished, which the
// effects start-up installs as the mixer's done callback. Main thread only.
#include <cstdint>

#include "actors/gamedef_tables.h"
#include "actors/pictures.h"

namespace tolmar {

inline constexpr int32_t SOUND_SLOT_COUNT = SOUND_COUNT;
inline constexpr int32_t VOICES_PER_SOUND = 4;
// Farther than this a sound is refused, or stopped by the update.
inline constexpr int32_t MAX_AUDIBLE_DISTANCE = 31444;
// A song file must be smaller than this.
inline constexpr int32_t SONG_BUFFER_BYTES = 72000;

// Bits of sound_flags.
inline constexpr uint8_t SOUND_LOOPS = 0x01;
inline constexpr uint8_t SOUND_HERO_REMARK = 0x04;  // needs the voice switch; one at a time
inline constexpr uint8_t SOUND_CONTENT_LOCKED = 0x08;
inline constexpr uint8_t SOUND_EVERYWHERE = 0x10;   // no distance, no ambient scaling
inline constexpr uint8_t SOUND_ALWAYS_GLOBAL = 0x80;

// The ambient-sound sprite (AMBIENT_SOUND_PICTURE): its lotag is the sound,
// its hitag the hearing distance. Only an ambient sprite of a lower lotag
// counts as an ambient sound.
inline constexpr int16_t AMBIENT_LOTAG_LIMIT = 999;

struct SoundCacheEntry {
  uint8_t* data = nullptr;  // the whole file in the cache; null when not loaded or evicted
  uint8_t lock = 0;         // the cache lock: 200 and above pinned
  int32_t playing = 0;      // valid entries of the sound's voice slots, 0..4
};

struct SpriteVoiceSlot {
  int16_t sprite = -1;  // the owner, -1 in a free slot
  int32_t voice = 0;    // the sound handle
};

extern SoundCacheEntry sound_cache[SOUND_SLOT_COUNT];
// Slots 0 .. playing - 1 of each sound are valid; the latest voice is last.
extern SpriteVoiceSlot sound_sprite_voices[SOUND_SLOT_COUNT][VOICES_PER_SOUND];
extern int32_t sound_lengths[SOUND_SLOT_COUNT];
// Reset and counted by the positional update; the ambient mover starts no
// more ambient sounds once it reaches the voice count.
extern int32_t ambient_sounds_started;

// A sound number of the table: 0 .. SOUND_SLOT_COUNT - 1.
bool is_sound(int32_t sound);
// 1 when the sound's file is now in the cache (lock 200), else 0; a missing
// file is reported through quote 113.
int32_t load_sound_into_cache(int32_t sound);
// A sound at a fixed level, not positioned and not tracked: the mixer's
// answer, or 0 when it is skipped.
int32_t play_global_sound(int32_t sound);
// A sound at a point, owned by the sprite: the handle, 0 (played global, or
// the file is missing), -1 refused, -2 from the mixer.
int32_t play_positional_sound(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
// play_positional_sound at the sprite's own position; -1 for a sprite that
// is not a sprite slot.
int32_t play_sprite_sound(int32_t sound, int16_t sprite);
void stop_voice_owned_by_sprite(int32_t sound, int16_t sprite);
void stop_latest_voice_of_sound(int32_t sound);
// Re-pans or stops every tracked voice; the game tick calls it every second tick.
void update_positional_sounds();
// Every loaded sound and taunt lump becomes evictable (lock 199).
void clamp_sound_locks();
// The bookkeeping when a voice ended or was removed: a sound number, or
// minus a taunt lump's number.
void on_sound_finished(int32_t done_value);
// Plays a song file of the game data, looping.
void play_song_file(const char* file_name);

// The module's memory hooks: a new block stored through `block`, answering
// 0, or -1 (and null) when memory is exhausted; and its release, answering 0.
int32_t sound_allocate_block(void** block, uint32_t bytes);
int32_t sound_release_block(void* block);

}  // namespace tolmar
