#include "gamesound/sounds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/player_record.h"
#include "engine/world.h"
#include "gamesound/sound_position.h"
#include "gamesound/sound_startup.h"
#include "gamesound/taunts.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "sound/decode.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"

namespace tolmar {

int32_t sound_lengths[SOUND_SLOT_COUNT];

namespace {

// The exit countdown of a level in which no new sound may start.
constexpr int16_t EXIT_QUIET_FIRST = 1;
constexpr int16_t EXIT_QUIET_LAST = 78;
constexpr int32_t EXPLOSION_UNDER_WATER_CENTS = 1024;
constexpr int32_t UNDER_WATER_CENTS = -768;
constexpr uint8_t EVICTABLE_LOCK = CACHE_PINNED_LOCK - 1;
constexpr int32_t FIRST_LEVEL_SONG = 4;
constexpr int32_t VOC_FIRST_BLOCK_FIELD = 20;
// Levels of the sounds that play unpositioned.
constexpr float GLOBAL_LOOP_GAIN = 105.0f / 255.0f;
constexpr float GLOBAL_ONE_SHOT_GAIN = 149.0f / 255.0f;
uint8_t song_buffer[SONG_BUFFER_BYTES];

bool sound_has(int32_t sound, uint8_t flag) { return (sound_flags[sound] & flag) != 0; }

const PlayerState& local() { return players[valid_player(local_player) ? local_player : 0]; }

// Each start pins the sound's data; the lock never wraps round to 0, which
// the cache reads as a free block.
void raise_lock(uint8_t& lock) {
  if (lock < CACHE_PINNED_LOCK) lock = CACHE_PINNED_LOCK;
  else if (lock < 255) ++lock;
}

// Each end releases one pin; the lock stays at 1 at least while it is the
// lock of a block in the cache, so the cache never takes a loaded sound for
// a free block.
void lower_lock(uint8_t& lock) {
  if (lock > 1) --lock;
}

// A random offset from the sound's range, drawn from the C library, never
// from the game's own generator, so sounds leave the lockstep state alone.
int32_t random_pitch(int32_t sound) {
  int32_t low = sound_pitch_low[sound], high = sound_pitch_high[sound];
  if (low == high) return low;
  return std::min(low, high) + std::rand() % std::abs(high - low);
}

// The sound's data in the cache, pinned once more for a new voice.
bool hold_sound_data(int32_t sound) {
  SoundCacheEntry& entry = sound_cache[sound];
  if (!entry.data) return load_sound_into_cache(sound) == 1;
  raise_lock(entry.lock);
  return true;
}

// What keeps any positional sound from being heard: the switches, the
// mixer's voices, the end of the level, the menus.
bool not_heard_at_once(int32_t sound) {
  if (!is_sound(sound) || fx_device == NO_SOUND_DEVICE) return true;
  if (sound_has(sound, SOUND_CONTENT_LOCKED) && game_settings.adult_lock) return true;
  if (sound_toggle == 0) return true;
  if (mixer_can_take_priority(sound_priorities[sound]) == 0) return true;
  const PlayerState& p = local();
  if (p.exit_sound_timer >= EXIT_QUIET_FIRST && p.exit_sound_timer <= EXIT_QUIET_LAST) return true;
  return (p.flow_flags & FLOW_MENU) != 0;
}

// In a match only the viewed player's own remarks are heard.
bool hero_remark_not_heard(int16_t sprite) {
  if (voice_toggle == 0) return true;
  const SpriteRecord& s = sprites[sprite];
  return game_settings.player_count > 1 && s.picnum == PLAYER_PICTURE && s.vel_y != viewed_player &&
         game_settings.game_mode != 1;
}

struct Placement {
  int32_t cents;
  int32_t angle;
  int32_t pan;
};

// The pitch, the place and the distance test of a positional start; false
// when the sound is too far away to be heard.
bool place_sound(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z, Placement& out) {
  SoundListener listener = viewed_player_listener();
  int32_t d = sound_distance(listener, x, y, z, sprite, sound);
  out.cents = random_pitch(sound);
  if (is_explosion_sound(sound)) {
    d = std::min(d, EXPLOSION_DISTANCE_CAP);
    if (listener_under_water()) out.cents -= EXPLOSION_UNDER_WATER_CENTS;
  } else {
    if (listener_under_water() && !sound_has(sound, SOUND_HERO_REMARK)) out.cents = UNDER_WATER_CENTS;
    if (d > MAX_AUDIBLE_DISTANCE && !is_ambient_sprite(sprite)) return false;
  }
  if (is_viewed_players_sprite(sprite)) {
    out.angle = 0;
    out.pan = NEAREST_PAN_DISTANCE / PAN_DISTANCE_UNIT;
  } else {
    out.angle = pan_angle_step(listener, x, y);
    out.pan = pan_distance(d, sound);
  }
  return true;
}

int32_t start_placed_voice(int32_t sound, const Placement& at) {
  const uint8_t* data = sound_cache[sound].data;
  size_t length = static_cast<size_t>(sound_lengths[sound]);
  int32_t priority = sound_priorities[sound];
  bool voc = length > 0 && data[0] == 'C';
  if (sound_has(sound, SOUND_LOOPS)) {
    // The first block's offset and the end passed along with a looping sound.
    int32_t first = length >= VOC_FIRST_BLOCK_FIELD + 2 ? read_u16le(data + VOC_FIRST_BLOCK_FIELD) : 0;
    auto loop = voc ? mixer_loop_voc_at_distance : mixer_loop_wav_at_distance;
    return loop(data, length, first, first + sound_lengths[sound], at.cents, at.pan, at.pan, 0, priority, sound);
  }
  if (voc) return mixer_start_voc_placed(data, length, at.cents, at.angle, at.pan, priority, sound);
  return mixer_start_wav_placed(data, length, at.cents, at.angle, at.pan, priority, sound);
}

}  // namespace

int32_t load_sound_into_cache(int32_t sound) {
  if (!is_sound(sound) || sound_toggle == 0 || fx_device == NO_SOUND_DEVICE) return 0;
  char name[SOUND_FILE_BYTES + 1] = {};
  std::copy_n(sound_file_names[sound], SOUND_FILE_BYTES, name);
  int32_t handle = group_open_file(name, script_from_group_only);
  if (handle < 0) {
    report_missing_sound(sound);
    return 0;
  }
  // No more than the game measured the sound's length by.
  int32_t length = std::clamp<int32_t>(group_file_length(handle), 0, static_cast<int32_t>(SOUND_DATA_LIMIT));
  // A file the cache cannot hold is not heard, rather than ending the game.
  if (length > cachesize) {
    group_close_file(handle);
    return 0;
  }
  SoundCacheEntry& entry = sound_cache[sound];
  entry.lock = CACHE_PINNED_LOCK;
  cache_allocate(&entry.data, static_cast<uint32_t>(length), &entry.lock);
  // Only what was really read is ever handed to the mixer.
  sound_lengths[sound] = std::max(group_read(handle, entry.data, length), 0);
  group_close_file(handle);
  return 1;
}

int32_t start_global_voice(int32_t sound) {
  if (!is_sound(sound) || fx_device == NO_SOUND_DEVICE || sound_toggle == 0) return 0;
  if (sound_has(sound, SOUND_HERO_REMARK) && voice_toggle == 0) return 0;
  if (sound_has(sound, SOUND_CONTENT_LOCKED) && game_settings.adult_lock) return 0;
  if (mixer_can_take_priority(sound_priorities[sound]) == 0) return 0;
  int32_t cents = random_pitch(sound);
  if (!hold_sound_data(sound)) return 0;
  bool loops = sound_has(sound, SOUND_LOOPS);
  float gain = loops ? GLOBAL_LOOP_GAIN : GLOBAL_ONE_SHOT_GAIN;
  SoundCacheEntry& entry = sound_cache[sound];
  int32_t handle = mixer_add_sample_voice(entry.data, static_cast<size_t>(sound_lengths[sound]), loops ? 1 : 0, cents,
                                          gain, gain, sound_priorities[sound], sound);
  if (handle < 1) lower_lock(entry.lock);
  return handle;
}

int32_t start_heard_voice(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z) {
  if (not_heard_at_once(sound)) return -1;
  if (sound_has(sound, SOUND_ALWAYS_GLOBAL)) {
    start_global_voice(sound);
    return 0;
  }
  if (!is_sprite_slot(sprite)) return -1;
  if (sound_has(sound, SOUND_HERO_REMARK) && hero_remark_not_heard(sprite)) return -1;
  Placement at{};
  if (!place_sound(sound, sprite, x, y, z, at)) return -1;
  if (!hold_sound_data(sound)) return 0;
  int32_t handle = start_placed_voice(sound, at);
  if (handle < 1) lower_lock(sound_cache[sound].lock);
  return handle;
}

int32_t start_ambience_voice(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z) {
  return ambience_toggle ? start_heard_voice(sound, sprite, x, y, z) : -1;
}

int32_t start_global_ambience_voice(int32_t sound) { return ambience_toggle ? start_global_voice(sound) : 0; }

void clamp_sound_locks() {
  for (SoundCacheEntry& entry : sound_cache) entry.lock = std::min(entry.lock, EVICTABLE_LOCK);
  for (uint8_t& lock : taunt_cache_locks) lock = std::min(lock, EVICTABLE_LOCK);
}

void on_sound_finished(int32_t done_value) {
  if (done_value < 0) {
    int64_t lump = -int64_t{done_value};
    if (lump < TAUNT_LOCK_COUNT && taunt_cache_locks[lump] >= CACHE_PINNED_LOCK) --taunt_cache_locks[lump];
    return;
  }
  if (is_sound(done_value)) lower_lock(sound_cache[done_value].lock);
}

void play_song_file(const char* file_name) {
  if (!file_name || music_toggle == 0 || music_device == NO_SOUND_DEVICE || serial_line_game()) return;
  int32_t handle = group_open_file(file_name, 0);
  if (handle < 0) return;
  int32_t length = group_file_length(handle);
  if (length < 0 || length >= SONG_BUFFER_BYTES) {
    group_close_file(handle);
    return;
  }
  int32_t got = std::max(group_read(handle, song_buffer, length), 0);
  group_close_file(handle);
  (void)mixer_begin_song(song_buffer, static_cast<size_t>(got), 1);
}

void play_level_song(int32_t level_slot) {
  int64_t entry = int64_t{FIRST_LEVEL_SONG} + level_slot;
  if (entry < 0 || entry >= MUSIC_TABLE_SIZE) return;
  char name[MUSIC_FILE_BYTES + 1] = {};
  std::copy_n(music_file_names[entry], MUSIC_FILE_BYTES, name);
  if (name[0] != '\0') play_song_file(name);
}

void stop_song() { close_music_output(); }

int32_t sound_allocate_block(void** block, uint32_t bytes) {
  *block = std::malloc(bytes == 0 ? 1 : bytes);
  return *block ? 0 : -1;
}

int32_t sound_release_block(void* block) {
  std::free(block);
  return 0;
}

}  // namespace tolmar
