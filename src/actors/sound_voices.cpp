/*
 * Counts the voices of each sound in a small packed slot array and passes starts and stops on to
 * the HEARING callbacks, whose answers never steer the count. The tracked play calls meet in
 * count_and_hear, which refuses, replaces or adds a voice before it is heard. Voices leave through
 * remove_slot, mostly by way of end_voice, which also clears the playing mark of an ambient
 * sprite. The tick must call count_down_sound_voices, or voices that do not loop would keep their
 * slots until something stopped them.
 */
#include "actors/sound_voices.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/world.h"
#include "runtime/grp.h"
#include "runtime/int128.h"
#include "sound/decode.h"

namespace tolmar {

SoundCacheEntry sound_cache[SOUND_COUNT];
SpriteVoiceSlot sound_sprite_voices[SOUND_COUNT][VOICES_PER_SOUND];
int32_t sound_tick_lengths[SOUND_COUNT];
int32_t ambient_sounds_started = 0;

namespace {

constexpr int16_t MISSING_SOUND_QUOTE = 113;
// An ambient sprite in a deeper sector keeps its playing mark when its voice ends.
constexpr int16_t SHALLOW_SECTOR_LOTAG = 2;

SoundHearing HEARING{};
bool MISSING_REPORTED[SOUND_COUNT];

bool sound_has(int32_t sound, uint8_t flag) { return (sound_flags[sound] & flag) != 0; }

bool sprite_slot(int32_t sprite) { return sprite >= 0 && sprite < MAX_SPRITES; }

bool ambient_owner(int16_t sprite) { return sprite_slot(sprite) && sprites[sprite].picnum == AMBIENT_SOUND_PICTURE; }

int32_t hear(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z, SoundKind kind) {
  auto start = kind == SoundKind::ambience && HEARING.start_ambience_voice ? HEARING.start_ambience_voice
                                                                          : HEARING.start_voice;
  return start ? start(sound, sprite, x, y, z) : -1;
}

// A handle of 0 or below means that nothing is heard of the voice, so there is nothing to stop.
void silence(int32_t handle) {
  if (handle > 0 && HEARING.stop_voice) HEARING.stop_voice(handle);
}

// An ambient sprite whose voice ends may start it again: its playing mark
// is cleared, unless the sound is heard everywhere or the sprite is no
// plain ambient sound in a shallow sector.
bool clears_ambient_mark(int32_t sound, int16_t owner) {
  // ambient_owner checks the slot range before the sprite is read, so an owner of -1, left by a
  // deleted sprite, simply answers false.
  if (sound_has(sound, SOUND_EVERYWHERE) || !ambient_owner(owner)) return false;
  const SpriteRecord& s = sprites[owner];
  if (s.lotag >= AMBIENT_LOTAG_LIMIT || s.sector_index < 0 || s.sector_index >= MAX_SECTORS) return false;
  return sectors[s.sector_index].lotag <= SHALLOW_SECTOR_LOTAG;
}

// Slot k gives way to the last one, which is freed.
void remove_slot(int32_t sound, int32_t k) {
  // Keeps slots 0 to playing - 1 free of gaps. With three voices, removing slot 0 moves slot 2
  // into it and leaves playing at 2. The caller must pass a k below playing.
  SoundCacheEntry& entry = sound_cache[sound];
  SpriteVoiceSlot* slots = sound_sprite_voices[sound];
  if (k != entry.playing - 1) slots[k] = slots[entry.playing - 1];
  --entry.playing;
  slots[entry.playing] = SpriteVoiceSlot{};
}

// The game counts voice k of the sound ended.
void end_voice(int32_t sound, int32_t k) {
  // The owner is read first, because remove_slot overwrites or empties the slot.
  int16_t owner = sound_sprite_voices[sound][k].sprite;
  if (clears_ambient_mark(sound, owner)) actor_states[owner].script_temps[0] = 0;
  remove_slot(sound, k);
}

// A count-off that does not know which voice ended: the first voice of an
// ambient sprite whose mark it clears, else the latest one.
void count_off_voice(int32_t sound) {
  SoundCacheEntry& entry = sound_cache[sound];
  for (int32_t k = 0; k < entry.playing; ++k) {
    if (!clears_ambient_mark(sound, sound_sprite_voices[sound][k].sprite)) continue;
    end_voice(sound, k);
    return;
  }
  // The loop found no mark to clear, so the slot is removed without going through end_voice.
  if (entry.playing > 0) remove_slot(sound, entry.playing - 1);
}

// Looks through the whole table, since a remark under one number also blocks remarks under the
// others.
bool hero_remark_counted() {
  for (int32_t n = 0; n < SOUND_COUNT; ++n)
    if (sound_has(n, SOUND_HERO_REMARK) && sound_cache[n].playing > 0) return true;
  return false;
}

// A new voice of a sound replaces its latest one, except that one voice of
// another owner plays on (unless a dead enemy makes the new sound).
void replace_earlier_voice(int32_t sound, int16_t sprite) {
  // Ambient sprites replace nothing. For the rest, stop_latest_voice_of_sound counts off two
  // voices, so a sound with three keeps one before the new voice is added, and a sound with two
  // keeps none.
  const SoundCacheEntry& entry = sound_cache[sound];
  if (entry.playing == 0 || ambient_owner(sprite)) return;
  const SpriteRecord& s = sprites[sprite];
  bool dead_enemy = sprite_is_enemy(s) && s.extra <= 0;
  if (entry.playing == 1 && sound_sprite_voices[sound][0].sprite != sprite && !dead_enemy) return;
  stop_latest_voice_of_sound(sound);
}

int32_t measure_sound(int32_t sound) {
  // One byte more than the table's name field, so that the copy ends in a zero even when the name
  // fills the field.
  char name[SOUND_FILE_BYTES + 1] = {};
  std::copy_n(sound_file_names[sound], SOUND_FILE_BYTES, name);
  int32_t handle = group_open_file(name, script_from_group_only);
  if (handle < 0) return SOUND_FILE_MISSING;
  int32_t length = std::clamp<int32_t>(group_file_length(handle), 0, static_cast<int32_t>(SOUND_DATA_LIMIT));
  std::vector<uint8_t> data(static_cast<size_t>(length));
  // A failed read counts as zero bytes, and the decoder then decides on empty data.
  int32_t got = length > 0 ? std::max(group_read(handle, data.data(), length), 0) : 0;
  group_close_file(handle);
  Result<DecodedSound> decoded = decode_sound(data.data(), static_cast<size_t>(got));
  if (!decoded) return SOUND_NOT_PLAYABLE;
  const DecodedSound& decoded_sound = decoded.value();
  return ticks_to_play(decoded_sound.samples.size(), decoded_sound.rate_numerator, decoded_sound.rate_denominator);
}

// The count of a new voice, the same for every kind of sound; then what is
// heard of it.
int32_t count_and_hear(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z, SoundKind kind) {
  if (!is_sound(sound) || sound_cache[sound].playing >= VOICES_PER_SOUND) return -1;
  // Answered before the sprite is checked and before anything is counted, so such a sound needs no
  // valid owner and takes no slot.
  if (sound_has(sound, SOUND_ALWAYS_GLOBAL)) return hear(sound, sprite, x, y, z, kind);
  if (!sprite_slot(sprite)) return -1;
  // Tested before the replacement below, so a refused remark leaves the sound's earlier voices
  // alone.
  if (sound_has(sound, SOUND_HERO_REMARK) && hero_remark_counted()) return -1;
  replace_earlier_voice(sound, sprite);
  bool loops = sound_has(sound, SOUND_LOOPS);
  // Tested after the replacement, so a loop is refused just when an earlier voice survived it,
  // such as the single voice of another owner.
  if (loops && sound_cache[sound].playing > 0) return -1;
  int32_t ticks = sound_length_in_ticks(sound);
  if (ticks == SOUND_FILE_MISSING) return 0;
  if (ticks == SOUND_NOT_PLAYABLE) return -2;
  SoundCacheEntry& entry = sound_cache[sound];
  // The slot is filled before the hearing is called, so the voice stays counted even when the
  // answer is 0 or negative; a positive handle is stored for a later stop.
  SpriteVoiceSlot& slot = sound_sprite_voices[sound][entry.playing++];
  slot = SpriteVoiceSlot{sprite, 0, loops ? LOOPING_VOICE : ticks, kind};
  int32_t handle = hear(sound, sprite, x, y, z, kind);
  if (handle > 0) slot.voice = handle;
  return handle;
}

}  // namespace

bool is_sound(int32_t sound) { return sound >= 0 && sound < SOUND_COUNT; }

int32_t play_positional_sound(int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z) {
  return count_and_hear(sound, sprite, x, y, z, SoundKind::effect);
}

int32_t play_sprite_sound(int32_t sound, int16_t sprite) {
  if (!is_sound(sound) || !sprite_slot(sprite)) return -1;
  const SpriteRecord& s = sprites[sprite];
  return play_positional_sound(sound, sprite, s.x, s.y, s.z);
}

int32_t play_ambience_sound(int32_t sound, int16_t sprite) {
  if (!is_sound(sound) || !sprite_slot(sprite)) return -1;
  const SpriteRecord& s = sprites[sprite];
  return count_and_hear(sound, sprite, s.x, s.y, s.z, SoundKind::ambience);
}

int32_t play_uncounted_sprite_sound(int32_t sound, int16_t sprite) {
  if (!is_sound(sound) || !sprite_slot(sprite)) return -1;
  const SpriteRecord& s = sprites[sprite];
  return hear(sound, sprite, s.x, s.y, s.z, SoundKind::effect);
}

int32_t play_global_sound(int32_t sound) {
  return HEARING.start_global_voice ? HEARING.start_global_voice(sound) : -1;
}

int32_t play_global_ambience_sound(int32_t sound) {
  auto start = HEARING.start_global_ambience_voice ? HEARING.start_global_ambience_voice : HEARING.start_global_voice;
  return start ? start(sound) : -1;
}

void stop_voice_owned_by_sprite(int32_t sound, int16_t sprite) {
  if (!is_sound(sound) || !sprite_slot(sprite)) return;
  for (int32_t k = 0; k < sound_cache[sound].playing; ++k) {
    if (sound_sprite_voices[sound][k].sprite != sprite) continue;
    // Silenced before end_voice, which wipes the slot and the handle in it. The return matters
    // too: removal moves another voice into slot k.
    silence(sound_sprite_voices[sound][k].voice);
    end_voice(sound, k);
    return;
  }
}

void stop_latest_voice_of_sound(int32_t sound) {
  if (!is_sound(sound) || sound_cache[sound].playing == 0) return;
  int32_t k = sound_cache[sound].playing - 1;
  silence(sound_sprite_voices[sound][k].voice);
  end_voice(sound, k);
  // Counted off a second time; what was heard of the voice counted off
  // with it plays on to its end.
  count_off_voice(sound);
}

void update_positional_sounds() {
  // Counted afresh from the slots, so starts and stops since the last update show up here and not
  // before.
  ambient_sounds_started = 0;
  for (int32_t n = 0; n < SOUND_COUNT; ++n)
    for (int32_t k = 0; k < sound_cache[n].playing; ++k) {
      int16_t owner = sound_sprite_voices[n][k].sprite;
      if (ambient_owner(owner) && sprites[owner].lotag < AMBIENT_LOTAG_LIMIT) ++ambient_sounds_started;
    }
  if (HEARING.place_voices) HEARING.place_voices();
}

void count_down_sound_voices() {
  for (int32_t n = 0; n < SOUND_COUNT; ++n)
    // From the last slot down: a freed slot takes a voice already counted down.
    for (int32_t k = sound_cache[n].playing - 1; k >= 0; --k) {
      SpriteVoiceSlot& slot = sound_sprite_voices[n][k];
      // Skipped before the decrement, which would turn -1 into -2 and end the loop at once. A
      // voice of 30 ticks ends on the thirtieth call.
      if (slot.ticks_left == LOOPING_VOICE) continue;
      if (--slot.ticks_left <= 0) end_voice(n, k);
    }
}

void forget_sprite_voices(int16_t sprite) {
  if (!sprite_slot(sprite)) return;
  for (int32_t n = 0; n < SOUND_COUNT; ++n)
    for (int32_t k = sound_cache[n].playing - 1; k >= 0; --k) {
      SpriteVoiceSlot& slot = sound_sprite_voices[n][k];
      if (slot.sprite != sprite) continue;
      // A timed voice runs out by itself, so it just loses its owner and keeps its place in the
      // count. A loop has no end of its own and, without an owner, stop_voice_owned_by_sprite
      // could not find it, so it is removed now.
      if (slot.ticks_left != LOOPING_VOICE) {
        slot.sprite = -1;
        continue;
      }
      silence(slot.voice);
      remove_slot(n, k);
    }
}

void stop_all_sounds() {
  if (HEARING.stop_every_voice) HEARING.stop_every_voice();
  // The hearing has already stopped everything at once, so the slots are emptied without silencing
  // each handle.
  for (int32_t n = 0; n < SOUND_COUNT; ++n)
    while (sound_cache[n].playing > 0) end_voice(n, sound_cache[n].playing - 1);
  ambient_sounds_started = 0;
}

int32_t sound_length_in_ticks(int32_t sound) {
  if (!is_sound(sound)) return SOUND_NOT_PLAYABLE;
  int32_t& ticks = sound_tick_lengths[sound];
  // Zero can stand for not yet measured because a measured length is at least 1 and the failures
  // are negative. Failures are kept as well, so a missing file is not looked for again until
  // forget_sound_lengths.
  if (ticks == 0) ticks = measure_sound(sound);
  if (ticks == SOUND_FILE_MISSING) report_missing_sound(sound);
  return ticks;
}

int32_t ticks_to_play(uint64_t samples, uint32_t rate_numerator, uint32_t rate_denominator) {
  constexpr uint64_t MOST_TICKS = 1000000000;
  if (rate_numerator == 0) return static_cast<int32_t>(MOST_TICKS);
  // The samples are capped below 2 to the 56th, so the product stays under 2 to the 93rd and
  // cannot overflow 128 bits.
  const Int128 scaled = Int128{std::min<uint64_t>(samples, UINT64_MAX >> 8)} * SOUND_TICKS_PER_SECOND * rate_denominator;
  // Adding the numerator less one rounds up. At 22050 samples a second, 11025 samples give exactly
  // 15 ticks and 11026 give 16; no samples at all give 0, which the clamp lifts to 1.
  const Int128 ticks = (scaled + rate_numerator - 1) / rate_numerator;
  return static_cast<int32_t>(std::clamp<Int128>(ticks, 1, MOST_TICKS));
}

void report_missing_sound(int32_t sound) {
  if (!is_sound(sound) || MISSING_REPORTED[sound]) return;
  MISSING_REPORTED[sound] = true;
  char name[SOUND_FILE_BYTES + 1] = {};
  std::copy_n(sound_file_names[sound], SOUND_FILE_BYTES, name);
  std::snprintf(quote_texts[MISSING_SOUND_QUOTE], QUOTE_BYTES, "Sound %s(#%d) not found.", name, sound);
  // The log keeps it too: the quote on screen lasts a few seconds.
  std::printf("%s\n", quote_texts[MISSING_SOUND_QUOTE]);
  show_player_quote(local_player, MISSING_SOUND_QUOTE);
}

// Both tables are cleared together: a new file is measured afresh, and one still missing is
// reported again.
void forget_sound_lengths() {
  std::fill(std::begin(sound_tick_lengths), std::end(sound_tick_lengths), 0);
  std::fill(std::begin(MISSING_REPORTED), std::end(MISSING_REPORTED), false);
}

void set_sound_hearing(const SoundHearing& hearing) { HEARING = hearing; }

}  // namespace tolmar
