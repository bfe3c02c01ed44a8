#pragma once
// The game's own count of the sounds it started: per sound the voices that
// play on behalf of a sprite, how many ticks each has left, and who owns
// it. Scripts and movers decide by this count ("is this sound playing?",
// "does this actor own a voice?"), so it must be the same on every machine
// and in every run of the same inputs: it follows the ticks and the sound
// files' lengths alone, never the audio output, the listener or the sound
// settings. What the player hears is the sound module's business above this
// folder, through the hearing slots below; a voice the game counts may be
// silent (too far, sound off, the menus open) or go on a little after the
// game counted it ended (a lower pitch), and that changes nothing here.
//
// Starting a tracked sound answers what the hearing gives back (the mixer's
// handle, 0, -1 or -2); the game never decides by that answer. Main thread.
#include <cstdint>

#include "actors/gamedef_tables.h"
#include "actors/pictures.h"

namespace tolmar {

inline constexpr int32_t VOICES_PER_SOUND = 4;
// The game ticks of one second, for the lengths of the sounds.
inline constexpr int32_t SOUND_TICKS_PER_SECOND = 30;
// A voice that loops has no end of its own.
inline constexpr int32_t LOOPING_VOICE = -1;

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
  uint8_t* data = nullptr;  // the sound module's: the whole file in the cache, null when not loaded
  uint8_t lock = 0;         // the sound module's: the cache lock, 200 and above pinned
  int32_t playing = 0;      // the game's: voices counted for the sound, 0..4
};

// What a counted voice is to the listener: the level's ambience, which the
// ambience switch silences, or any other sound. The count is the same.
enum class SoundKind : uint8_t { effect, ambience };

struct SpriteVoiceSlot {
  int16_t sprite = -1;     // the owner; -1 in a free slot, or once the owner was deleted
  int32_t voice = 0;       // the heard voice's handle, 0 while nothing is heard of it
  int32_t ticks_left = 0;  // until the game counts it ended; LOOPING_VOICE for a loop
  SoundKind kind = SoundKind::effect;
};

extern SoundCacheEntry sound_cache[SOUND_COUNT];
// Slots 0 .. playing - 1 of each sound are valid; the latest voice is last.
extern SpriteVoiceSlot sound_sprite_voices[SOUND_COUNT][VOICES_PER_SOUND];
// Per sound its length in ticks once measured: 0 not yet, SOUND_FILE_MISSING,
// SOUND_NOT_PLAYABLE, or at least 1.
extern int32_t sound_tick_lengths[SOUND_COUNT];
inline constexpr int32_t SOUND_FILE_MISSING = -1;
inline constexpr int32_t SOUND_NOT_PLAYABLE = -2;
// The ambient sprites' voices counted by the last positional update; the
// ambient mover starts no more once it reaches the voice count.
extern int32_t ambient_sounds_started;

bool is_sound(int32_t sound);

// A sound at a point on behalf of the sprite. The game counts it unless the
// sound already has four voices, is a second hero remark or a second loop,
// or its file is missing (quote 113, once) or no sound; a new voice first
// replaces the sound's latest one unless exactly one voice of another owner
// plays (and that goes on unless a dead enemy starts the new one). Answers
// -1 refused, 0 for a missing file or an always-global sound, -2 for a file
// that is no sound, else what the hearing answers.
int32_t play_positional_sound(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
// play_positional_sound at the sprite's own position; -1 for a number that
// is no sound or a sprite that is no sprite slot.
int32_t play_sprite_sound(int32_t sound, int16_t sprite);
// play_sprite_sound for the level's ambience, as the ambient sprites start
// it: counted alike, heard only while the listener's ambience switch is on.
int32_t play_ambience_sound(int32_t sound, int16_t sprite);
// A sound at the sprite's position that this machine alone chooses to play
// (what its own view hears): heard, never counted, so that the game's count
// of voices stays the same on every machine of a network game. -1 for a
// number that is no sound or a sprite that is no sprite slot.
int32_t play_uncounted_sprite_sound(int32_t sound, int16_t sprite);
// A sound at a fixed level, neither placed nor counted: what the hearing answers.
int32_t play_global_sound(int32_t sound);
// play_global_sound for the level's ambience.
int32_t play_global_ambience_sound(int32_t sound);
// Ends the sound's first voice that the sprite owns.
void stop_voice_owned_by_sprite(int32_t sound, int16_t sprite);
// Ends the sound's latest voice, counting it off twice (the count never
// below 0), as scripts and movers that stop sounds have always seen it.
void stop_latest_voice_of_sound(int32_t sound);
// Counts the ambient sprites' voices, then has the heard voices follow the
// listener; the tick calls it every second tick.
void update_positional_sounds();
// One tick of the voices' lengths: a voice whose time is up is counted
// ended (an ambient sprite's playing mark cleared, its slot freed). Every tick.
void count_down_sound_voices();
// The owner is being deleted: its loops end, its other voices keep their
// last place and play on without an owner.
void forget_sprite_voices(int16_t sprite);
// Every voice ended, the counted and the heard ones (a level or a game begins).
void stop_all_sounds();
// The sound's length in ticks, measured from its file the first time it is
// asked (the same file gives the same length on every machine): at least 1,
// SOUND_FILE_MISSING or SOUND_NOT_PLAYABLE.
int32_t sound_length_in_ticks(int32_t sound);
// The ticks a sound of `samples` samples plays at `rate_numerator` /
// `rate_denominator` samples a second, rounded up, at least 1: in whole
// numbers, so that no machine's floating point rounds it otherwise.
int32_t ticks_to_play(uint64_t samples, uint32_t rate_numerator, uint32_t rate_denominator);
// "Sound %s(#%d) not found." into quote 113 and on the local player's
// screen, the first time for each sound.
void report_missing_sound(int32_t sound);
// Forgets the measured lengths and the missing-file reports (new sound files).
void forget_sound_lengths();

// What is heard of the game's sounds. The sound module fills the slots at
// start-up; an empty slot hears nothing and answers -1 (or does nothing).
struct SoundHearing {
  // The heard voice of a sound the game has just counted, or of an
  // always-global one: the handle, 0, -1 or -2.
  int32_t (*start_voice)(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
  int32_t (*start_global_voice)(int32_t sound);
  // The same for the level's ambience; empty: heard as the others are.
  int32_t (*start_ambience_voice)(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z);
  int32_t (*start_global_ambience_voice)(int32_t sound);
  void (*stop_voice)(int32_t handle);
  void (*stop_every_voice)();
  // Moves, silences or brings back the heard voices of the counted ones.
  void (*place_voices)();
};
void set_sound_hearing(const SoundHearing& hearing);

}  // namespace tolmar
