// The positional update of the tracked voices, every second tick.
#include <algorithm>

#include "engine/world.h"
#include "gamesound/sound_position.h"
#include "gamesound/sounds.h"
#include "sound/mixer.h"

namespace tolmar {

namespace {

struct VoicePlace {
  int32_t distance;
  int32_t angle;
};

// Where the owner's voice is now: the viewed player's own sounds stay
// centred at the sound's offset; the others move with their owner.
VoicePlace place_of(const SoundListener& listener, int32_t sound, int16_t owner) {
  if (is_viewed_players_sprite(owner)) return VoicePlace{offset_and_occlude(listener, 0, owner, sound), 0};
  const SpriteRecord& s = sprites[owner];
  return VoicePlace{sound_distance(listener, s.x, s.y, s.z, owner, sound), pan_angle_step(listener, s.x, s.y)};
}

bool keeps_voice(int32_t sound, int16_t owner, int32_t distance) {
  return is_explosion_sound(sound) || is_ambient_sprite(owner) || distance <= MAX_AUDIBLE_DISTANCE;
}

// One tracked voice: re-panned, or (too far) the sound's latest voice stopped.
void update_voice(const SoundListener& listener, int32_t sound, int32_t slot) {
  const SpriteVoiceSlot voice = sound_sprite_voices[sound][slot];
  // A slot whose owner is no sprite cannot be placed; it ends with its voice.
  if (!is_sprite_slot(voice.sprite)) return;
  VoicePlace place = place_of(listener, sound, voice.sprite);
  if (is_ambient_sprite(voice.sprite) && sprites[voice.sprite].lotag < AMBIENT_LOTAG_LIMIT) ++ambient_sounds_started;
  if (is_explosion_sound(sound)) place.distance = std::min(place.distance, EXPLOSION_DISTANCE_CAP);
  if (!keeps_voice(sound, voice.sprite, place.distance)) {
    stop_latest_voice_of_sound(sound);
    return;
  }
  // Evicted data is loaded again before the voice is moved.
  if (!sound_cache[sound].data && load_sound_into_cache(sound) == 0) return;
  (void)mixer_place_voice(voice.voice, place.angle, pan_distance(place.distance, sound));
}

}  // namespace

void update_positional_sounds() {
  ambient_sounds_started = 0;
  SoundListener listener = update_listener();
  for (int32_t sound = 0; sound < SOUND_SLOT_COUNT; ++sound)
    // The count is read again for every slot: a stop takes voices away.
    for (int32_t slot = 0; slot < sound_cache[sound].playing; ++slot) update_voice(listener, sound, slot);
}

}  // namespace tolmar
