// The heard voices moved after the listener and their owners, every second tick.
#include <algorithm>

#include "engine/world.h"
#include "gamesound/sound_position.h"
#include "gamesound/sounds.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"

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

// A counted loop that is not heard (too far before, the menus, the sound or
// the ambience switched off and on, a voice stolen) is started again where
// its owner is.
void bring_back_loop(int32_t sound, SpriteVoiceSlot& slot) {
  slot.voice = 0;
  if (!(sound_flags[sound] & SOUND_LOOPS)) return;
  const SpriteRecord& s = sprites[slot.sprite];
  int32_t handle = start_heard_voice(sound, slot.sprite, s.x, s.y, s.z);
  if (handle > 0) slot.voice = handle;
}

// The level's ambience while the ambience switch is off.
bool switched_off(const SpriteVoiceSlot& slot) { return slot.kind == SoundKind::ambience && ambience_toggle == 0; }

// One counted voice: re-panned, silenced when too far or switched off, or
// brought back.
void place_voice(const SoundListener& listener, int32_t sound, SpriteVoiceSlot& slot) {
  // A voice whose owner was deleted keeps its last place.
  if (!is_sprite_slot(slot.sprite)) return;
  if (switched_off(slot)) {
    if (slot.voice > 0) (void)mixer_drop_voice(slot.voice);
    slot.voice = 0;
    return;
  }
  VoicePlace place = place_of(listener, sound, slot.sprite);
  if (is_explosion_sound(sound)) place.distance = std::min(place.distance, EXPLOSION_DISTANCE_CAP);
  if (!keeps_voice(sound, slot.sprite, place.distance)) {
    if (slot.voice > 0) (void)mixer_drop_voice(slot.voice);
    slot.voice = 0;
    return;
  }
  if (slot.voice <= 0 || mixer_has_voice(slot.voice) == 0) {
    bring_back_loop(sound, slot);
    return;
  }
  // Evicted data is loaded again before the voice is moved.
  if (!sound_cache[sound].data && load_sound_into_cache(sound) == 0) return;
  (void)mixer_place_voice(slot.voice, place.angle, pan_distance(place.distance, sound));
}

}  // namespace

void place_heard_voices() {
  if (fx_device == NO_SOUND_DEVICE || sound_toggle == 0) return;
  SoundListener listener = update_listener();
  for (int32_t sound = 0; sound < SOUND_SLOT_COUNT; ++sound)
    for (int32_t k = 0; k < sound_cache[sound].playing; ++k) place_voice(listener, sound, sound_sprite_voices[sound][k]);
}

}  // namespace tolmar
