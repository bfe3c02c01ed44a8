#include "gamesound/sounds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/world.h"
#include "gamesound/sound_position.h"
#include "gamesound/sound_startup.h"
#include "gamesound/taunts.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"

namespace tolmar {

SoundCacheEntry sound_cache[SOUND_SLOT_COUNT];
SpriteVoiceSlot sound_sprite_voices[SOUND_SLOT_COUNT][VOICES_PER_SOUND];
int32_t sound_lengths[SOUND_SLOT_COUNT];
int32_t ambient_sounds_started = 0;

namespace {

constexpr int16_t MISSING_SOUND_QUOTE = 113;
// The exit countdown of a level in which no new sound may start.
constexpr int16_t EXIT_QUIET_FIRST = 1;
constexpr int16_t EXIT_QUIET_LAST = 78;
constexpr int32_t EXPLOSION_UNDER_WATER_CENTS = 1024;
constexpr int32_t UNDER_WATER_CENTS = -768;
constexpr uint8_t EVICTABLE_LOCK = CACHE_PINNED_LOCK - 1;
constexpr int16_t SHALLOW_SECTOR_LOTAG = 2;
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

void report_missing_sound(const char* name, int32_t sound) {
  std::snprintf(quote_texts[MISSING_SOUND_QUOTE], QUOTE_BYTES, "Sound %s(#%d) not found.", name, sound);
  if (game_settings.show_messages == 1) show_player_quote(local_player, MISSING_SOUND_QUOTE);
}

// The sound's data in the cache, pinned once more for a new voice.
bool hold_sound_data(int32_t sound) {
  SoundCacheEntry& entry = sound_cache[sound];
  if (!entry.data) return load_sound_into_cache(sound) == 1;
  raise_lock(entry.lock);
  return true;
}

bool refused_at_once(int32_t sound) {
  if (!is_sound(sound) || fx_device == NO_SOUND_DEVICE) return true;
  if (sound_has(sound, SOUND_CONTENT_LOCKED) && game_settings.adult_lock) return true;
  if (sound_toggle == 0 || sound_cache[sound].playing >= VOICES_PER_SOUND) return true;
  if (mixer_can_take_priority(sound_priorities[sound]) == 0) return true;
  const PlayerState& p = local();
  if (p.exit_sound_timer >= EXIT_QUIET_FIRST && p.exit_sound_timer <= EXIT_QUIET_LAST) return true;
  return (p.flow_flags & FLOW_MENU) != 0;
}

bool hero_remark_playing() {
  for (int32_t n = 0; n < SOUND_SLOT_COUNT; ++n)
    if (sound_has(n, SOUND_HERO_REMARK) && sound_cache[n].playing > 0) return true;
  return false;
}

// One hero remark at a time, and in a match only the viewed player's own.
bool hero_remark_refused(int16_t sprite) {
  if (voice_toggle == 0) return true;
  const SpriteRecord& s = sprites[sprite];
  if (game_settings.player_count > 1 && s.picnum == PLAYER_PICTURE && s.vel_y != viewed_player &&
      game_settings.game_mode != 1)
    return true;
  return hero_remark_playing();
}

// A new voice of a sound replaces its latest one, except that one voice of
// another owner plays on (unless a dead enemy makes the new sound).
void replace_earlier_voice(int32_t sound, int16_t sprite) {
  const SoundCacheEntry& entry = sound_cache[sound];
  if (entry.playing == 0 || is_ambient_sprite(sprite)) return;
  const SpriteRecord& s = sprites[sprite];
  bool dead_enemy = sprite_is_enemy(s) && s.extra <= 0;
  if (entry.playing == 1 && sound_sprite_voices[sound][0].sprite != sprite && !dead_enemy) return;
  stop_latest_voice_of_sound(sound);
}

struct Placement {
  int32_t cents;
  int32_t angle;
  int32_t pan;
};

// The pitch, the place and the distance test of a positional start; false
// when the sound is too far away.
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
  replace_earlier_voice(sound, sprite);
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

void track_voice(int32_t sound, int16_t sprite, int32_t handle) {
  SoundCacheEntry& entry = sound_cache[sound];
  if (entry.playing >= VOICES_PER_SOUND) return;
  sound_sprite_voices[sound][entry.playing] = SpriteVoiceSlot{sprite, handle};
  ++entry.playing;
}

// A finished voice of an ambient sprite clears the sprite's playing mark,
// so its mover may start it again; its slot takes the last slot's voice.
void release_ambient_slot(int32_t sound) {
  SoundCacheEntry& entry = sound_cache[sound];
  for (int32_t k = 0; k < entry.playing; ++k) {
    int16_t owner = sound_sprite_voices[sound][k].sprite;
    if (!is_ambient_sprite(owner) || sprites[owner].lotag >= AMBIENT_LOTAG_LIMIT) continue;
    int16_t sector = sprites[owner].sector_index;
    if (sector < 0 || sector >= MAX_SECTORS || sectors[sector].lotag > SHALLOW_SECTOR_LOTAG) continue;
    actor_states[owner].script_temps[0] = 0;
    if (k != entry.playing - 1) sound_sprite_voices[sound][k] = sound_sprite_voices[sound][entry.playing - 1];
    return;
  }
}

}  // namespace

bool is_sound(int32_t sound) { return sound >= 0 && sound < SOUND_SLOT_COUNT; }

int32_t load_sound_into_cache(int32_t sound) {
  if (!is_sound(sound) || sound_toggle == 0 || fx_device == NO_SOUND_DEVICE) return 0;
  char name[SOUND_FILE_BYTES + 1] = {};
  std::copy_n(sound_file_names[sound], SOUND_FILE_BYTES, name);
  int32_t handle = group_open_file(name, script_from_group_only);
  if (handle < 0) {
    report_missing_sound(name, sound);
    return 0;
  }
  int32_t length = std::max(group_file_length(handle), 0);
  SoundCacheEntry& entry = sound_cache[sound];
  entry.lock = CACHE_PINNED_LOCK;
  cache_allocate(&entry.data, static_cast<uint32_t>(length), &entry.lock);
  // Only what was really read is ever handed to the mixer.
  sound_lengths[sound] = std::max(group_read(handle, entry.data, length), 0);
  group_close_file(handle);
  return 1;
}

int32_t play_global_sound(int32_t sound) {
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

int32_t play_positional_sound(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z) {
  if (refused_at_once(sound)) return -1;
  if (sound_has(sound, SOUND_ALWAYS_GLOBAL)) {
    play_global_sound(sound);
    return 0;
  }
  if (!is_sprite_slot(sprite)) return -1;
  if (sound_has(sound, SOUND_HERO_REMARK) && hero_remark_refused(sprite)) return -1;
  Placement at{};
  if (!place_sound(sound, sprite, x, y, z, at)) return -1;
  if (sound_has(sound, SOUND_LOOPS) && sound_cache[sound].playing > 0) return -1;
  if (!hold_sound_data(sound)) return 0;
  int32_t handle = start_placed_voice(sound, at);
  if (handle < 1) {
    lower_lock(sound_cache[sound].lock);
    return handle;
  }
  track_voice(sound, sprite, handle);
  return handle;
}

int32_t play_sprite_sound(int32_t sound, int16_t sprite) {
  if (!is_sound(sound) || !is_sprite_slot(sprite)) return -1;
  const SpriteRecord& s = sprites[sprite];
  return play_positional_sound(sound, sprite, s.x, s.y, s.z);
}

void stop_voice_owned_by_sprite(int32_t sound, int16_t sprite) {
  if (!is_sound(sound)) return;
  for (int32_t k = 0; k < sound_cache[sound].playing; ++k) {
    if (sound_sprite_voices[sound][k].sprite != sprite) continue;
    // The mixer's done callback does the bookkeeping.
    (void)mixer_drop_voice(sound_sprite_voices[sound][k].voice);
    return;
  }
}

void stop_latest_voice_of_sound(int32_t sound) {
  if (!is_sound(sound) || sound_cache[sound].playing == 0) return;
  (void)mixer_drop_voice(sound_sprite_voices[sound][sound_cache[sound].playing - 1].voice);
  // Counted a second time on top of the done callback's count: the count
  // and the lock drop by two for the one voice, as scripts and movers that
  // stop sounds have always seen it.
  on_sound_finished(sound);
}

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
  if (!is_sound(done_value)) return;
  SoundCacheEntry& entry = sound_cache[done_value];
  if (entry.playing > 0) {
    if (!sound_has(done_value, SOUND_EVERYWHERE)) release_ambient_slot(done_value);
    --entry.playing;
    sound_sprite_voices[done_value][entry.playing].sprite = -1;
  }
  lower_lock(entry.lock);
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

int32_t sound_allocate_block(void** block, uint32_t bytes) {
  *block = std::malloc(bytes == 0 ? 1 : bytes);
  return *block ? 0 : -1;
}

int32_t sound_release_block(void* block) {
  std::free(block);
  return 0;
}

}  // namespace tolmar
